#!/usr/bin/env bash
# Benchmarks of the analysis forms against numpy in the same run: reductions
# along a dimension, an anomaly by broadcasting, a median along time and a
# sort, on a 256 MiB FLOAT cube (512 x 512 x 256, numpy (256, 512, 512)) and
# a vector of 16M FLOATs. Each time is the best of REPS inside one program
# (making the array not counted), the best of three such programs run in turn
# with numpy's; the peak resident memory of a single run is the kernel's
# (VmHWM), counted from after the making of the array (which needs more than
# the work): the array, the result and whatever the work needs besides.
#
#     bash bench/analysis_bench.sh [BUILD_DIR]      (default: build)
#
# Needs a built tree and /usr/bin/python3 with numpy; about 1.5 GiB of free
# memory.
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
need "$py"

REPS=3
CUBE="512 512 256"
SORT_N="$((16 * 1024 * 1024)) 1 1"

printf '%-44s %10s %10s %8s  %s\n' "figure" "vyr" "numpy" "vyr/np" "target"
row() { # label what sizes
  local label=$1 what=$2 sizes=$3
  local tv tn pv pn
  tv=$(for r in 1 2 3; do "$vyr" bench/analysis.vyr "$what" $sizes $REPS >&3; $py bench/analysis_numpy.py "$what" $sizes $REPS >&4; done 3>/tmp/vyr_analysis.$$ 4>/tmp/np_analysis.$$; least </tmp/vyr_analysis.$$)
  tn=$(least </tmp/np_analysis.$$)
  rm -f /tmp/vyr_analysis.$$ /tmp/np_analysis.$$
  pv=$("$vyr" bench/analysis.vyr "$what" $sizes 1 peak)
  pn=$($py bench/analysis_numpy.py "$what" $sizes 1 peak)
  printf '%-44s %9.4fs %9.4fs %8s  %s\n' "$label: time" "$tv" "$tn" "$(ratio "$tv" "$tn")" "at most 1.0"
  printf '%-44s %7s MiB %6s MiB %8s  %s\n' "$label: peak memory" "$pv" "$pn" "$(ratio "$pv" "$pn")" "at most 1.0"
}
row "MEAN(x, DIM=3), 256 MiB FLOAT" mean3 "$CUBE"
row "MEAN(x, DIM=1), 256 MiB FLOAT" mean1 "$CUBE"
row "x - MEAN(x, DIM=3), 256 MiB FLOAT" anomaly "$CUBE"
row "MEDIAN(x, DIM=3), 256 MiB FLOAT" median3 "$CUBE"
row "SORT(v), 16M FLOAT" sort "$SORT_N"
