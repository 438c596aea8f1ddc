# Debian's python3 has numpy (python3-numpy), whatever python3 comes first on the path
set -e
printf '64\n0\n' | "$ZAT_BIN/kzat" /DEBUG case.zat > out.txt || test $? -eq 1
/usr/bin/python3 compare.py out.txt
