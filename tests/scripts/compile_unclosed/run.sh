# Each mistake in a script of its own: its messages, at their lines, and the
# exit status when the run goes on (n at the question): 1, the picture written.
for f in if for sub graph stray; do
  echo "## $f.zat"
  echo n | "$ZAT_BIN/kzat" $f.zat
  echo "status $? $(test -s $f.hp && echo picture)"
done
rm -f *.hp
