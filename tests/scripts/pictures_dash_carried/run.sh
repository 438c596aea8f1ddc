for f in pdf svg png ps; do "$ZAT_BIN/kzat" --dpi=300 -o fig.$f case.zat > /dev/null || exit 1; done
