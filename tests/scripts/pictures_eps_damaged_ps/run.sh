# each run says its exit status
for f in ps eps; do "$ZAT_BIN/kzat" -o fig.$f case.zat; echo "exit status $?"; done
