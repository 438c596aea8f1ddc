for f in pdf svg png; do "$ZAT_BIN/kzat" --dpi=600 -o fig.$f case.zat > /dev/null || exit 1; done
