// Graph block commands: the settings each line records, the axis option sets
// and their second pass onto x2 / y2, the BAR and FILL records and the
// messages for words the block does not know.
#include <gtest/gtest.h>

#include "kzat/compiler/names.h"
#include "kzat/driver/exprlink.h"
#include "tests/kzat/graph/graph_fixture.h"

namespace {

// With no SIZE line the graph takes the 20 x 20 page. The box is 0.7 of that, 14, and starts at 3,
// half of the 6 left over. Axes are numbered 1 for x, 2 for y, 3 for x2 and 4 for y2.
TEST_F(Graph, ResetPlacesTheBoxInThePageAndLeavesTheTopAndRightLabelsOff) {
  EXPECT_DOUBLE_EQ(g().xsize, 20);
  EXPECT_DOUBLE_EQ(g().xlength, 14);
  EXPECT_DOUBLE_EQ(g().box_x, 3);
  EXPECT_DOUBLE_EQ(g().hei, 14.0 / 23);
  EXPECT_EQ(axis(1).off[axis_off_labels], 0);
  EXPECT_EQ(axis(3).off[axis_off_labels], 1);
  EXPECT_EQ(axis(4).off[axis_off_labels], 1);
  // A width of -1 means none was given; 0 would not tell the two apart.
  EXPECT_EQ(axis(2).side_lwidth, -1);
  // Entry 0 exists from the reset on, because D0 lines write to it and new data sets start as
  // copies of it.
  ASSERT_NE(g().ds[0], nullptr);
  EXPECT_EQ(g().ds[0]->lwidth, -1);
}

// The order of the lines matters: XAXIS first puts 10 on axes 1 and 3, then X2AXIS replaces it
// with 5 on axis 3 alone. Swapped, the XAXIS line would overwrite the 5.
TEST_F(Graph, AnXAxisSettingAlsoSetsX2AndAnX2SettingOnlyX2) {
  EXPECT_EQ(run({"XAXIS MIN 0 MAX 10", "X2AXIS MAX 5", "", "! a comment"}), "");
  EXPECT_EQ(axis(1).min_given, 1);
  EXPECT_EQ(axis(1).max, 10);
  EXPECT_EQ(axis(3).min_given, 1);
  EXPECT_EQ(axis(3).max, 5);
  EXPECT_EQ(axis(2).max_given, 0);
}

TEST_F(Graph, AxisWordsAreFoundInsideTheFirstWord) {
  EXPECT_EQ(run({"XLABELS OFF", "Y2TICKS LENGTH 0.2", "XSUBTICKS OFF", "YAXIS LOG GRID NTICKS 4.7"}), "");
  EXPECT_EQ(axis(3).off[axis_off_labels], 1);
  // The reset already turned the labels of axis 3 off, so axis 1 is where the effect of XLABELS
  // OFF shows.
  EXPECT_EQ(axis(1).off[axis_off_labels], 1);
  EXPECT_DOUBLE_EQ(axis(4).ticks_length, 0.2);
  EXPECT_DOUBLE_EQ(axis(2).ticks_length, 0);
  EXPECT_EQ(axis(1).off[axis_off_subticks], 1);
  // SUBTICKS contains the word TICKS, so a search inside the first word has to tell them apart;
  // XSUBTICKS OFF must leave the main ticks on.
  EXPECT_EQ(axis(1).off[axis_off_ticks], 0);
  EXPECT_EQ(axis(2).log, 1);
  EXPECT_EQ(axis(4).log, 1);
  EXPECT_EQ(g().grid[2], 1);
  EXPECT_EQ(g().grid[4], 1);
  // The count is cut to a whole number, not rounded: 4.7 gives 4.
  EXPECT_EQ(axis(2).nticks, 4);
}

TEST_F(Graph, AxisOffAndColourReachEveryPartOfBothAxes) {
  colortyp blue = static_cast<colortyp>(color_by_name("BLUE"));
  EXPECT_EQ(run({"XAXIS OFF COLOR BLUE LWIDTH 0.05", "YTICKS COLOR BLUE"}), "");
  for (int a : {1, 3}) {
    EXPECT_EQ(axis(a).off[axis_off_all], 1);
    EXPECT_EQ(axis(a).labels_color, blue);
    EXPECT_EQ(axis(a).side_color, blue);
    EXPECT_EQ(axis(a).ticks_color, blue);
    EXPECT_EQ(axis(a).subticks_color, blue);
    EXPECT_DOUBLE_EQ(axis(a).side_lwidth, 0.05);
    EXPECT_DOUBLE_EQ(axis(a).ticks_lwidth, 0.05);
    // Unlike the colour, an axis LWIDTH stops at the side and the ticks; the subticks keep their
    // unset -1.
    EXPECT_DOUBLE_EQ(axis(a).subticks_lwidth, -1);
  }
  // A colour given to the ticks goes on to the subticks but not back to the side line.
  EXPECT_EQ(axis(2).subticks_color, blue);
  EXPECT_NE(axis(2).side_color, blue);
}

// The leading 0 is msg_line, which the fixture clears. Most texts are compared whole, blanks
// before the newline included, so rewording a message means changing it here too. The number at
// the end counts words from 1, the command itself being the first.
TEST_F(Graph, UnknownWordsAreReportedWithTheirPlace) {
  std::string out = run({"AXIS MAX 3"});
  EXPECT_EQ(out, "0: axis type did not match {AXIS} assuming xaxis \n");
  EXPECT_EQ(axis(1).max, 3);
  // The AXIS set reports in both passes, the other sets only in the first.
  EXPECT_EQ(run({"XAXIS DIST 0.3"}), "0: Unrecognized GRAPH %AXIS sub command {DIST} 2\n"
                                     "0: Unrecognized GRAPH %AXIS sub command {0.3} 3\n"
                                     "0: Unrecognized GRAPH %AXIS sub command {DIST} 2\n"
                                     "0: Unrecognized GRAPH %AXIS sub command {0.3} 3\n");
  // A report does not mean the value was dropped: one line is offered to several option sets, and
  // DIST is recorded although the AXIS set does not know it.
  EXPECT_DOUBLE_EQ(axis(1).label_dist, 0.3);
  EXPECT_EQ(run({"XLABELS BIG"}), "0: Expecting LABELS sub command, found {BIG} pos 2 \n");
  // A value missing at the end of the line is reported once, by the set that reports.
  EXPECT_EQ(run({"XAXIS HEI"}), "0: Expecting a value after {HEI} \n");
  EXPECT_EQ(run({"YTICKS LENGTH"}), "0: Expecting a value after {LENGTH} \n");
  // Searching with rfind from position 0 only tests how the output begins, so whatever follows the
  // first message is left open.
  EXPECT_EQ(run({"KEY POS TL WIDE"}).rfind("0: Unrecoginzed GRAPH KEY sub command {WIDE} 4 \n", 0), 0u);
  EXPECT_EQ(g().key_pos, "TL");
  EXPECT_EQ(run({"FOO 1"}), "0: Unrecoginzed graph sub command {FOO} 1 \n");
}

// TITLE is stored on axis 3, with 1.5 and 0.7 times the character height in force when its line
// runs. SIZE 10 10 then lowers that height from 14/23 to 7/23, yet the title keeps its earlier
// sizes. A SIZE line therefore belongs before the titles that should follow it.
TEST_F(Graph, TitleTakesItsSizesFromTheGraphAsItIsThen) {
  EXPECT_EQ(run({"TITLE \"My Graph\" FONT RM", "SIZE 10 10", "XTITLE \"x axis\" HEI 0.5 ROT"}), "");
  EXPECT_EQ(axis(3).title, "My Graph");
  EXPECT_DOUBLE_EQ(axis(3).title_hei, 14.0 / 23 * 1.5);
  EXPECT_DOUBLE_EQ(axis(3).title_dist, 14.0 / 23 * 0.7);
  EXPECT_DOUBLE_EQ(g().hei, 7.0 / 23);
  EXPECT_EQ(axis(1).title, "x axis");
  EXPECT_DOUBLE_EQ(axis(1).title_hei, 0.5);
  EXPECT_EQ(axis(1).title_rot, 1);
  EXPECT_EQ(run({"TITLE x ROT"}), "0: Expecting TITLE sub command, found {ROT} pos 3\n");
}

TEST_F(Graph, ScaleFullsizeAndNoboxSettings) {
  EXPECT_EQ(run({"HSCALE 0.5+0.2", "VSCALE 0.9"}), "");
  EXPECT_DOUBLE_EQ(g().hscale, 0.7);
  EXPECT_DOUBLE_EQ(g().vscale, 0.9);
  // FULLSIZE replaces the 0.7 set by HSCALE above, so the later line wins.
  run({"FULLSIZE"});
  EXPECT_EQ(g().hscale, 1);
  EXPECT_EQ(g().nobox, 1);
}

TEST_F(Graph, NamesAndPlacesAreAppendedAndStopAtTheirLimits) {
  EXPECT_EQ(run({"XNAMES \"Jan\" Feb", "XPLACES 1 2+1"}), "");
  ASSERT_EQ(axis(1).names.size(), 2u);
  EXPECT_EQ(axis(1).names[0], "Jan");
  // A bare word is stored in upper case; only quotes keep the letters as typed.
  EXPECT_EQ(axis(1).names[1], "FEB");
  ASSERT_EQ(axis(1).places.size(), 2u);
  EXPECT_DOUBLE_EQ(axis(1).places[1], 3);
  std::string many = "YPLACES";
  for (int i = 0; i < 60; i++) many += " " + std::to_string(i);
  // The values 0 to 48 fill the 49 places and 49 is the first without room. One message stands for
  // all eleven values left over.
  EXPECT_EQ(run({many}), "0: Too many places for one axis (at most 49) {49} \n");
  EXPECT_EQ(axis(2).places.size(), 49u);
}

TEST_F(Graph, FillSpecsGiveTheirKindsAndGreyLevels) {
  EXPECT_EQ(run({"FILL X1,D1", "FILL D2,X2 COLOR RED XMIN 2", "FILL D1,D3", "FILL D4"}), "");
  ASSERT_EQ(g().fills.size(), 4u);
  EXPECT_EQ(g().fills[0].kind, fill_below);
  EXPECT_EQ(g().fills[0].da, 1);
  EXPECT_EQ(g().fills[0].color, g_grey_to_color(0.9));
  EXPECT_EQ(g().fills[1].kind, fill_above);
  EXPECT_EQ(g().fills[1].color, static_cast<colortyp>(color_by_name("RED")));
  EXPECT_DOUBLE_EQ(g().fills[1].xmin, 2);
  // A limit that is not given stays at 1e30, beyond any ordinary data, so XMIN alone leaves the
  // right side open.
  EXPECT_DOUBLE_EQ(g().fills[1].xmax, 1e30);
  EXPECT_EQ(g().fills[2].kind, fill_between);
  EXPECT_EQ(g().fills[2].db, 3);
  EXPECT_EQ(g().fills[2].color, g_grey_to_color(0.7));
  EXPECT_EQ(g().fills[3].kind, fill_polygon);
}

// Each faulty line still adds a record, so whoever walks the table must expect entries whose da or
// kind is 0.
TEST_F(Graph, FaultyFillsStayInTheTableWithoutADataSet) {
  EXPECT_EQ(run({"FILL X1,D0"}), "0: Not a valid fill option {X1,D0} wanted FILL X1,D1 \n");
  EXPECT_EQ(run({"FILL D1,D0"}), "0: Expecting FILL D1,D2  found {D1,D0}\n");
  EXPECT_EQ(run({"FILL Q"}), "0: Invalid fill option, wanted d1,d2 or x1,d1 or d1,x2 or d1 \n");
  ASSERT_EQ(g().fills.size(), 3u);
  EXPECT_EQ(g().fills[0].da, 0);
  EXPECT_EQ(g().fills[1].da, 0);
  EXPECT_EQ(g().fills[2].kind, 0);
}

TEST_F(Graph, BarGroupsGetGreyFillsAndFromSets) {
  // This has to come before the BAR line, since the bars take over the current line width, checked
  // below as 0.02.
  g_set_line_width(0.02);
  EXPECT_EQ(run({"BAR D1,D2,D3 WIDTH 0.4 FROM D4,D5 FILL RED LSTYLE 3"}), "");
  ASSERT_EQ(g().bars.size(), 1u);
  const bar_rec &b = g().bars[0];
  EXPECT_EQ(b.ngrp, 3);
  EXPECT_EQ(b.dn[2], 3);
  EXPECT_DOUBLE_EQ(b.width, 0.4);
  EXPECT_EQ(b.from[0], 4);
  EXPECT_EQ(b.from[1], 5);
  EXPECT_EQ(b.fill[0], static_cast<colortyp>(color_by_name("RED")));
  EXPECT_EQ(b.fill[1], g_grey_to_color(1 - 2)); // (3 - 1) / 1
  EXPECT_EQ(b.fill[2], g_grey_to_color(0));     // (3 - 1) / 2
  EXPECT_EQ(b.lstyle[0], "3");
  // LSTYLE 3 names a style for the first group only; the second stays at the default 1, just as
  // FILL RED colours only the first.
  EXPECT_EQ(b.lstyle[1], "1");
  EXPECT_DOUBLE_EQ(b.lwidth[2], 0.02);
  EXPECT_EQ(run({"BAR D0"}), "0: Error in bar command {D0}  token number 2 \n");
}

TEST_F(Graph, TableLimitsAreReportedAndTheCommandIgnored) {
  // Exactly graph_max_lets lines pass without a message; the next one is refused. Repeated lines
  // each take up an entry.
  std::vector<std::string> lines(graph_max_lets, "LET D1 = X FROM 0 TO 1");
  EXPECT_EQ(run(lines), "");
  EXPECT_EQ(run({"LET D2 = X FROM 0 TO 1"}), "0: Too many LET commands (at most 19), line ignored \n");
  EXPECT_EQ(g().lets.size(), 19u);
  EXPECT_EQ(run({"D101 LINE"}), "0: Data set number out of range 1..100 {D101}, line ignored \n");
  std::string groups = "BAR D1";
  for (int i = 2; i <= 21; i++) groups += ",D" + std::to_string(i);
  EXPECT_EQ(run({groups}), "0: Too many groups in bar command (at most 20), D21 ignored \n");
  // Here only the surplus group D21 is dropped; the command itself is kept with its first 20.
  EXPECT_EQ(g().bars.back().ngrp, 20);
}

TEST_F(Graph, DnLinesMakeDataSetsAndD0ReachesEveryOne) {
  EXPECT_EQ(run({"D3 MSIZE 0.3", "D0 LINE COLOR RED", "D5 LSTYLE 2 KEY \"five\""}), "");
  // This is the highest number used, not a count of sets: D4 was never named and its pointer is
  // null, so a loop up to ndata has to test each entry.
  EXPECT_EQ(g().ndata, 5);
  ASSERT_NE(g().ds[3], nullptr);
  EXPECT_EQ(g().ds[4], nullptr);
  EXPECT_EQ(g().ds[3]->line, 1);
  EXPECT_DOUBLE_EQ(g().ds[3]->msize, 0.3);
  EXPECT_EQ(g().ds[5]->line, 1); // made after D0, from the template
  EXPECT_EQ(g().ds[5]->color, static_cast<colortyp>(color_by_name("RED")));
  EXPECT_EQ(g().ds[5]->key, "five");
  // Settings flow from the template to new sets, never back: the key of D5 does not reach entry 0.
  EXPECT_EQ(g().ds[0]->key, "");
  // A number too long for a whole number is out of range, not wrapped to d1.
  EXPECT_EQ(run({"D4294967297 LINE"}),
            "0: Data set number out of range 1..100 {D4294967297}, line ignored \n");
  // The number is 2^32 + 1, which cut to 32 bits would be 1, so an empty entry 1 shows that
  // nothing was wrapped.
  EXPECT_EQ(g().ds[1], nullptr);
  EXPECT_EQ(run({"D1 SHINY"}), "0: Unrecoginzed GRAPH DN sub command {SHINY} \n");
}

} // namespace

namespace {

TEST_F(Graph, SetsWithoutAColourTakeTheGraphsOrTheCyclesNext) {
  exprlink_install(); // RGB() makes its colour through kzat's hook
  EXPECT_EQ(run({"D1 LINE", "D2 LINE COLOR RED", "D3 LSTYLE 2", "D4 ALPHA 0.5"}), "");
  EXPECT_EQ(graph_set_color(1), 0u); // the graph's colour, which the key shows too
  EXPECT_EQ(graph_set_color(2), static_cast<colortyp>(color_by_name("RED")));
  EXPECT_DOUBLE_EQ(g().ds[4]->alpha, 0.5);
  // COLORS comes after D1 to D4 and still changes D1 and D3, so a set's cycle colour is not fixed
  // when its own line runs.
  EXPECT_EQ(run({"COLORS TAB10", "D6 KEY \"six\""}), "");
  // Only the sets that draw take a colour of the cycle; a set's own colour stands.
  EXPECT_EQ(graph_set_color(1), 0xCB1F77B4u);
  EXPECT_EQ(graph_set_color(2), static_cast<colortyp>(color_by_name("RED")));
  EXPECT_EQ(graph_set_color(3), 0xCBFF7F0Eu);
  // D1 took the first colour and D3 the second. D2 has its own and D4 only an alpha, so neither
  // uses one up and D6 gets the third.
  EXPECT_EQ(graph_set_color(6), 0xCB2CA02Cu);
  EXPECT_EQ(run({"COLORS GREY"}), "");
  EXPECT_EQ(graph_set_color(6), 0xCB808080u);
  EXPECT_EQ(run({"COLORS RAINBOW", "D1 ALPHA 2", "FILL D1,D2 ALPHA 0.3", "BAR D1 ALPHA 0.4 FILL RGB(1,0,0),BLUE"}),
            "0: Found {RAINBOW} expecting a colour cycle: TAB10 or GREY \n0: Alpha {2} not in 0 to 1, ignored \n");
  EXPECT_EQ(graph_set_color(6), 0xCB808080u); // the cycle in force stays
  EXPECT_DOUBLE_EQ(g().ds[1]->alpha, 1);
  EXPECT_DOUBLE_EQ(g().fills.back().alpha, 0.3);
  EXPECT_DOUBLE_EQ(g().bars.back().alpha, 0.4);
  // The commas inside RGB(1,0,0) do not split the list, which holds two colours, not four.
  EXPECT_EQ(g().bars.back().fill[0], 0xCBFF0000u);
  EXPECT_EQ(g().bars.back().fill[1], static_cast<colortyp>(color_by_name("BLUE")));
}

} // namespace
