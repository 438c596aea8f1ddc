# A signal during the run: a fault keeps the old picture, the others end the
# run with the picture closed whole; never a temporary file left beside it.
for sig in SEGV INT HUP TERM; do
  echo "an old picture" > fig.pdf
  "$ZAT_BIN/kzat" -o fig.pdf long.zat > out.txt 2>&1 &
  p=$!
  sleep 1
  kill -$sig $p
  wait $p
  echo "$sig: exit status $?, picture $(head -c 4 fig.pdf), $(ls fig.pdf.* 2>/dev/null | wc -l) temporary files"
done
rm out.txt
