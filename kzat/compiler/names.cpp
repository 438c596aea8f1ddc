/*
 * Turns words of a script into numbers: values from fixed option tables, colours, justification
 * codes and markers. The tables are checked at compile time and handed out as spans, which
 * names_find scans and table_lookup reads. color_by_name picks a route by the look of the word: a
 * computed form goes through convert, which compiles and evaluates it at once, and a plain one
 * goes to color_constant. The only state that changes here is the conversion depth in ns. A name
 * without a match gives 0 after a message, except in names_find, which silently gives -1.
 */
#include "kzat/compiler/names.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kzat/compiler/record.h"
#include "kzat/device/colour.h"
#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/graphics/markers.h"
#include "lib/expr/eval.h"
#include "lib/expr/polish.h"

namespace {

// Each hex digit of a value is one field. TR is 0x0022, right (2) in the horizontal digit and top
// (2) in the vertical one; CENTER is 0x0110, the baseline digit set and the horizontal one at
// centre. Type and slot stay 0 because only the value is read from this table.
constexpr std::array<NameEntry, 30> justify{{
    {"LEFT",   0, 0, 0x0100},
    {"CENT",   0, 0, 0x0110},
    {"CENTER", 0, 0, 0x0110},
    {"CENTRE", 0, 0, 0x0110},
    {"RIGHT",  0, 0, 0x0120},
    {"LT",     0, 0, 0x0002},
    {"TL",     0, 0, 0x0002},
    {"CL",     0, 0, 0x0001},
    {"LC",     0, 0, 0x0001},
    {"BL",     0, 0, 0x0000},
    {"LB",     0, 0, 0x0000},
    {"CB",     0, 0, 0x0010},
    {"BC",     0, 0, 0x0010},
    {"RB",     0, 0, 0x0020},
    {"BR",     0, 0, 0x0020},
    {"CR",     0, 0, 0x0021},
    {"RC",     0, 0, 0x0021},
    {"TR",     0, 0, 0x0022},
    {"RT",     0, 0, 0x0022},
    {"TC",     0, 0, 0x0012},
    {"CT",     0, 0, 0x0012},
    {"CC",     0, 0, 0x0011},
    {"CI",     0, 0, 0x1011},
    {"C",      0, 0, 0x1011},
    {"VI",     0, 0, 0x2000},
    {"V",      0, 0, 0x2000},
    {"HO",     0, 0, 0x3000},
    {"H",      0, 0, 0x3000},
    {"BOX",    0, 0, 0x5011},
    {"BO",     0, 0, 0x5011},
}};

// The bound is also the number of words qualifier_area reserves, so a new name, even a synonym,
// lengthens the record of the statement. Entries whose argument follows have value 0, since the
// slot then receives something worked out while compiling.
constexpr std::array<NameEntry, area_box> box{{
    {"JUSTIFY",  opt_justify, slot_just,     0},
    {"JUST",     opt_justify, slot_just,     0},
    {"NOSTROKE", opt_keyword, slot_nostroke, slot_on},
    {"NOBORDER", opt_keyword, slot_nostroke, slot_on},
    {"NOBOX",    opt_keyword, slot_nostroke, slot_on},
    {"FILL",     opt_color,   slot_fill,     0},
    {"NAME",     opt_string,  slot_name,     0},
    {"ALPHA",    opt_number,  slot_alpha,    0},
}};

constexpr std::array<NameEntry, area_circle> circle{{
    {"JUSTIFY",  opt_justify, slot_just,     0},
    {"JUST",     opt_justify, slot_just,     0},
    {"NOSTROKE", opt_keyword, slot_nostroke, slot_on},
    {"FILL",     opt_color,   slot_fill,     0},
    {"NAME",     opt_string,  slot_name,     0},
    {"ALPHA",    opt_number,  slot_alpha,    0},
}};

constexpr std::array<NameEntry, area_arrow> arrow{{
    {"ARROW", opt_arrow, slot_arrow, 0},
}};

// qualifier_area stores one of these values directly in the slot of an opt_arrow option.
constexpr std::array<NameEntry, 3> arrow_ends{{
    {"START", 0, 0, arrow_start},
    {"END",   0, 0, arrow_end},
    {"BOTH",  0, 0, arrow_both},
}};

constexpr std::array<NameEntry, area_step> step{{
    {"STEP", opt_number, slot_step, 0},
}};

constexpr std::array<NameEntry, area_pie> pie{{
    {"FILL", opt_color, slot_pie_fill, 0},
}};

constexpr std::array<NameEntry, area_size> size{{
    {"BOX", opt_keyword, slot_size_box, slot_on},
}};

// All in one slot, so that END's qualifier area holds the block type there.
constexpr std::array<NameEntry, area_end> blocks{{
    {"PATH",      opt_keyword, slot_end_type, blk_path},
    {"BOX",       opt_keyword, slot_end_type, blk_box},
    {"SCALE",     opt_keyword, slot_end_type, blk_scale},
    {"ROTATE",    opt_keyword, slot_end_type, blk_rotate},
    {"ROT",       opt_keyword, slot_end_type, blk_rotate},
    {"TRANSLATE", opt_keyword, slot_end_type, blk_translate},
    {"TRAN",      opt_keyword, slot_end_type, blk_translate},
    {"IF",        opt_keyword, slot_end_type, blk_if},
    {"SUB",       opt_keyword, slot_end_type, blk_sub},
    {"NAME",      opt_keyword, slot_end_type, blk_name},
    {"TEXT",      opt_keyword, slot_end_type, blk_text},
    {"GRAPH",     opt_keyword, slot_end_type, blk_graph},
    {"XAXIS",     opt_keyword, slot_end_type, blk_xaxis},
    {"YAXIS",     opt_keyword, slot_end_type, blk_yaxis},
    {"X2AXIS",    opt_keyword, slot_end_type, blk_x2axis},
    {"Y2AXIS",    opt_keyword, slot_end_type, blk_y2axis},
    {"CURVE",     opt_keyword, slot_end_type, blk_curve},
    {"KEY",       opt_keyword, slot_end_type, blk_key},
    {"ORIGIN",    opt_keyword, slot_end_type, blk_origin},
    {"TABLE",     opt_keyword, slot_end_type, blk_table},
    {"CLIP",      opt_keyword, slot_end_type, blk_clip},
    {"SURFACE",   opt_keyword, slot_end_type, blk_surface},
    {"PANELS",    opt_keyword, slot_end_type, blk_panels},
}};

constexpr std::array<NameEntry, area_begin_path> begin_path{{
    {"STROKE", opt_keyword, slot_path_stroke, slot_on},
    {"FILL",   opt_color,   slot_path_fill,   0},
    {"CLIP",   opt_keyword, slot_path_clip,   slot_on},
}};

// NOSTROKE, NOBORDER and NOBOX set the same slot, so giving two of them on one line is reported as
// a duplicate.
constexpr std::array<NameEntry, area_begin_box> begin_box{{
    {"ADD",      opt_number,  slot_bbox_add,      0},
    {"FILL",     opt_color,   slot_bbox_fill,     0},
    {"NOSTROKE", opt_keyword, slot_bbox_nostroke, slot_on},
    {"NOBORDER", opt_keyword, slot_bbox_nostroke, slot_on},
    {"NOBOX",    opt_keyword, slot_bbox_nostroke, slot_on},
    {"NAME",     opt_string,  slot_bbox_name,     0},
}};

constexpr std::array<NameEntry, area_begin_text> begin_text{{
    {"WIDTH", opt_number, slot_text_width, 0},
    {"DEPTH", opt_number, slot_text_depth, 0},
}};

constexpr std::array<NameEntry, area_begin_panels> begin_panels{{
    {"GAP",    opt_number,  slot_pan_gap,    0},
    {"HGAP",   opt_number,  slot_pan_hgap,   0},
    {"VGAP",   opt_number,  slot_pan_vgap,   0},
    {"SHAREX", opt_keyword, slot_pan_sharex, slot_on},
    {"SHAREY", opt_keyword, slot_pan_sharey, slot_on},
    {"LABELS", opt_string,  slot_pan_labels, 0},
    {"WIDTH",  opt_number,  slot_pan_width,  0},
    {"HEIGHT", opt_number,  slot_pan_height, 0},
}};

constexpr std::array<NameEntry, area_inset> inset_options{{
    {"FILL", opt_color, slot_inset_fill, 0},
}};

// Words are compared whole, so "-" does not catch "->" or "-|-" and the order of the entries does
// not matter.
constexpr std::array<NameEntry, 8> join_types{{
    {"->",  0, 0, join_right},
    {"<-",  0, 0, join_left},
    {"<->", 0, 0, join_both},
    {"-",   0, 0, join_plain},
    {"-|",  0, 0, join_hv},
    {"|-",  0, 0, join_vh},
    {"-|-", 0, 0, join_hvh},
    {"|-|", 0, 0, join_vhv},
}};

constexpr std::array<NameEntry, area_join> join_options{{
    {"ARROW", opt_arrow,  slot_join_arrow, 0},
    {"ROUND", opt_number, slot_join_round, 0},
}};

// Not a qualifier area: the value tells which setting is meant, and synonyms such as DASH and
// LSTYLE repeat it. With slot 0 throughout, this table is covered by all_named and not by
// slots_fit.
constexpr std::array<NameEntry, 16> set{{
    {"HEI",        0, 0, set_hei},
    {"FONT",       0, 0, set_font},
    {"JUSTIFY",    0, 0, set_just},
    {"JUST",       0, 0, set_just},
    {"COLOR",      0, 0, set_color},
    {"DASHLEN",    0, 0, set_dashlen},
    {"LDIST",      0, 0, set_dashlen},
    {"DASH",       0, 0, set_lstyle},
    {"LSTYLE",     0, 0, set_lstyle},
    {"LWIDTH",     0, 0, set_lwidth},
    {"JOIN",       0, 0, set_join},
    {"CAP",        0, 0, set_cap},
    {"FONTLWIDTH", 0, 0, set_fontlwidth},
    {"MINUS",      0, 0, set_minus},
    {"SEED",       0, 0, set_seed},
    {"ALPHA",      0, 0, set_alpha},
}};

// FALSE has the value 0 that a failed lookup also returns, so a caller that must tell them apart
// needs names_find.
constexpr std::array<NameEntry, 2> set_bool_names{{
    {"FALSE", 0, 0, 0},
    {"TRUE",  0, 0, 1},
}};

constexpr std::array<NameEntry, 3> set_join_names{{
    {"MITRE", 0, 0, 0},
    {"ROUND", 0, 0, 1},
    {"BEVEL", 0, 0, 2},
}};

constexpr std::array<NameEntry, 3> set_cap_names{{
    {"BUTT",   0, 0, 0},
    {"ROUND",  0, 0, 1},
    {"SQUARE", 0, 0, 2},
}};

// Every entry of a table is written out: an array longer than its list would
// end in unnamed entries.
template <size_t N> constexpr bool all_named(const std::array<NameEntry, N> &t) {
  // Elements left out of an aggregate list are zero-initialised, so a null name marks a bound
  // larger than the list. Such an entry would reach strcmp as a null pointer in names_find.
  for (const NameEntry &e : t)
    if (e.name == nullptr) return false;
  return true;
}
static_assert(all_named(justify) && all_named(arrow_ends) && all_named(join_types) && all_named(set) &&
              all_named(set_join_names) && all_named(set_cap_names) && all_named(set_bool_names));

// Every slot of an option table is in 1 .. size, so its area holds it.
template <size_t N> constexpr bool slots_fit(const std::array<NameEntry, N> &t) {
  // Slot s is written at area + s - 1, so with 8 entries slots 1 to 8 stay inside the 8 reserved
  // words, while slot 0 or 9 would overwrite a neighbouring word of the record.
  for (const NameEntry &e : t)
    if (e.name == nullptr || e.slot < 1 || e.slot > static_cast<int>(N)) return false;
  return true;
}
static_assert(slots_fit(box) && slots_fit(circle) && slots_fit(arrow) && slots_fit(step) &&
              slots_fit(pie) && slots_fit(size) && slots_fit(blocks) && slots_fit(begin_path) &&
              slots_fit(begin_box) && slots_fit(begin_text) && slots_fit(join_options) &&
              slots_fit(begin_panels) && slots_fit(inset_options));

// Names that share a slot are synonyms: one type, so that the executor reads
// the slot one way (a distance to an argument, or a value of its own).
template <size_t N> constexpr bool synonyms_agree(const std::array<NameEntry, N> &t) {
  // Compares every pair, an entry with itself included, which does no harm; the cost falls on
  // compilation only.
  for (const NameEntry &a : t)
    for (const NameEntry &b : t)
      if (a.slot == b.slot && a.type != b.type) return false;
  return true;
}
static_assert(synonyms_agree(box) && synonyms_agree(circle) && synonyms_agree(blocks) &&
              synonyms_agree(begin_path) && synonyms_agree(begin_box) && synonyms_agree(begin_text));

// A colour given as a string variable may name another string variable; the
// chain is followed this far and then taken as a plain name.
constexpr int color_depth_max = 8;

// Shared by nested calls of color_by_name, so it counts how deep the present chain is and not how
// many conversions have been made.
struct Names {
  int color_depth = 0; // CVTCOLOR conversions in progress
};
Names ns;

// Compiles fn(word) as a number expression and evaluates it to the 32-bit
// integer the conversion functions carry in their result cell.
int32_t convert(const char *fn, const char *word) {
  // CVTGREY with .5 becomes "CVTGREY(.5)". An empty fn leaves just the brackets, so RGB(1,0,0)
  // becomes "(RGB(1,0,0))", which has the same value.
  std::string text = std::string(fn) + "(" + word + ")";
  std::vector<int32_t> code;
  int plen = 0, type = 1;
  polish(text.c_str(), code, plen, type);
  // No code was produced, so there is nothing to evaluate and the result is 0.
  if (plen == 0) return 0;
  int cp = 0;
  double cell = 0;
  std::string str;
  int otyp = 0;
  eval(code.data(), plen, cp, cell, str, otyp);
  // The result cell is a double that carries an integer word, so it is unpacked with
  // eval_cell_word and not converted by a numeric cast.
  return eval_cell_word(cell);
}

} // namespace

// These spans view the arrays above without copying them. The arrays have static storage, so a
// NameTable can be passed by value and kept for the whole run.
const NameTable names_justify{justify};
const NameTable names_box{box};
const NameTable names_circle{circle};
const NameTable names_arrow{arrow};
const NameTable names_arrow_ends{arrow_ends};
const NameTable names_step{step};
const NameTable names_pie{pie};
const NameTable names_size{size};
// All block names share one slot, yet the area compiled over this table is as long as the list,
// and its other words stay 0.
const NameTable names_blocks{blocks};
const NameTable names_begin_path{begin_path};
const NameTable names_begin_box{begin_box};
const NameTable names_begin_text{begin_text};
const NameTable names_begin_panels{begin_panels};
const NameTable names_inset{inset_options};
const NameTable names_join_types{join_types};
const NameTable names_join{join_options};
const NameTable names_set{set};
const NameTable names_set_join{set_join_names};
const NameTable names_set_cap{set_cap_names};
const NameTable names_set_bool{set_bool_names};

// The comparison is case-sensitive, so the word has to be in upper case already to match a
// lettered entry.
int names_find(NameTable table, const char *word) {
  for (size_t i = 0; i < table.size(); i++)
    if (std::strcmp(table[i].name, word) == 0) return static_cast<int>(i);
  return -1;
}

// The 0 returned for an unknown word is also the value of real entries, such as BL in the justify
// table; only the message tells the two apart.
int32_t table_lookup(NameTable table, const char *word) {
  int i = names_find(table, word);
  if (i >= 0) {
    if (zat_debug & debug_compiler) msg_printf("Got match {%s} \n", word);
    return table[static_cast<size_t>(i)].value;
  }
  msg_printf("Found {%s} expecting one of: \n", word);
  for (const NameEntry &e : table) msg_printf("\t\t%s \n", e.name);
  return 0;
}

bool color_call(const char *word) {
  // An empty word fails here, because its terminator is not a letter. The cast keeps characters
  // above 127 from becoming negative arguments, for which the ctype functions are undefined.
  if (!std::isalpha(static_cast<unsigned char>(word[0]))) return false;
  const char *p = word;
  while (std::isalnum(static_cast<unsigned char>(*p))) p++;
  // For "RGB(1,0,0)" the scan stops at the bracket and the answer is true; for "RED" it stops at
  // the terminator and the answer is false.
  return *p == '(';
}

// The bracket depth carries over from token to token. With "RGB(1,", "0," and "0)" it is 1, 1 and
// 0 after each one, so the third ends the call and text is "RGB(1,0,0)". toks[k] is read before
// any limit is tested, so k has to be a valid index.
int color_call_join(const std::vector<std::string> &toks, int k, int last, std::string &text) {
  text.clear();
  int depth = 0;
  for (;; k++) {
    for (char c : toks[static_cast<size_t>(k)]) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    text += toks[static_cast<size_t>(k)];
    // A call that is never closed ends at last, and the incomplete text is left for the expression
    // compiler.
    if (depth <= 0 || k >= last) return k;
  }
}

int32_t color_constant(const char *word) {
  colortyp c = 0;
  // A word starting with # is decided here alone: a malformed one gives 0 and is not tried as a
  // colour name.
  if (word[0] == '#') {
    if (colour_hex(word, c)) return static_cast<int32_t>(c);
    msg_printf("Found {%s} expecting a colour #RRGGBB or #RRGGBBAA \n", word);
    return 0;
  }
  c = colour_find(word);
  // 0 from colour_find counts as not found, so no name can stand for the value 0 without this
  // message.
  if (c == 0) msg_printf("Found {%s} expecting a colour name, #RRGGBB or RGB(r,g,b) \n", word);
  else if (zat_debug & debug_compiler) msg_printf("Got match {%s} \n", word);
  return static_cast<int32_t>(c);
}

int32_t color_by_name(const char *word) {
  unsigned char first = static_cast<unsigned char>(word[0]);
  // Tested first, so 0.5, .5 and (x) are grey levels before any name is tried. The character is
  // held unsigned because isdigit needs a non-negative argument.
  if (first == '.' || first == '(' || std::isdigit(first)) return convert("CVTGREY", word);
  // Once eight conversions are in progress, the word falls through to the tests below, which ends
  // a chain of variables that name each other in a circle.
  if (std::strchr(word, '$') && ns.color_depth < color_depth_max) {
    // Counted back however the conversion ends: the fatal path may leave it
    // for the next run of a watch.
    struct Deeper {
      Deeper() { ns.color_depth++; }
      ~Deeper() { ns.color_depth--; }
    } deeper;
    return convert("CVTCOLOR", word);
  }
  if (color_call(word)) return convert("", word);
  return color_constant(word);
}

int32_t just_by_name(const char *word) { return table_lookup(names_justify, word); }

int32_t marker_by_name(const char *word) {
  // Subroutine markers are searched first, so they win over a font marker of the same name. The
  // index is shifted by one before the sign is changed: the first gives -1, which leaves 0 free to
  // mean not found.
  for (int i = 0; i < marker_sub_count(); i++)
    if (marker_sub(i)->name == word) return -(i + 1);
  // The newest definition of a name hides the older ones.
  for (int j = marker_font_count(); j >= 1; j--)
    if (marker_font(j)->name == word) return j;
  msg_printf("Invalid marker name {%s} \n", word);
  return 0;
}
