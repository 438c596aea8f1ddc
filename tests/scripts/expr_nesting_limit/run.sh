# Each program meets an expression nested 30000 deep. The tokenizer warns
# about the long line once for every word past its limit, so repeated lines
# are counted, and long lines cut.
deep=$(awk 'BEGIN { for (i = 0; i < 30000; i++) { o = o "sin("; c = c ")" } print o "x" c }')
shallow=$(awk 'BEGIN { for (i = 0; i < 84; i++) { o = o "sin("; c = c ")" } print o "1" c }')
printf 'size 10 10\nx = %s\ny = %s\nwrite num$(y)\n' "$(echo "$deep" | tr x 1)" "$shallow" > case.zat
printf 'pts.dat\na*%s\ndeep.zat\n1e-4\n1\n' "$deep" > eqmatch.in
printf 'deep\n0,1,1\n0,1,1\n%s\nx+y\n' "$deep" > surfgen.in
for prog in kzat eqmatch surfgen; do
  case $prog in
  kzat) echo n | "$ZAT_BIN/kzat" case.zat > out.txt ;;
  eqmatch) "$ZAT_BIN/eqmatch" < eqmatch.in > out.txt 2>&1 ;;
  surfgen) "$ZAT_BIN/surfgen" < surfgen.in > out.txt ;;
  esac
  echo "$prog exit status $?"
  uniq -c out.txt | cut -c1-100
done
rm out.txt eqmatch.in surfgen.in
