/*
 * Appends the parts of a statement to its record and notes each part in elements, so that listing
 * can walk the record later. The item functions read the current token, append what it compiles to
 * and move ct past it. qualifier_area drives them for options: it reserves zeroed slots first,
 * then fills each with a value or with the distance to an argument appended behind the area.
 * Colours, markers and fonts are either fixed at compile time or compiled as a conversion call
 * that is evaluated when the statement runs.
 */
#include "kzat/compiler/qualifier.h"

#include <cctype>
#include <cstring>
#include <string>

#include "kzat/compiler/keyword.h"
#include "kzat/compiler/record.h"
#include "kzat/base/msg.h"
#include "lib/expr/polish.h"

namespace {

// Stays null until qualifier_set_font_constant is called; font_item chooses its form by it.
struct Qualifier {
  FontConstantFn font_constant = nullptr; // the font list's compile-time font form, once installed
};
Qualifier qs;

bool computed(const char *t) { return t[0] == '(' || std::isdigit(static_cast<unsigned char>(t[0])); }

// Compiles fn(current token) as a number expression and consumes the token.
void conversion(CompileLine &ln, const char *fn) {
  // The token gets brackets of its own, so (x+1) is compiled as CVTGREY((x+1)).
  ln.put_expr(std::string(fn) + "(" + ln.cur() + ")", 1);
  ln.ct++;
}

} // namespace

void CompileLine::put_head(int32_t code) {
  // The element is noted before the word is pushed, while size() is still the position the word
  // will take.
  elements.push_back({ElementKind::head, size(), 1});
  rec.push_back(code);
}

void CompileLine::put_word(int32_t w) {
  elements.push_back({ElementKind::word, size(), 1});
  rec.push_back(w);
}

void CompileLine::put_constant(int32_t value) {
  elements.push_back({ElementKind::item, size(), 2});
  rec.push_back(rec_constant);
  rec.push_back(value);
}

void CompileLine::put_text(const std::string &text) {
  int n = rec_text_words(text.size());
  elements.push_back({ElementKind::text, size(), n});
  size_t at = rec.size();
  // The zero fill supplies the terminator and the padding of the last word, since memcpy copies
  // the characters alone.
  rec.resize(at + static_cast<size_t>(n), 0);
  std::memcpy(rec.data() + at, text.data(), text.size());
}

int CompileLine::put_area(int n) {
  int at = size();
  elements.push_back({ElementKind::area, at, n});
  rec.resize(rec.size() + static_cast<size_t>(n), 0);
  return at;
}

int CompileLine::put_expr(const std::string &text, int type) {
  // polish appends at plen, so it starts at the present end of the record; finding it unchanged
  // afterwards is how a failure is recognised.
  int at = size(), plen = at, rtype = type;
  polish(text.c_str(), rec, plen, rtype);
  rec.resize(static_cast<size_t>(plen));
  if (plen == at) {
    rec.push_back(rec_expression);
    rec.push_back(0);
    rtype = 0;
  }
  elements.push_back({ElementKind::item, at, size() - at});
  return rtype;
}

// Only what is noted in elements appears, so code that pushes to rec directly has to add its
// element too, as font_item does.
std::string CompileLine::listing() const {
  std::string out;
  const int32_t *r = rec.data();
  int len = size();
  for (const Element &e : elements) {
    if (!out.empty()) out += " | ";
    switch (e.kind) {
    case ElementKind::head: out += r[e.pos] == 0 ? std::string("0") : verb_name(r[e.pos]); break;
    case ElementKind::word: out += std::to_string(r[e.pos]); break;
    case ElementKind::item: out += polish_listing(r, len, e.pos); break;
    case ElementKind::text: out += "TEXT \"" + rec_text(r, len, e.pos) + "\""; break;
    case ElementKind::area:
      out += "AREA";
      for (int i = 0; i < e.words; i++) out += " " + std::to_string(r[e.pos + i]);
      break;
    }
  }
  return out;
}

int expr_item(CompileLine &ln, int type) {
  int t = ln.put_expr(ln.cur(), type);
  ln.ct++;
  return t;
}

int32_t keyword_choice(NameTable table, CompileLine &ln) {
  const char *w = ln.cur();
  // Consumed before the search, so an unknown word does not hold up the line; w stays valid
  // because it points into tok and not at the position.
  ln.ct++;
  int i = names_find(table, w);
  if (i >= 0) return table[static_cast<size_t>(i)].value;
  msg_printf("Found {%s} expecting one of: \n", w);
  std::string list = "\t\t";
  for (size_t k = 0; k < table.size(); k++) {
    list += table[k].name;
    list += ", ";
    // Three names a line; the last line ends where the names end.
    if (k % 3 == 2 && k + 1 < table.size()) {
      list += "\n";
      msg_printf("%s", list.c_str());
      list = "\t\t";
    }
  }
  list += "\n";
  msg_printf("%s", list.c_str());
  return 0;
}

void color_item(CompileLine &ln) {
  const char *t = ln.cur();
  if (computed(t))
    conversion(ln, "CVTGREY");
  else if (std::strchr(t, '$'))
    conversion(ln, "CVTCOLOR");
  else if (color_call(t)) {
    std::string call;
    // color_call_join returns the last token it took, so a call over tokens 3 to 5 leaves ct at 6.
    ln.ct = color_call_join(ln.tok, ln.ct, ln.ntok, call) + 1;
    ln.put_expr(call, 1);
  } else {
    ln.put_constant(color_constant(t));
    ln.ct++;
  }
}

void marker_item(CompileLine &ln) {
  const char *t = ln.cur();
  if (computed(t)) {
    conversion(ln, "CVTINT");
  } else if (std::strchr(t, '$')) {
    conversion(ln, "CVTMARKER");
  } else {
    // The name is resolved now, so the marker number is fixed in the record, unlike the two
    // conversions above.
    ln.put_constant(marker_by_name(t));
    ln.ct++;
  }
}

void just_item(CompileLine &ln) { ln.put_word(keyword_choice(names_justify, ln)); }

void font_item(CompileLine &ln) {
  if (!qs.font_constant) {
    conversion(ln, "CVTFONT");
    return;
  }
  // The installed function writes straight to rec, so the start is remembered and the element
  // added once its length is known.
  int at = ln.size();
  qs.font_constant(ln.cur(), ln.rec);
  ln.ct++;
  if (ln.size() == at) { // nothing compiled: keep the layout
    ln.rec.push_back(rec_expression);
    ln.rec.push_back(0);
  }
  ln.elements.push_back({ElementKind::item, at, ln.size() - at});
}

void qualifier_set_font_constant(FontConstantFn fn) { qs.font_constant = fn; }

// Slots not named on the line stay 0, which stands for an absent option.
void qualifier_area(NameTable table, CompileLine &ln) {
  int area = ln.put_area(static_cast<int>(table.size()));
  while (!ln.at_end()) {
    int i = names_find(table, ln.cur());
    if (i < 0) {
      msg_printf("Found {%s} (%d) expecting one of: \n", ln.cur(), ln.ct);
      for (const NameEntry &e : table) msg_printf("\t\t%s \n", e.name);
      // The unknown word is not consumed: ct still points at it when the caller goes on.
      return;
    }
    const NameEntry &e = table[static_cast<size_t>(i)];
    ln.ct++;
    // Kept as an index and not a pointer, because compiling an argument can grow rec and move its
    // storage.
    int at = area + e.slot - 1;
    int32_t old = ln.rec[static_cast<size_t>(at)];
    // A duplicate is only reported; the later option still overwrites the slot.
    if (old != 0) {
      switch (e.type) {
      case opt_number: msg_printf("Duplicate or illegal combination of qualifiers "); break;
      case opt_string:
        // The slot value stands where an address used to be printed.
        msg_printf("Duplicate or illegal combination of qualifiers %ld %p \n", static_cast<long>(old),
                   reinterpret_cast<void *>(static_cast<intptr_t>(old)));
        break;
      case opt_keyword:
      case opt_color:
      case opt_justify: msg_printf("Duplicate or illegal combination of qualifiers \n"); break;
      default: break;
      }
    }
    // Measured from the slot itself and before the argument is appended. With an area of 8 words
    // at 10, slot 3 is word 12 and the first argument starts at 18, so the slot holds 6.
    int32_t distance = ln.size() - at;
    switch (e.type) {
    case opt_keyword: ln.rec[static_cast<size_t>(at)] = e.value; break;
    case opt_number:
    case opt_string:
      ln.rec[static_cast<size_t>(at)] = distance;
      // Expression types are numbered differently from option types: a string is 2 here, although
      // opt_string is 3.
      expr_item(ln, e.type == opt_number ? 1 : 2);
      break;
    case opt_color:
      ln.rec[static_cast<size_t>(at)] = distance;
      color_item(ln);
      break;
    case opt_justify: ln.rec[static_cast<size_t>(at)] = keyword_choice(names_justify, ln); break;
    case opt_arrow: ln.rec[static_cast<size_t>(at)] = keyword_choice(names_arrow_ends, ln); break;
    default: break;
    }
  }
}
