set -e
"$ZAT_BIN/kzat" case.zat > /dev/null
"$ZAT_BIN/kzat" -o case.png case.zat > /dev/null
