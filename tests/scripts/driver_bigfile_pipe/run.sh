# Through a pipe, not a file: the lines must run (they were read up to find
# their encoding and lost).
cat lines.txt | "$ZAT_BIN/kzat" case.zat
