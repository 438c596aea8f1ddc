# through a pipe, not a file; the plotter files hold the line
cat lines.txt | "$ZAT_BIN/kzat" big.zat; echo "exit status $?"
cat lines.txt | "$ZAT_BIN/kzat" inc.zat; echo "exit status $?"
