# The marks are no text: the script draws what the same lines without them draw.
"$ZAT_BIN/kzat" case.zat
"$ZAT_BIN/kzat" plain.zat > /dev/null
cmp case.hp plain.hp && echo "drawn as without the marks"
rm plain.hp
