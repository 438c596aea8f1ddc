// Placeholder interface of the tokenizer; the expression library replaces it.
#pragma once

void token_space();
void token_norm();
void token(char *lin, char **tok, int *ntok, char *outbuff);
