// Placeholder: cuts at blanks only, until the real tokenizer lands.
#include "lib/expr/token.h"

#include <cctype>
#include <cstring>

void token_space() {}
void token_norm() {}
void token(char *lin, char **tok, int *ntok, char *outbuff) {
  *ntok = 0;
  char *p = lin;
  while (*p) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p || *p == '!') break;
    tok[++*ntok] = outbuff;
    while (*p && *p != ' ' && *p != '\t') *outbuff++ = static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
    *outbuff++ = '\0';
  }
}
