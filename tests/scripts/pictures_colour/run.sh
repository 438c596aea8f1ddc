for f in pdf svg png; do "$ZAT_BIN/kzat" -o fig.$f case.zat > /dev/null || exit 1; done
"$ZAT_BIN/kzat" --transparent -o clear.png case.zat > /dev/null
