set -e
"$ZAT_BIN/kzat" csv.zat
"$ZAT_BIN/kzat" dat.zat > /dev/null
cmp csv.hp dat.hp && echo "the same picture"
