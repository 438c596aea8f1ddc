set -e
for f in hp png pdf svg eps; do "$ZAT_BIN/kzat" -o case.$f case.zat > /dev/null; done
for f in hp png; do "$ZAT_BIN/kzat" -o logcut.$f logcut.zat > /dev/null; done
python3 inside.py case.hp 1200 1200 6800 6800
python3 inside.py logcut.hp 1200 1200 6800 6800
