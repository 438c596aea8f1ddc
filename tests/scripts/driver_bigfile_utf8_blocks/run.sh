# A big file's encoding is found by reading it in 64 KiB blocks: a character
# the first block cuts in two (é at bytes 65535 and 65536) is still UTF-8, and
# the text is drawn as such; a Latin-1 byte after the cut makes it Latin-1.
{ printf '!'; head -c 65534 /dev/zero | tr '\0' x; printf '\303\251\ntext \303\251 \303\274\n'; } > big.zat
"$ZAT_BIN/kzat" -o utf8.hp case.zat > /dev/null
printf '! caf\351\n' >> big.zat
"$ZAT_BIN/kzat" -o latin1.hp case.zat > /dev/null
cmp -s utf8.hp latin1.hp || echo "the two encodings draw differently"
rm big.zat latin1.hp
