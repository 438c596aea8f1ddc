#include "kzat/text/layout.h"

#include <algorithm>
#include <cstdio>

#include "kzat/base/debug.h"
#include "kzat/base/msg.h"
#include "kzat/graphics/graphics.h"
#include "kzat/text/font.h"
#include "kzat/text/tex.h"

namespace {


bool debugging() { return (zat_debug & debug_text) != 0; }

double fl(const std::vector<int32_t> &pc, size_t i) { return i < pc.size() ? tex_float(pc[i]) : 0.0; }
void put(std::vector<int32_t> &pc, size_t i, double v) {
  if (i < pc.size()) pc[i] = tex_word(v);
}

void print_dump(const std::vector<int32_t> &pc) {
  std::string d = text_pcode_dump(pc);
  size_t a = 0;
  while (a < d.size()) {
    size_t b = d.find('\n', a);
    if (b == std::string::npos) b = d.size();
    msg_printf("%s\n", d.substr(a, b - a).c_str());
    a = b + 1;
  }
}

// The running state of one layout walk.
struct Walk {
  std::vector<int32_t> &pc; // the pcode being rewritten
  double W;                 // the width lines must fit
  size_t start = 0;         // first word of the current line
  size_t c = 0;             // break candidate (a glue), 0 for none
  double candW = 0, candS = 0, candK = 0, candY = 0; // running values at the candidate
  double w = 0;             // running width of the line
  double wLast = 0;         // width after the last item that is not glue
  double S = 0, K = 0;      // running stretch and shrink
  double y = 0;             // vertical offset inside the line
  double maxH = 0, minD = 0; // highest top, lowest bottom in the whole text
  double prevMinD = 0;      // minD at the last break
  double s = 0, g = 0;      // spacing and gap of the last break
  long pending = -1;        // the dy word of the last break, -1 for none
  double h = 1.0;           // current height factor
  bool fresh = false;       // a line has just begun

  // Writes the dy of the last break: one spacing down, further when the new
  // line's highest point would come within the gap of the previous lowest.
  void fill_pending() {
    if (pending < 0) return;
    double a = candY - s;
    if (a + maxH + g > prevMinD) a = prevMinD - maxH - g;
    put(pc, static_cast<size_t>(pending), a);
    candY = a;
  }

  // What every break resets; the next line starts at next.
  void after_break(size_t dy_slot, size_t next, bool had_pending) {
    if (!had_pending) candY = y;
    pending = static_cast<long>(dy_slot);
    S = K = candS = candK = 0;
    prevMinD = minD;
    y = 0;
    w = 0;
    wLast = 0; // the first glue of the new line must not see the old line's width
    start = next;
    fresh = true;
  }

  void wrap_break() {
    if (debugging()) msg_printf("total stretch %f, shrink %f \n", candS, candK);
    double L = text_set_glue(pc, start, c - 1, candW, W, candS, candK);
    pc[c] = tex_move;
    put(pc, c + 1, -L);
    if (c + 3 < pc.size()) pc[c + 3] = tex_nothing;
    bool had = pending >= 0;
    fill_pending();
    s = text_cur_hei() * text_spacing().lineskip;
    g = 0.1 * s + text_spacing().linegap;
    after_break(c + 2, c + 4, had);
  }

  void forced_break(size_t p) {
    bool para = pc[p] == tex_para;
    pc[p] = 0;
    if (c <= start || c > p || wLast == w) {
      c = p;
      candW = w;
      candS = S;
      candK = K;
      candY = y;
    }
    double L = text_set_glue(pc, start, c - 1, candW, W, candS, candK);
    // Only the line's last glue goes. Anything after it up to the break has
    // no width (a character, move or further glue would have made it the
    // candidate or p itself), but a rule or a height change there, as a
    // group's end after a trailing space, must still be drawn.
    for (size_t k = c; k < std::min(c + 4, p); k++) pc[k] = tex_nothing;
    pc[p] = tex_move;
    put(pc, p + 1, -L);
    bool had = pending >= 0;
    fill_pending();
    if (para) {
      s = text_cur_hei() * text_spacing().parskip;
      g = 0.1 * s;
    } else {
      s = text_cur_hei() * text_spacing().lineskip;
      g = 0.1 * s + text_spacing().linegap;
    }
    after_break(p + 2, p + 3, had);
  }

  void run() {
    size_t n = pc.size();
    TexWalk walk(pc);
    for (TexItem it; walk.next(it);) {
      size_t i = it.at;
      if (it.kind == TexWord::zero) continue;
      if (it.kind == TexWord::dud) {
        msg_printf("dud pcode in wrap pcode %d   i=%zu \n", it.op, i);
        continue;
      }
      if (it.kind == TexWord::cut) break;
      switch (it.op) {
      case tex_char: {
        fresh = false;
        int font = pc[i + 1] / 256, code = pc[i + 1] % 256;
        double x1, y1, x2, y2;
        font_char_box(font, code, x1, y1, x2, y2);
        minD = std::min(minD, y1 * h + y);
        maxH = std::max(maxH, y2 * h + y);
        w += fl(pc, i + 2);
        wLast = w;
        if (w > W && c > start) {
          wrap_break();
          walk.seek(start);
        }
        break;
      }
      case tex_glue:
        c = i;
        // The width up to here, an earlier glue included: a line's set glue
        // and the move back to the margin must agree. It is the width after
        // the last visible item unless a glue came after that item.
        candW = w;
        candY = y;
        candS = S;
        candK = K;
        if (!fresh) {
          w += fl(pc, i + 1);
          S += fl(pc, i + 2);
          K += fl(pc, i + 3);
        } else {
          pc[i] = tex_setglue;
          put(pc, i + 1, 0.0);
        }
        break;
      case tex_setglue:
        w += fl(pc, i + 1);
        wLast = w;
        fresh = false;
        break;
      case tex_move:
        fresh = false;
        w += fl(pc, i + 1);
        y += fl(pc, i + 2);
        wLast = w;
        break;
      case tex_newline:
      case tex_para:
        forced_break(i);
        walk.seek(start);
        break;
      case tex_rule: case tex_mathrule: fresh = false; break;
      case tex_colour: g_set_color(static_cast<colortyp>(pc[i + 1])); break;
      case tex_height:
        h = fl(pc, i + 1);
        g_set_hei(h);
        break;
      case tex_font: font_load(pc[i + 1]); break;
      default: break; // nothing
      }
    }
    // A last line without a break point of its own ends where the pcode
    // ends, as a forced break ends such a line: the candidate of an earlier
    // line would place it a second spacing down.
    if (c <= start) {
      c = n;
      candW = w;
      candS = S;
      candK = K;
      candY = y;
    }
    text_set_glue(pc, start, c - 1, candW, W, candS, candK);
    fill_pending();
  }
};

} // namespace

double text_set_glue(std::vector<int32_t> &pc, size_t a, size_t b, double N, double W, double S, double K) {
  if (debugging()) {
    msg_printf("Call SET_GLUE  from %zu, to %zu \n", a, b);
    msg_printf("===set glue \n");
    msg_printf("set glue ilen=%zu actual=%f, width=%f, stretch=%f shrink=%f \n", b + 1 - a, N, W, S, K);
  }
  double r = 0, q = 0;
  if (N < W) {
    r = S > 1e-7 ? (W - N) / S : 0;
    if (r > 1) r = 0; // a line that would need more than its full stretch stays natural
  } else {
    q = K > 0 ? (N - W) / K : 0;
    if (q > 1) q = 0;
  }
  double L = N + S * r - K * q;
  if (b != static_cast<size_t>(-1)) {
    TexWalk walk(pc, a, b + 1);
    for (TexItem it; walk.next(it) && it.kind != TexWord::cut;) {
      if (it.kind == TexWord::dud) msg_printf("dud (in set glue) pcode in text pcode %d i=%zu\n", it.op, it.at);
      if (it.kind != TexWord::item || it.op != tex_glue) continue;
      size_t i = it.at;
      double set = fl(pc, i + 1) + fl(pc, i + 2) * r - fl(pc, i + 3) * q;
      if (debugging()) msg_printf("SETTing glue to  %f  %f  actual %f, setto %f\n", r, q, fl(pc, i + 1), set);
      pc[i] = tex_setglue;
      put(pc, i + 1, set);
    }
  }
  if (debugging()) {
    msg_printf("=== Result after setting \n");
    msg_printf("===+++++ END OF SET GLUE  =============== \n");
    msg_printf("Exiting call to SET_GLUE  from %zu, to %zu \n", a, b);
  }
  return L;
}

void text_layout(std::vector<int32_t> &pcode, double width) {
  if (debugging()) {
    msg_printf("==wrap pcode, ilen = %zu \n", pcode.size());
    print_dump(pcode);
  }
  Walk walk{pcode, width};
  walk.run();
  if (debugging()) {
    msg_printf("wrap pcode ilen=%zu \n", pcode.size());
    print_dump(pcode);
  }
}

std::string text_pcode_dump(const std::vector<int32_t> &pc) {
  std::string out;
  char buf[96];
  for (int32_t w : pc) {
    std::snprintf(buf, sizeof buf, "%lx ", static_cast<unsigned long>(static_cast<uint32_t>(w)));
    out += buf;
  }
  out += "\n# ";
  TexWalk walk(pc);
  for (TexItem it; walk.next(it);) {
    size_t i = it.at;
    if (it.kind != TexWord::item) {
      std::snprintf(buf, sizeof buf, "(err=%4x pos=%zu)\n ", static_cast<unsigned>(it.op), i);
      out += buf;
      continue;
    }
    switch (it.op) {
    case tex_char:
      std::snprintf(buf, sizeof buf, "%c[%3.3g]", static_cast<char>(pc[i + 1] & 0xff), fl(pc, i + 2));
      break;
    case tex_glue:
      std::snprintf(buf, sizeof buf, "[sp %3.3f %3.3f %3.3f] \n# ", fl(pc, i + 1), fl(pc, i + 2), fl(pc, i + 3));
      break;
    case tex_setglue:
      std::snprintf(buf, sizeof buf, "(3 %3.3f %3.3f %3.3f) \n# ", fl(pc, i + 1), fl(pc, i + 2), fl(pc, i + 3));
      break;
    case tex_move: std::snprintf(buf, sizeof buf, "(4 %3.3f %3.3f) \n# ", fl(pc, i + 1), fl(pc, i + 2)); break;
    case tex_newline: std::snprintf(buf, sizeof buf, "5 \n# "); break;
    case tex_rule: std::snprintf(buf, sizeof buf, "(rule %3.3f %3.3f) \n# ", fl(pc, i + 1), fl(pc, i + 2)); break;
    case tex_mathrule: std::snprintf(buf, sizeof buf, "(mrule %3.3f %3.3f) \n# ", fl(pc, i + 1), fl(pc, i + 2)); break;
    case tex_colour: std::snprintf(buf, sizeof buf, "(color %x) \n# ", static_cast<unsigned>(pc[i + 1])); break;
    case tex_height: std::snprintf(buf, sizeof buf, "(p_hei %3.3f) \n# ", fl(pc, i + 1)); break;
    case tex_font: std::snprintf(buf, sizeof buf, "(font %d) \n", pc[i + 1]); break;
    case tex_para: std::snprintf(buf, sizeof buf, "\n10(paragraph)\n# "); break;
    default: std::snprintf(buf, sizeof buf, "NOP "); break;
    }
    out += buf;
  }
  out += "\n";
  return out;
}

TexBox text_pcode_box(const std::vector<int32_t> &pc) {
  TexBox b;
  double h = 1;
  TexWalk walk(pc);
  for (TexItem it; walk.next(it);) {
    if (it.kind != TexWord::item) continue;
    size_t i = it.at;
    switch (it.op) {
    case tex_char: {
      int font = pc[i + 1] / 256, code = pc[i + 1] % 256;
      double x1, y1, x2, y2;
      font_char_box(font, code, x1, y1, x2, y2);
      b.h = std::max(b.h, b.y + y2 * h);
      b.d = std::max(b.d, -(b.y + y1 * h));
      b.w += fl(pc, i + 2);
      b.last_font = font;
      break;
    }
    case tex_glue: case tex_setglue: b.w += fl(pc, i + 1); break;
    case tex_move: b.w += fl(pc, i + 1), b.y += fl(pc, i + 2); break;
    case tex_rule:
    case tex_mathrule:
      b.h = std::max(b.h, b.y + fl(pc, i + 2));
      b.d = std::max(b.d, -b.y);
      break;
    case tex_height: h = fl(pc, i + 1); break;
    default: break;
    }
  }
  return b;
}
