#!/usr/bin/env bash
# First touch of 400 MiB with and without the request for huge pages, and a
# whole read of a 400 MB variable into a new array (vyr's policy, vyr with
# VYR_HUGE_PAGES=0, C into a new buffer), on the system as it is and again
# with its free 2 MiB blocks taken by another process, so that what is left
# is fragmented.
#
#     bash bench/huge_pages.sh [BUILD_DIR]       (default: build)
#
# The second half holds as much memory as /proc/buddyinfo shows in free
# blocks of 2 MiB or more (plus a tenth), for about a minute: run it on a
# machine with that much to spare.
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
c=$build/bench/library_c
ft=$build/bench/first_touch
need "$c" "$ft"
bench_work
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
cube=$work/cube.nc
"$c" make3d "$cube" 100 1000 1000

# MiB in free blocks of 2 MiB (order 9) or more.
huge_free() { awk '{for (i = 5; i <= NF; i++) if (i - 5 >= 9) s += $i * 2 ^ (i - 5) * 4 / 1024} END {print int(s)}' /proc/buddyinfo; }

measure() {
  echo "== $1 (free in 2 MiB blocks: $(huge_free) MiB)"
  for m in huge small huge small; do echo "first touch of 400 MiB, $m pages: least, mean of 3: $("$ft" touch 400 $m 3) s"; done
  vn=$("$vyr" bench/varget.vyr "$cube" 3 | awk '$1 == "new" {print $2}')
  vn0=$(VYR_HUGE_PAGES=0 "$vyr" bench/varget.vyr "$cube" 3 | awk '$1 == "new" {print $2}')
  cn=$("$c" getnew "$cube" 3)
  echo "whole read into a new array: vyr $vn s, vyr with VYR_HUGE_PAGES=0 $vn0 s, C into a new buffer $cn s"
}

measure "as it is"
take=$(( $(huge_free) * 11 / 10 + 256 ))
"$ft" hold $take 90 >"$work/hold" &
holder=$!
for _ in $(seq 60); do grep -q holding "$work/hold" && break; sleep 1; done
measure "fragmented: $take MiB held in huge pages by another process"
