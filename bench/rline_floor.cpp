// The floor for kzat's RLINE loop: a plain C++ stdio program that writes the
// very bytes kzat writes for
//     size 10 10 / amove 1 1 / for i = 1 to N / rline 0.000008 0.000005 / next i
// (the plotter's open string, its pen and pen-up/pen-down words, the points in
// plotter units, a line break after every 70 characters, the close string).
// kzat_speed.py checks that the two files are equal before it times them.
//
// usage: rline_floor N OUTPUT
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  long n = std::atol(argv[1]);
  std::FILE *f = std::fopen(argv[2], "w");
  if (!f) return 1;
  const double dx = std::strtod("0.000008", nullptr), dy = std::strtod("0.000005", nullptr);
  std::string buf = "; SP1 ; PA ";
  auto point = [&](double x, double y) {
    char t[48];
    char *e = std::to_chars(t, t + 20, static_cast<long>(x * 400)).ptr;
    *e++ = ' ';
    e = std::to_chars(e, e + 20, static_cast<long>(y * 400)).ptr;
    *e++ = ' ';
    buf.append(t, static_cast<size_t>(e - t));
  };
  auto write = [&] {
    std::fputs(buf.c_str(), f);
    std::fputs(";\n PA ", f);
    buf.clear();
  };
  std::fputs("\033.(\033.I;;17:\033.N;19:IN;IP ;PU;VS10;SP1;PA;PU;\n;\n PA ", f);
  double x = 1, y = 1;
  buf += "; PU ; PA ";
  point(x, y);
  buf += "; PD ; PA ";
  for (long i = 0; i < n; i++) {
    x += dx;
    y += dy;
    point(x, y);
    if (buf.size() > 70) write();
  }
  write();
  std::fputs(";\n PA ;\n SP0;IN;AF;\033.) \n", f);
  return std::fclose(f) == 0 ? 0 : 1;
}
