// Histograms: bins as numpy.histogram makes them, at the edges and with
// degenerate data, and the graph range they leave.
#include <gtest/gtest.h>

#include "kzat/graph/hist.h"
#include "tests/kzat/graph/graph_fixture.h"

namespace {

using V = std::vector<double>;

TEST(Hist, BinsFollowNumpyAtTheEdges) {
  // The last bin holds its right edge; the others hold their left edge only.
  hist_bins h = hist_count({0, 1, 1.5, 2, 3, 4, 5}, 5, 0, 5);
  EXPECT_EQ(h.edges, (V{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(h.counts, (V{1, 2, 1, 1, 2}));
  EXPECT_EQ(h.outside, 0);
  // Values beyond the range are counted out.
  h = hist_count({-1, 0.5, 9}, 2, 0, 1);
  EXPECT_EQ(h.counts, (V{0, 1}));
  EXPECT_EQ(h.outside, 2);
  // Equal values: the range is widened by a half either side, one bin.
  h = hist_count({3, 3, 3}, 0, 0, 0);
  EXPECT_EQ(h.edges, (V{2.5, 3.5}));
  EXPECT_EQ(h.counts, (V{3}));
  // Tenths against edges made as i * 0.1 (0.1 * 3 is above 3 / 10.0): each
  // value lands where numpy.histogram puts it, the counts it gives.
  V tenths;
  for (int i = 0; i <= 10; i++) tenths.push_back(i / 10.0);
  h = hist_count(tenths, 10, 0, 1);
  EXPECT_EQ(h.counts, (V{1, 1, 2, 0, 1, 2, 1, 0, 1, 2}));
}

TEST(Hist, FreedmanDiaconisWidthUsesLinearPercentiles) {
  // 1..8: quartiles 2.75 and 6.25 (linear between ranks), IQR 3.5.
  EXPECT_DOUBLE_EQ(hist_fd_width({8, 1, 2, 3, 4, 5, 6, 7}), 2 * 3.5 / 2);
  EXPECT_EQ(hist_fd_width({1, 1, 1}), 0);
  hist_bins h = hist_count({1, 2, 3, 4, 5, 6, 7, 8}, 0, 0, 0);
  EXPECT_EQ(h.counts.size(), 2u); // ceil(7 / 3.5)
}

class HistLet : public Graph {};

// A histogram of values that are not drawn leaves the x axis to its bins
// and stands on 0; STEPS and DENSITY are options of their own.
TEST_F(HistLet, CountsMakeADataSetAndTheRange) {
  EXPECT_EQ(run({"LET D1 = X FROM 0 TO 100 STEP 1", "LET D2 = HIST(D1) BINS 4 DENSITY", "D2 STEPS"}), "");
  testing::internal::CaptureStdout();
  for (const BlockLine &l : g().lets) let_run(l.text);
  hist_settle_range();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const dataset_rec &d = *g().ds[2];
  EXPECT_EQ(d.x, (V{12.5, 37.5, 62.5, 87.5}));
  EXPECT_DOUBLE_EQ(d.y[0], 25.0 / (101 * 25));
  EXPECT_DOUBLE_EQ(d.y[3], 26.0 / (101 * 25));
  EXPECT_EQ(d.steps, 1);
  EXPECT_EQ(g().dxmin, 0);
  EXPECT_EQ(g().dxmax, 100);
  EXPECT_EQ(g().dymin, 0);
  EXPECT_DOUBLE_EQ(g().dymax, d.y[3]); // not the values 0..100 counted
}

TEST_F(HistLet, FaultsAreReported) {
  testing::internal::CaptureStdout();
  let_run("LET D2 = HIST(D7)");
  let_run("LET D2 = HIST(X)");
  let_run("LET D1 = X FROM 0 TO 1");
  let_run("LET D2 = HIST(D1) BINS 0 WIDE");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("No data in data set d7 used by LET"), std::string::npos) << out;
  EXPECT_NE(out.find("Expecting HIST(Dm) found {HIST(X)}"), std::string::npos) << out;
  EXPECT_NE(out.find("BINS wants a number of bins from 1"), std::string::npos) << out;
  EXPECT_NE(out.find("Unrecognized HIST option {WIDE}"), std::string::npos) << out;
}

} // namespace
