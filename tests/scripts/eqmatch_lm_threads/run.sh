# A fit of 6,000 points (blocks of 4,096: one whole and one short) on one
# thread and on eight: the same bytes, to the 17th digit of every constant.
awk 'BEGIN { for (i = 0; i < 6000; i++) { x = i / 600; printf "%.6g %.6g\n", x, 5 * exp(-0.7 * x) + 1 + 0.05 * sin(i * 12.9898) } }' > pts.dat
for n in 1 8; do
  printf 'pts.dat\na*exp(-b*x)+c\nfit%s.zat\n1e-10\n4\n1\n0.5\n' $n |
    "$ZAT_BIN/eqmatch" --method=lm --digits=17 --threads=$n > out$n.txt || exit 1
done
cmp -s out1.txt out8.txt && cmp -s fit1.zat fit8.zat || echo "1 and 8 threads differ"
cat out1.txt
rm out1.txt out8.txt fit8.zat pts.dat
