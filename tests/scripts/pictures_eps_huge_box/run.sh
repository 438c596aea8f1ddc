for f in ps eps pdf; do "$ZAT_BIN/kzat" -o fig.$f case.zat; echo "exit status $?"; done
