# Debian's python3 has contourpy (python3-contourpy), whatever python3 comes first on the path
set -e
"$ZAT_BIN/surfgen" wave.let > /dev/null
"$ZAT_BIN/kzat" case.zat > /dev/null
/usr/bin/python3 compare.py wave.z case.hp -0.5,-0.2,0,0.2,0.5,0.8
