#!/bin/sh
# Sets up a Debian 12 machine for the suite, builds it, then either runs kzat
# on the shipped example ("run") or runs every test, once in a plain build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes
# each fuzz target for a short time ("test"; FUZZ_SECONDS per target, 30 by
# default).
# Safe to run again: every step is idempotent.
set -eu
mode=${1:-run}
cd "$(dirname "$0")/.."

packages="g++ cmake make python3 libgtest-dev libgmock-dev libbenchmark-dev libfreetype-dev \
pkg-config hp2xx hershey-fonts-data fonts-urw-base35 fonts-lmodern gnuplot-nox libceres-dev time \
libcairo2-dev libpng-dev zlib1g-dev libspectre-dev libgs-dev libpoppler-glib-dev poppler-utils librsvg2-bin ghostscript chromium \
groff-base man-db dpkg-dev file vim clang libclang-rt-14-dev llvm python3-contourpy python3-numpy python3-matplotlib \
libcpp-httplib-dev python3-websocket python3-scipy firefox-esr"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

case "$mode" in
run)
  (cd examples && ../build/bin/kzat hello.zat && ../build/bin/kzat graph.zat &&
    ../build/bin/kzat -o hello.pdf hello.zat && ../build/bin/kzat -o graph.svg graph.zat &&
    ../build/bin/kzat -o graph.png graph.zat)
  echo "The pictures are in examples/hello.hp and examples/graph.hp (plotter files),"
  echo "examples/hello.pdf, examples/graph.svg and examples/graph.png"
  ;;
test)
  ctest --test-dir build --output-on-failure -j "$jobs"
  cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DZAT_SANITIZE=ON -DZAT_BENCH=OFF
  cmake --build build-san -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-san --output-on-failure -j "$jobs"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAT_FUZZ=ON \
    -DZAT_TESTS=OFF -DZAT_BENCH=OFF
  cmake --build build-fuzz -j "$jobs"
  tests/fuzz/run.sh build-fuzz "${FUZZ_SECONDS:-30}"
  ;;
*)
  echo "usage: $0 run|test" >&2
  exit 2
  ;;
esac
