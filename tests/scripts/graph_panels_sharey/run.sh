"$ZAT_BIN/kzat" case.zat
"$ZAT_BIN/kzat" -o case.png case.zat > /dev/null
