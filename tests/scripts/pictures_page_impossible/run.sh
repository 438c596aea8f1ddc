# each run says its exit status; no picture of the huge page is left
for f in pdf svg eps ps; do "$ZAT_BIN/kzat" -o huge.$f huge.zat; echo "exit status $?"; done
for f in hp svg eps ps png; do "$ZAT_BIN/kzat" -o negative.$f negative.zat; echo "exit status $?"; done
ls huge.* | grep -v zat || echo "no picture of the huge page"
