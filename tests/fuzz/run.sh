#!/bin/sh
# Runs every fuzz target of a fuzz build for a bounded time: first over its
# regression inputs (tests/fuzz/corpus-regress/<target>/) and seeds, then on
# new inputs. Fails on a crash, a hang, a leak or a sanitizer report; what a
# target found is kept in the findings folder named at the end.
#
# usage: tests/fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET [TARGET...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
secs=$2
shift 2
targets=${*:-"fuzz_kzat_script fuzz_kzat_data fuzz_kzat_inittex fuzz_kzat_font fuzz_kzat_long fuzz_kzat_pipe fuzz_eqmatch fuzz_surfgen"}
work=$(mktemp -d /tmp/zatfuzz-run.XXXXXX)
python3 "$here/seeds.py" "$src" "$build/bin" "$work/seeds"
python3 "$here/make_dict.py" "$src" "$work/zat.dict"
mkdir -p "$work/findings" "$work/tmp"
export TMPDIR="$work/tmp" # the targets' scratch folders
failed=""
for t in $targets; do
  mkdir -p "$work/corpus/$t" "$work/seeds/$t"
  regress="$here/corpus-regress/$t"
  [ -d "$regress" ] || regress=""
  max_len=8192
  [ "$t" = fuzz_kzat_font ] && max_len=40000
  echo "=== $t: $secs s"
  export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
  # A hang is an input that runs longer than -timeout; the kzat targets stop
  # a script that only runs long (a loop of a billion turns) by themselves.
  # A fixed seed makes CI walk the same mutations on every run, so a red run
  # means a fault in the change, not the luck of the draw; FUZZ_SEED=0 lets
  # a long run on a workstation pick its own.
  "$build/bin/$t" -seed="${FUZZ_SEED:-1}" -max_total_time="$secs" -timeout=25 -rss_limit_mb=2560 -max_len=$max_len \
    -dict="$work/zat.dict" -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$work/findings/$t-" "$work/corpus/$t" "$work/seeds/$t" $regress \
    > "$work/$t.log" 2>&1
  status=$?
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/$t.log"
  if [ $status -ne 0 ]; then
    failed="$failed $t"
    tail -n 60 "$work/$t.log"
  fi
done
if [ -n "$failed" ]; then
  echo "Fuzzing found faults in:$failed; inputs and logs in $work" >&2
  exit 1
fi
echo "Fuzzing found nothing; logs in $work"
rm -rf "$work/seeds" "$work/corpus" "$work/tmp"
