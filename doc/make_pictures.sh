#!/bin/sh
# Draws the pictures of the README and of the gallery (doc/gallery.md) with
# kzat's own PNG device.
# usage: doc/make_pictures.sh [build folder]   (default: build)
set -e
cd "$(dirname "$0")"
kzat=$(pwd)/../${1:-build}/bin/kzat

# render SCRIPT PNG: runs SCRIPT in its own folder (where its data files are)
# and leaves its picture in PNG (a path from doc/).
render() {
  png=$(pwd)/$2
  (cd "$(dirname "$1")" && "$kzat" --dpi=100 -o "$png" "$(basename "$1")" > /dev/null < /dev/null)
}

mkdir -p gallery
for s in ../examples/gallery/*.zat; do
  render "$s" gallery/"$(basename "$s" .zat)".png
done
for s in fonts accents sample markers math colours; do
  "$kzat" --dpi=100 -o $s.png $s.zat > /dev/null
done
# The example graph, drawn in its own folder (where its data file is); examples/
# sits beside doc/, so the same relative path reaches kzat.
(cd ../examples && "$kzat" --dpi=100 --out=../doc/graph.png graph.zat > /dev/null)
