"$ZAT_BIN/kzat" opaque.zat > /dev/null || exit 1
"$ZAT_BIN/kzat" translucent.zat > /dev/null || exit 1
cmp opaque.hp translucent.hp
