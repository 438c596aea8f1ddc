for f in pdf svg png eps; do "$ZAT_BIN/kzat" -o fig.$f case.zat > /dev/null || exit 1; done
