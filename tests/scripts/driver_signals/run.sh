# kzat is drawing (its picture is open) and busy in one long line when the
# signals come. A hang-up and a quit close the picture as a termination
# request does; the first Ctrl-C waits for the line to finish, a second one
# stops it too: each closes the picture after the line, with what was drawn before the signal.
for sig in HUP QUIT INT; do
  rm -f case.hp
  "$ZAT_BIN/kzat" case.zat > out.txt &
  pid=$!
  sleep 0.5 # it starts in milliseconds, and the loop takes many seconds
  kill -$sig $pid
  if [ $sig = INT ]; then
    sleep 0.3
    kill -INT $pid
  fi
  wait $pid
  echo "SIG$sig: exit status $?"
  cat out.txt
  echo "--- picture"
  cat case.hp
done
rm out.txt case.hp
