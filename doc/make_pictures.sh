#!/bin/sh
# Draws the pictures of the README and of the gallery (doc/gallery.md) with
# kzat and renders them with hp2xx.
# usage: doc/make_pictures.sh [build folder]   (default: build)
set -e
cd "$(dirname "$0")"
kzat=$(pwd)/../${1:-build}/bin/kzat

# render SCRIPT PNG: runs SCRIPT in its own folder (where its data files are)
# and leaves its picture in PNG (a path from doc/).
render() {
  png=$(pwd)/$2
  (cd "$(dirname "$1")" && "$kzat" -o "$png.hp" "$(basename "$1")" > /dev/null < /dev/null)
  hp2xx -q -m png -d 100 -w 150 -f "$png" "$png.hp" && rm -f "$png.hp"
}

mkdir -p gallery
for s in ../examples/gallery/*.zat; do
  render "$s" gallery/"$(basename "$s" .zat)".png
done
for s in fonts accents sample; do
  "$kzat" $s.zat > /dev/null
  hp2xx -q -m png -d 100 -w 200 -f $s.png $s.hp
  rm -f $s.hp
done
# The markers on their red centring crosses (pen 2 in red).
"$kzat" markers.zat > /dev/null
hp2xx -q -m png -d 100 -w 200 -c 12 -f markers.png markers.hp
rm -f markers.hp
# The example graph, drawn in its own folder (where its data file is); examples/
# sits beside doc/, so the same relative path reaches kzat.
(cd ../examples && "$kzat" --out=../doc/graph.hp graph.zat > /dev/null)
hp2xx -q -m png -d 100 -w 150 -f graph.png graph.hp
rm -f graph.hp
