# The grid file leads to /dev/full, as on a full disk: surfgen stops at the
# first line it cannot write, says so, and leaves no part of a grid behind.
ln -s /dev/full full.z
"$ZAT_BIN/surfgen" < answers
echo "exit status $?"
ls
