/*
 * Turns a data set's y values into a histogram stored as another data set, with bin centres as x
 * and counts or densities as y. hist_let reads the line and collects the values, hist_count bins
 * them, and each result is also recorded in the graph state. hist_settle_range uses those records
 * to correct the graph's data range, so it has to run after the LET lines and before the axes take
 * their limits from that range.
 */
#include "kzat/graph/hist.h"

#include <algorithm>
#include <cmath>

#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/graph/dataset.h"
#include "kzat/graph/gstate.h"

namespace {

constexpr int max_bins = 100000; // bins of one histogram at most

// numpy's percentile: linear between the two ranks around q (0..1) of sorted v.
double percentile(const std::vector<double> &v, double q) {
  // v must not be empty, or size() - 1 wraps round. For 1, 2, 3, 4 and q = 0.75 the rank is 2.25,
  // giving 3 + 0.25 * (4 - 3) = 3.25.
  double at = q * static_cast<double>(v.size() - 1);
  size_t lo = static_cast<size_t>(std::floor(at));
  size_t hi = std::min(lo + 1, v.size() - 1);
  double t = at - static_cast<double>(lo);
  return v[lo] + (v[hi] - v[lo]) * t;
}

} // namespace

// The Freedman-Diaconis width, twice the interquartile range over the cube root of the count. The
// values 1 to 8 have quartiles 2.75 and 6.25, so the width is about 2 * 3.5 / 2 = 3.5. The vector
// is taken by value because it is sorted here.
double hist_fd_width(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  double iqr = percentile(v, 0.75) - percentile(v, 0.25);
  return 2 * iqr * std::pow(static_cast<double>(v.size()), -1.0 / 3);
}

hist_bins hist_count(std::vector<double> values, int k, double a, double b) {
  hist_bins h;
  // Equal ends, such as the 0 and 0 hist_let passes when no range was given, mean the values' own
  // range. If all values are 5 it becomes 4.5..5.5, so the bins never have zero width; no values
  // give 0..1.
  if (!(a < b)) {
    a = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    b = values.empty() ? 1 : *std::max_element(values.begin(), values.end());
    if (a == b) {
      a -= 0.5;
      b += 0.5;
    }
  }
  std::vector<double> in;
  in.reserve(values.size());
  for (double x : values) {
    if (x >= a && x <= b) in.push_back(x);
    else h.outside++;
  }
  // The rule sees only the values inside the range. A width of 0, from coinciding quartiles or no
  // values, gives one bin; otherwise a range 0..8 with width 3.5 gives ceil(2.29) = 3. The clamp
  // comes before the cast so a huge quotient still fits an int.
  if (k <= 0) {
    double w = hist_fd_width(in);
    double n = w > 0 ? std::ceil((b - a) / w) : 1;
    k = static_cast<int>(std::clamp(n, 1.0, static_cast<double>(max_bins)));
  }
  k = std::min(k, max_bins);
  double step = (b - a) / k;
  h.edges.resize(static_cast<size_t>(k) + 1);
  for (int i = 0; i < k; i++) h.edges[static_cast<size_t>(i)] = i * step + a;
  // Set to b itself, as k * step + a may round to a slightly different number.
  h.edges[static_cast<size_t>(k)] = b;
  h.counts.assign(static_cast<size_t>(k), 0);
  // The bin as numpy finds it: by the fraction along the range, then put
  // right by the edges themselves where rounding moved it.
  for (double x : in) {
    long i = static_cast<long>((x - a) / (b - a) * k);
    // Only x equal to b lands on k, and it belongs to the last bin: over 0..10 in 5 bins, 4 goes
    // to bin 2 and 10 to bin 4.
    if (i == k) i--;
    // Cannot go below bin 0, whose lower edge is a, and smaller values were left out earlier.
    if (x < h.edges[static_cast<size_t>(i)]) i--;
    if (i != k - 1 && x >= h.edges[static_cast<size_t>(i) + 1]) i++;
    h.counts[static_cast<size_t>(i)]++;
  }
  return h;
}

// True means the line was a HIST line, even one refused with a message; false leaves it for the
// caller to handle as another kind of LET.
bool hist_let(const std::string &line, const std::vector<std::string> &toks, int n) {
  const std::string &expr = graph_tok(toks, 4);
  if (expr.rfind("HIST(", 0) != 0) return false;
  int m = expr.size() > 6 && expr[5] == 'D' ? graph_whole_number(expr.c_str() + 6) : 0;
  if (expr.back() != ')' || m < 1 || m > graph_max_sets) {
    msg_printf("Expecting HIST(Dm) found {%s} \n", expr.c_str());
    return true;
  }
  int k = 0;
  double a = 0, b = 0;
  bool density = false;
  int nt = static_cast<int>(toks.size()) - 1;
  for (int t = 5; t <= nt; t++) {
    const std::string &w = toks[t];
    if (w == "BINS") {
      double v = graph_value(toks, t);
      k = std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, 1e9)) : 0;
      if (k < 1) {
        msg_printf("BINS wants a number of bins from 1, got {%s}; the rule chooses \n", graph_tok(toks, t).c_str());
        k = 0;
      }
    } else if (w == "FROM") {
      a = graph_value(toks, t);
      if (graph_tok(toks, t + 1) != "TO") {
        msg_printf("Found token {%s} Wanted {%s} \n", graph_tok(toks, t + 1).c_str(), "TO");
        return true;
      }
      t++;
      b = graph_value(toks, t);
      if (!(a < b) || !std::isfinite(a) || !std::isfinite(b)) {
        msg_printf("HIST FROM %g TO %g is no range, the values' own range used \n", a, b);
        // Equal ends make hist_count fall back to the values' own range.
        a = b = 0;
      }
    } else if (w == "DENSITY") density = true;
    else msg_printf("Unrecognized HIST option {%s} \n", w.c_str());
  }
  const dataset_rec *src = dataset_get(m);
  if (!src || !src->has_xy) {
    msg_printf("No data in data set d%d used by LET {%s}\n", m, line.c_str());
    return true;
  }
  std::vector<double> values;
  for (size_t i = 0; i < src->x.size(); i++)
    if (!src->miss[i] && std::isfinite(src->y[i])) values.push_back(src->y[i]);
  // Counting works on a copy and src is not read after it, so a set can be replaced by its own
  // histogram, as in LET D1 = HIST(D1).
  hist_bins h = hist_count(std::move(values), k, a, b);
  if (h.outside > 0)
    msg_printf("Values of d%d outside %g to %g left out of the histogram: %ld \n", m, h.edges.front(),
               h.edges.back(), h.outside);
  dataset_rec *d = dataset_use(n);
  if (!d) return true;
  if (d->has_xy) msg_printf("Over Writing DATASET %d \n", n);
  double total = 0;
  for (double c : h.counts) total += c;
  size_t bins = h.counts.size();
  std::vector<double> x(bins), y(bins);
  for (size_t i = 0; i < bins; i++) {
    double w = h.edges[i + 1] - h.edges[i];
    x[i] = (h.edges[i] + h.edges[i + 1]) / 2;
    // A density times its bin width sums to 1 over the bins: 3 of 4 counted values in a bin 0.5
    // wide give 3 / (4 * 0.5) = 1.5. Values outside the range are not part of the total.
    y[i] = density ? (total > 0 ? h.counts[i] / (total * w) : 0) : h.counts[i];
    if ((zat_debug & debug_graph) != 0) msg_printf("(xym    %f %f %d \n", x[i], y[i], 0);
  }
  graph_get().hists.push_back({n, m, h.edges.front(), h.edges.back()});
  dataset_set_points(d, std::move(x), std::move(y), std::vector<int16_t>(bins, 0));
  return true;
}

namespace {

// Whether data set s shows in the graph: drawn itself, or named by a BAR,
// a FILL, an error bar or a marker's data.
bool shown(const graph_state &g, int s) {
  const dataset_rec *d = g.ds[s].get();
  if (!d) return false;
  if (d->line || !d->lstyle.empty() || d->marker || d->steps || !d->bigfile.empty()) return true;
  for (const bar_rec &b : g.bars)
    for (int j = 0; j < b.ngrp; j++)
      if (b.dn[j] == s || b.from[j] == s) return true;
  for (const fill_rec &f : g.fills)
    if (f.da == s || f.db == s) return true;
  std::string named = "D" + std::to_string(s);
  // A set counts as shown when another refers to it, whether or not that other set is itself
  // drawn.
  for (int j = 1; j <= g.ndata; j++) {
    const dataset_rec *o = g.ds[j].get();
    if (!o) continue;
    if (o->mdata == s) return true;
    for (const std::string *e : {&o->err_up, &o->err_down, &o->herr_left, &o->herr_right})
      if (*e == named) return true;
  }
  return false;
}

} // namespace

// Raw values that were only counted should not stretch the axes: a thousand values with x from 1
// to 1000, binned over -3..3, would push the x axis out to 1000.
void hist_settle_range() {
  graph_state &g = graph_get();
  if (g.hists.empty()) return;
  std::vector<bool> hidden(graph_max_sets + 1, false);
  bool any = false;
  for (const hist_rec &h : g.hists)
    if (!shown(g, h.src)) hidden[static_cast<size_t>(h.src)] = any = true;
  if (any) {
    // The range only grows as points are added, so removing a set's share means starting again
    // from the inverted limits and re-adding every set that is not hidden.
    g.dxmin = g.dymin = 1e30;
    g.dxmax = g.dymax = -1e30;
    for (int j = 1; j <= g.ndata; j++) {
      const dataset_rec *d = g.ds[j].get();
      if (!d || hidden[static_cast<size_t>(j)]) continue;
      for (size_t k = 0; k < d->x.size(); k++)
        if (!d->miss[k]) data_range(d->x[k], d->y[k]);
    }
  }
  for (const hist_rec &h : g.hists) {
    const dataset_rec *d = g.ds[h.dn].get();
    // Recounted above unless every set kept its part of the range.
    if (!any && d)
      for (size_t k = 0; k < d->x.size(); k++) data_range(d->x[k], d->y[k]);
    // Bin centres stop half a bin short of the ends: five bins over 0..10 have centres 1 to 9.
    // Adding the outer edges at y = 0 brings whole bars and their base into the range.
    data_range(h.x0, 0);
    data_range(h.x1, 0);
  }
}
