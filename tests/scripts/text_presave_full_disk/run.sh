# kzat keeps inittex.ini in exe/ beside itself: a copy of it gets a folder of
# its own. The file the definitions are first written to leads to /dev/full,
# as on a full disk; the old inittex.ini must survive whole.
cp "$ZAT_BIN/kzat" kzat
ln -s "$ZAT_BIN/font" font
mkdir exe
./kzat first.zat > /dev/null
cp exe/inittex.ini saved.ini
ln -s /dev/full exe/inittex.ini.new
./kzat case.zat
echo "exit status $?"
cmp exe/inittex.ini saved.ini && echo "inittex.ini unchanged"
ls exe
rm -r kzat font exe saved.ini
