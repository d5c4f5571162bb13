# The set-up and the small helpers that the benchmark scripts share; each
# script sources it from the checkout's root:
#
#     cd "$(dirname "$0")/.."
#     . bench/lib.sh
#     bench_start "${1:-build}"      # $build, $vyr, $py, $bench
#     need "$build/bench/data_c"
#     bench_work                     # $work, removed at exit

# The build folder (made absolute, so that a folder elsewhere works too),
# the interpreter in it (which must be there), the Python that has netCDF4
# and numpy, and the folder of the benchmark programs.
bench_start() {
  build=$1
  case $build in /*) ;; *) build=$PWD/$build ;; esac
  vyr=$build/vyr
  py=/usr/bin/python3
  bench=$PWD/bench
  need "$vyr"
}

# Stops with status 2 when one of the files named is missing.
need() {
  local f
  for f in "$@"; do [ -e "$f" ] || { echo "missing $f: build first" >&2; exit 2; }; done
}

# A work folder, removed at exit: on a memory file system where there is
# one, so that disk write-back does not blur the write figures.
bench_work() {
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
  trap 'rm -rf "$work"' EXIT
}

# The least of the numbers read, one per line.
least() { sort -g | head -1; }

# The least of K runs of a command that prints seconds.
least_of() {
  local k=$1; shift
  for _ in $(seq "$k"); do "$@"; done | least
}

# The least of the second fields of the lines of FILE whose first field is
# KEY ("new 0.0812").
least_field() { awk -v k="$1" '$1 == k {print $2}' "$2" | least; }

# A / B with two decimals.
ratio() { $py -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}')" "$1" "$2"; }
