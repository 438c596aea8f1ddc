// Colour values: what they paint, what the names and hex words stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kzat/device/colour.h"

namespace {

TEST(Colour, ValuesPaintTheirComponents) {
  struct Case {
    colortyp c;
    ColourRGBA paints;
  };
  const Case cases[] = {
      {0x01FF8000, {1, 128 / 255.0, 0, 1}}, // a system colour: its bytes
      {0x01FFFF00, {1, 0, 1, 1}},           // MAGENTA's stored value paints magenta
      {0x0100FFFF, {1, 1, 0, 1}},           // YELLOW's, yellow
      {0xCB00FFFF, {0, 1, 1, 1}},           // a made cyan stays cyan
      {0x6C0000FF, {0, 0, 1, 0.525}},       // kind 3 + 105: alpha 105/200
      {0x03FFFFFF, {1, 1, 1, 0}},
  };
  for (const Case &k : cases) {
    ColourRGBA v{};
    ASSERT_TRUE(colour_to_rgba(k.c, v)) << std::hex << k.c;
    EXPECT_NEAR(v.r, k.paints.r, 1e-12) << std::hex << k.c;
    EXPECT_NEAR(v.g, k.paints.g, 1e-12) << std::hex << k.c;
    EXPECT_NEAR(v.b, k.paints.b, 1e-12) << std::hex << k.c;
    EXPECT_NEAR(v.a, k.paints.a, 1e-12) << std::hex << k.c;
  }
  ColourRGBA untouched{9, 9, 9, 9};
  for (colortyp none : {0x00000000u, 0xFF000000u, 0x02002020u}) { // nothing, CLEAR, a pattern
    EXPECT_FALSE(colour_to_rgba(none, untouched));
    EXPECT_EQ(untouched.r, 9);
  }
}

TEST(Colour, MadeColoursRoundTripAndAreHeldInRange) {
  EXPECT_EQ(colour_from_rgba({1, 0, 0, 1}), 0xCBFF0000u);
  EXPECT_EQ(colour_from_rgba({0, 0, 1, 0.5}), 0x670000FFu);
  EXPECT_EQ(colour_from_rgba({2, -1, NAN, 7}), 0xCBFF0000u);
  EXPECT_EQ(colour_from_rgba({0, 0, 0, 0}), 0x03000000u); // transparent black is still a colour
  for (double a : {0.05, 0.25, 0.3, 0.5, 0.75}) {
    ColourRGBA v{};
    ASSERT_TRUE(colour_to_rgba(colour_from_rgba({0.2, 0.4, 0.6, a}), v));
    EXPECT_DOUBLE_EQ(v.a, a); // the alphas people write come back exactly
    EXPECT_NEAR(v.g, 0.4, 0.5 / 255);
  }
}

TEST(Colour, NamesAndHexWords) {
  EXPECT_EQ(colour_find("STEELBLUE"), 0xCB4682B4u);
  EXPECT_EQ(colour_find("SPRINGGREEN"), 0xCB00FF7Fu);
  EXPECT_EQ(colour_find("REBECCAPURPLE"), 0xCB663399u);
  // The system's names keep their values where CSS has the same name.
  EXPECT_EQ(colour_find("GREEN"), 0x0100FF00u);
  EXPECT_EQ(colour_find("MAGENTA"), 0x01FFFF00u);
  EXPECT_EQ(colour_find("GREY"), 0x017F7F7Fu);
  EXPECT_EQ(colour_find("GRAY"), 0xCB808080u);
  EXPECT_EQ(colour_find("CLEAR"), 0xFF000000u);
  EXPECT_EQ(colour_find("RSHADE5"), 0x02206000u);
  EXPECT_EQ(colour_find("STEELBLU"), 0u);
  EXPECT_EQ(colour_find("steelblue"), 0u); // names arrive upper-cased
  EXPECT_EQ(colour_name_count(), 178);     // 38 of the system's, 148 of CSS, 8 in both
  EXPECT_EQ(std::string(colour_name(0)), "ALICEBLUE");
  EXPECT_EQ(std::string(colour_name(colour_name_count())), "");

  struct Hex {
    const char *text;
    bool ok;
    colortyp value;
  };
  const Hex hexes[] = {
      {"#00ff80", true, 0xCB00FF80},   {"#00FF80", true, 0xCB00FF80}, {"#0000FF80", true, 0x670000FF},
      {"#000000FF", true, 0xCB000000}, {"#12345", false, 0},          {"#GGGGGG", false, 0},
      {"00ff80", false, 0},            {"#1234567", false, 0},        {"#", false, 0},
  };
  for (const Hex &h : hexes) {
    colortyp v = 0;
    EXPECT_EQ(colour_hex(h.text, v), h.ok) << h.text;
    EXPECT_EQ(v, h.value) << h.text;
  }
}

} // namespace
