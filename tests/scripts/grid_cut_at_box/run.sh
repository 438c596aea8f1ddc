set -e
for f in hp png pdf svg eps; do "$ZAT_BIN/kzat" -o case.$f case.zat > /dev/null; done
python3 inside.py case.hp 1200 1200 6800 6800
