#!/bin/sh
# Draws the pictures of the README with kzat and renders them with hp2xx.
# usage: doc/make_pictures.sh [build folder]   (default: build)
set -e
cd "$(dirname "$0")"
kzat=../${1:-build}/bin/kzat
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
