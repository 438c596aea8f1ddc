# A big file's lines are lines of the run: a first Ctrl-C stops after the one
# being run, not after the whole file. big.zat runs itself nine deep, a
# million lines each, and ends in a line that reports itself.
{
  echo 'bigfile "big.zat"'
  yes 'rmove 0 0' | head -n 1000000
  echo 'lastline'
} > big.zat
"$ZAT_BIN/kzat" case.zat > out.txt &
pid=$!
sleep 0.3 # it starts in milliseconds; the nine files take seconds
kill -INT $pid
wait $pid
echo "exit status $?"
cat out.txt
echo "--- picture"
cat case.hp
rm out.txt big.zat case.hp
