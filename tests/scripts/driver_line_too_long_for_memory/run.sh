# The second line of the script is longer than the memory kzat may use, so
# the loader cannot hold it: a fatal memory error, not a script cut short.
# The script comes through a pipe, so the long line takes no disk. A
# sanitizer build cannot run under a virtual memory limit; its allocator
# is told to refuse large blocks instead (and its warning that it did is
# the only word on standard error that is expected).
mkfifo long.zat
(printf 'size 10 10\n'; head -c 300000000 /dev/zero | tr '\0' x; printf '\namove 1 1\nrline 1 0\n') > long.zat 2>/dev/null &
if grep -q __asan_init "$ZAT_BIN/kzat"; then
  ASAN_OPTIONS="$ASAN_OPTIONS:allocator_may_return_null=1:max_allocation_size_mb=64" \
    "$ZAT_BIN/kzat" long.zat > out.txt 2> err.txt
else
  (ulimit -v 150000 && exec "$ZAT_BIN/kzat" long.zat) > out.txt
fi
echo "exit status $?"
wait
if [ -f err.txt ]; then
  grep -v 'AddressSanitizer failed to allocate' err.txt >&2
  rm err.txt
fi
sed 's/size [0-9]*)/size N)/' out.txt
rm out.txt long.zat
