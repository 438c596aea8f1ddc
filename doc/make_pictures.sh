#!/bin/sh
# Draws the pictures of the README with kzat's own PNG device.
# usage: doc/make_pictures.sh [build folder]   (default: build)
set -e
cd "$(dirname "$0")"
kzat=../${1:-build}/bin/kzat
for s in fonts accents sample markers; do
  "$kzat" --dpi=100 -o $s.png $s.zat > /dev/null
done
# The example graph, drawn in its own folder (where its data file is); examples/
# sits beside doc/, so the same relative path reaches kzat.
(cd ../examples && "$kzat" --dpi=100 --out=../doc/graph.png graph.zat > /dev/null)
