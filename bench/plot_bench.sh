#!/usr/bin/env bash
# Benchmarks of the plotting module: the three pictures of plot.vyr, each
# the least of N draws timed inside the program (start-up not counted),
# beside the same pictures drawn by a C program calling PLplot directly
# (bench/plot_c.cpp). Prints each figure with its target.
#
#     bash bench/plot_bench.sh [BUILD_DIR] [N]      (defaults: build, 5)
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
n=${2:-5}
need "$build/vyr_plot.so" "$build/bench/plot_c"
bench_work
cd "$work"
read -r v_small v_large v_line < <("$vyr" "$bench/plot.vyr" "$n")
read -r c_small c_large c_line < <("$build/bench/plot_c" "$n")
printf '%-58s %-10s %-10s %s\n' "picture (800 x 600 PNG)" "vyr" "C+PLplot" "target"
printf '%-58s %-10.3f %-10.3f %s\n' "IMAGE 360 x 180, colour bar, coastlines" "$v_small" "$c_small" "0.15 s"
printf '%-58s %-10.3f %-10.3f %s\n' "IMAGE 1440 x 720, colour bar, coastlines" "$v_large" "$c_large" "0.5 s"
printf '%-58s %-10.3f %-10.3f %s\n' "PLOT, 10,000 points" "$v_line" "$c_line" "0.05 s"
