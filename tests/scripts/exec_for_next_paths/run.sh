# The same script drawn plainly and traced: the pictures must be the same.
echo n | "$ZAT_BIN/kzat" -o plain.hp case.zat
echo n | "$ZAT_BIN/kzat" --trace -o traced.hp case.zat > /dev/null
cmp plain.hp traced.hp && echo "traced run draws the same"
rm traced.hp
