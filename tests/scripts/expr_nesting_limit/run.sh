# Each program meets an expression nested 30000 deep. The tokenizer warns
# about the long line once for every word past its limit, so repeated lines
# are counted, and long lines cut.
for prog in kzat eqmatch surfgen; do
  case $prog in
  kzat) echo n | "$ZAT_BIN/kzat" case.zat > out.txt ;;
  eqmatch) "$ZAT_BIN/eqmatch" < eqmatch.in > out.txt 2>&1 ;;
  surfgen) "$ZAT_BIN/surfgen" < surfgen.in > out.txt ;;
  esac
  echo "$prog exit status $?"
  uniq -c out.txt | cut -c1-100
done
rm out.txt
