// Histograms: LET Dn = HIST(Dm) [BINS k] [FROM a TO b] [DENSITY] counts the
// present y values of data set m in k equal bins from a to b and makes data
// set n of the counts (or of a density whose area is 1) at the bin centres.
// The defaults are numpy's: the range of the values (widened by 0.5 either
// side when they are all equal) and the Freedman-Diaconis number of bins,
// at least 1; each value falls in its bin as numpy.histogram places it, so
// the counts agree with it.
#pragma once
#include <string>
#include <vector>

// The bins of values: edges k + 1 (from a to b) and the count of each bin;
// outside = values out of [a, b]. k = 0 asks for the Freedman-Diaconis
// number; a >= b asks for the values' own range.
struct hist_bins {
  std::vector<double> edges;  // k + 1 edges, a first, b last
  std::vector<double> counts; // k counts
  long outside = 0;           // values left out, beyond a or b
};
hist_bins hist_count(std::vector<double> values, int k, double a, double b);
// The Freedman-Diaconis bin width 2 IQR / n^(1/3) of values (numpy's
// percentiles, linear between ranks); 0 when the spread is 0.
double hist_fd_width(std::vector<double> values);

// Whether the LET line (cut into toks) is a histogram, and then runs it into
// data set n.
bool hist_let(const std::string &line, const std::vector<std::string> &toks, int n);
// The graph's data range once the LET lines have run: the values a histogram
// counted do not stretch the axes unless their data set is drawn itself; each
// histogram spans its bins, down to 0.
void hist_settle_range();
