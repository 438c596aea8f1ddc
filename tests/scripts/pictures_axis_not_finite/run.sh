for f in pdf png; do "$ZAT_BIN/kzat" --thin -o fig.$f case.zat; echo "exit status $?"; done
