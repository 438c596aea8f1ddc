# --check compiles only: every compile-time message, no picture, status 1
# after any. --messages=gnu repeats each message on stderr as FILE:LINE: text,
# naming the include file a line comes from.
k="$ZAT_BIN/kzat"
"$k" --check clean.zat; echo "clean: status $?"
"$k" --check --messages=gnu faulty.zat; echo "faulty: status $?"
ls *.hp 2>/dev/null || echo "no picture"
echo n | "$k" /MESSAGES=GNU faulty.zat > /dev/null; echo "run: status $?"
rm -f *.hp
"$k" --messages=xml clean.zat; echo "usage: status $?"
