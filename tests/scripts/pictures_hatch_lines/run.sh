for f in pdf svg png eps; do "$ZAT_BIN/kzat" --dpi=200 -o fig.$f case.zat > /dev/null || exit 1; done
