#!/usr/bin/env bash
# Benchmarks of whole-array work in the interpreter against numpy in the
# same run: the time (best of REPS inside one program, start-up and the
# making of the array not counted; the best of three such programs, run in
# turn with numpy's) and the peak resident memory of a single run, read
# from /usr/bin/time -v (that one includes the array).
#
#     bash bench/arrays_bench.sh [BUILD_DIR]      (default: build)
#
# Needs a built tree and /usr/bin/python3 with numpy; about 2.5 GiB of free
# memory (the SUM figures use a 1 GiB array).
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
need "$py" /usr/bin/time

REPS=5
N256=$((64 * 1024 * 1024))    # 256 MiB of FLOAT
N1G=$((256 * 1024 * 1024))    # 1 GiB of FLOAT

peak_mib() { # the peak resident memory of a command, in MiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident set size/ {printf "%.0f", $6 / 1024}'
}

printf '%-44s %10s %10s %8s  %s\n' "figure" "vyr" "numpy" "vyr/np" "target"
row() { # label what n target_time target_peak
  local label=$1 what=$2 n=$3 tt=$4 tp=$5
  local tv tn pv pn
  # Three runs of each side, taken in turn, so that a moment of load on the
  # machine (or a stall of the kernel making huge pages) hits both alike.
  tv=$(for r in 1 2 3; do "$vyr" bench/arrays.vyr "$what" "$n" $REPS >&3; $py bench/arrays_numpy.py "$what" "$n" $REPS >&4; done 3>/tmp/vyr_arrays.$$ 4>/tmp/np_arrays.$$; least </tmp/vyr_arrays.$$)
  tn=$(least </tmp/np_arrays.$$)
  rm -f /tmp/vyr_arrays.$$ /tmp/np_arrays.$$
  pv=$(peak_mib "$vyr" bench/arrays.vyr "$what" "$n" 1)
  pn=$(peak_mib $py bench/arrays_numpy.py "$what" "$n" 1)
  printf '%-44s %9.4fs %9.4fs %8s  %s\n' "$label: time" "$tv" "$tn" "$(ratio "$tv" "$tn")" "$tt"
  printf '%-44s %7s MiB %6s MiB %8s  %s\n' "$label: peak memory" "$pv" "$pn" "$(ratio "$pv" "$pn")" "$tp"
}
row "a = a * 2.0F + 1.0F, 256 MiB FLOAT" arith $N256 "at most 1.0" "at most 544 MiB (a + one array)"
row "SUM(a), 1 GiB FLOAT" sum $N1G "" "the array + a few MiB"
row "MEAN(a, /NAN), 256 MiB FLOAT" mean $N256 "" "the array + a few MiB"
row "b = SQRT(a), 256 MiB FLOAT" sqrt $N256 "" "a + b"
row "b = a[WHERE(a > 1000.0F)], 256 MiB FLOAT" where $N256 "" "a + mask + indices + b"
