# A big file's lines are lines of the run: a first Ctrl-C stops after the one
# being run, not after the whole file. big.zat is a million lines, then runs
# itself (nine deep at most), then has a line that reports itself; the Ctrl-C
# comes once kzat has the file open, seconds before the last level would end.
{
  yes 'x = 1' | head -n 1000000
  echo 'bigfile "big.zat"'
  echo 'lastline'
} > big.zat
"$ZAT_BIN/kzat" case.zat > out.txt &
pid=$!
tries=0
until ls -l /proc/$pid/fd 2>/dev/null | grep -q 'big\.zat$'; do
  tries=$((tries + 1))
  [ $tries -gt 3000 ] && break # 30 s: something is wrong, and the output will say so
  sleep 0.01
done
kill -INT $pid
wait $pid
echo "exit status $?"
cat out.txt
echo "--- picture"
cat case.hp
rm out.txt big.zat case.hp
