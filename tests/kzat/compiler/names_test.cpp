// Name tables and lookups: justification synonyms, markers
// in definition order with later names hiding earlier ones, the computed
// colour forms and the messages of unknown names.
#include "compile_fixture.h"

#include <algorithm>

#include "kzat/compiler/names.h"
#include "kzat/graphics/markers.h"

namespace {

// Calls the lookups directly and, where the compiler takes part, through whole lines.
class Names : public CompileTest {
protected:
  // What body printed, as messages about line 1.
  template <class F> std::string messages(F body) {
    // A direct lookup compiles no line, so the number for the message prefix is set by hand.
    msg_line = 1;
    testing::internal::CaptureStdout();
    // A check that fails inside body prints its report into the captured text as well, so the
    // comparison of that text then fails too.
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Names, TablesHoldTheirListedEntries) {
  EXPECT_EQ(names_justify.size(), 30u);
  struct Case {
    NameTable table;
    const char *name;
    uint32_t value;
  } cases[] = {
      {names_justify, "LEFT", 0x0100},
      {names_justify, "CENTER", 0x0110},     {names_justify, "CENTRE", 0x0110},
      {names_justify, "C", 0x1011},          {names_justify, "CI", 0x1011},
      {names_justify, "TL", 0x0002},         {names_justify, "BO", 0x5011},
  };
  for (const Case &c : cases) EXPECT_EQ(static_cast<uint32_t>(table_lookup(c.table, c.name)), c.value) << c.name;
  EXPECT_EQ(names_justify.back().name, std::string("BO"));
}

TEST_F(Names, UnknownNamesAreListedAndGiveZero) {
  std::string text = messages([] { EXPECT_EQ(just_by_name("MIDDLE"), 0); });
  EXPECT_EQ(text.rfind("1: Found {MIDDLE} expecting one of: \n1: \t\tLEFT \n1: \t\tCENT \n", 0), 0u);
  EXPECT_NE(text.find("1: \t\tBO \n"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31);
  // Colours are too many to list: the message says what a colour may be.
  EXPECT_EQ(messages([] { EXPECT_EQ(color_by_name("red"), 0); }),
            "1: Found {red} expecting a colour name, #RRGGBB or RGB(r,g,b) \n");
  EXPECT_EQ(messages([] { EXPECT_EQ(color_by_name("#12345"), 0); }),
            "1: Found {#12345} expecting a colour #RRGGBB or #RRGGBBAA \n");
  zat_debug = 8;
  EXPECT_EQ(messages([] { just_by_name("CC"); }), "1: Got match {CC} \n");
}

TEST_F(Names, ColoursByNameGreyLevelOrStringVariable) {
  EXPECT_EQ(color_by_name("BLUE"), 0x010000FF);
  int32_t grey = color_by_name("0.5");
  EXPECT_EQ(static_cast<uint32_t>(grey) >> 24, 1u); // a plain colour
  EXPECT_EQ(color_by_name(".5"), grey);             // a leading "." is a number here
  EXPECT_EQ(color_by_name("(0.25*2)"), grey);
  int type = 0;
  var_setstr(var_findadd("C$", &type), "GREEN");
  EXPECT_EQ(color_by_name("C$"), 0x0100FF00);
  var_setstr(var_findadd("E$", &type), "#FF000080");
  EXPECT_EQ(static_cast<uint32_t>(color_by_name("E$")), 0x67FF0000u);
  EXPECT_EQ(static_cast<uint32_t>(color_by_name("STEELBLUE")), 0xCB4682B4u);
  EXPECT_EQ(static_cast<uint32_t>(color_by_name("RGB255(70,130,180)")), 0xCB4682B4u);
  EXPECT_EQ(static_cast<uint32_t>(color_by_name("RGBA(0,0,1,0.5)")), 0x670000FFu);
  EXPECT_EQ(static_cast<uint32_t>(color_by_name("CVTRGB(1,0,0)")), 0xCBFF0000u);
  // A colour value in brackets (a variable holding one) is that colour, not a grey.
  EXPECT_EQ(static_cast<uint32_t>(color_by_name("(RGB(1,0,0))")), 0xCBFF0000u);
  // A string variable naming itself ends as an unknown name, not in a loop.
  var_setstr(var_findadd("D$", &type), "D$");
  EXPECT_EQ(messages([] { EXPECT_EQ(color_by_name("D$"), 0); }).substr(0, 18), "1: Found {D$} expe");
  EXPECT_EQ(out, "");
}

TEST_F(Names, FillDotFiveIsNoColourNameForTheCompiler) {
  EXPECT_EQ(line("box 1 1 fill .5"), "BOX | " + num("1") + " | " + num("1") + " | AREA 0 0 6 0 0 0 0 0 | " + cst(0));
  EXPECT_EQ(out, "1: Found {.5} expecting a colour name, #RRGGBB or RGB(r,g,b) \n");
}

// Built-in markers end at 41, so the first defmarker gets 42, even when it reuses a built-in name.
// Markers drawn by a subroutine count down from -1 instead, and the sign keeps the two kinds
// apart. The subroutine need not exist yet when the marker is defined.
TEST_F(Names, MarkersInDefinitionOrder) {
  struct Case {
    const char *name;
    int number;
  } builtin[] = {{"DOT", 1}, {"CROSS", 2}, {"DIAMONDZ", 27}, {"FLOWER", 41}, {"ASTERISK", 21}};
  for (const Case &c : builtin) EXPECT_EQ(marker_by_name(c.name), c.number) << c.name;
  line("defmarker diamond zatmark 3 1 -0.5 -0.5");
  line("define marker blob drawblob");
  line("define marker ring drawring");
  EXPECT_EQ(marker_by_name("DIAMOND"), 42); // hides the built-in 10
  EXPECT_EQ(marker_by_name("BLOB"), -1);
  EXPECT_EQ(marker_by_name("RING"), -2);
  EXPECT_EQ(line("marker ring"), "MARKER | " + cst(-2) + " | 0");
  EXPECT_EQ(out, "");
  EXPECT_EQ(messages([] { EXPECT_EQ(marker_by_name("dot"), 0); }), "1: Invalid marker name {dot} \n");
  // The reset drops both kinds of definition, which uncovers the built-in DIAMOND again.
  markers_reset();
  EXPECT_EQ(marker_by_name("DIAMOND"), 10);
  EXPECT_EQ(messages([] { EXPECT_EQ(marker_by_name("BLOB"), 0); }), "1: Invalid marker name {BLOB} \n");
}

} // namespace
