// Text blocks and table blocks: joining lines and placing words in columns.
#include "kzat/text/textblock.h"
#include "tests/kzat/text/text_fixture.h"

namespace {

TEST(TextBlock, JoinsLinesEachWithALineFeed) {
  EXPECT_EQ(text_block_join({"one", "", "two"}), "one\n\ntwo\n");
}

struct TabCase {
  const char *line;
  const char *out;
};

// Column unit 0.5 cm; font T at height 1 (letters 0.5 wide, blank 0.3).
const TabCase tabbed[] = {
    // A tab at column 2 puts the next word at column 8.
    {"ab\tcd", "\\movexy{0}{0}ab\\movexy{-1}{0}\\movexy{4}{0}cd\\movexy{-5}{0}\n"},
    // One blank stays inside a word; two blanks separate words.
    {"a b  c", "\\movexy{0}{0}a b\\movexy{-1.3}{0}\\movexy{2.5}{0}c\\movexy{-3}{0}\n"},
    {"", "\\movexy{0}{0}\n"},
    // Markup characters are printed as they stand.
    {" x_1^{2}", "\\movexy{0.5}{0}x\\_1\\^\\{2\\}\\movexy{-4}{0}\n"},
};

TEST_F(TextTest, PlacesTableWordsAtTheirColumns) {
  for (const TabCase &c : tabbed) {
    std::string out;
    tab_line(c.line, out, 0.5);
    EXPECT_EQ(out, c.out) << c.line;
  }
}

TEST_F(TextTest, StopsATableThatGrowsTooLong) {
  std::string out(tab_text_max + 1, ' '), line;
  text_init();
  std::string msg = console([&] { tab_line("a b", out, 0.5); });
  EXPECT_EQ(msg, "0: Too much tabbing text in one go\n");
  EXPECT_EQ(out.size(), tab_text_max + 1); // nothing of the line, not even its line feed
}

} // namespace
