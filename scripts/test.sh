#!/usr/bin/env bash
# Sets up a fresh machine, builds the project twice (plain, and with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in
# both builds; then builds vyr and the module a third time, sanitized and
# with a runtime that abandons routine calls by siglongjmp as a C host
# would, and runs the program tests against it. Any failure or sanitizer
# report fails the run. JOBS sets the number of parallel build and test
# jobs (default: the number of cores).
set -eu
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${JOBS:-$(nproc)}
# intercept_tls_get_addr=0: LeakSanitizer's own record of dynamic TLS
# blocks, read as it stops the threads for its leak check, can hold a stale
# entry once modules are loaded with dlopen, and the check then crashes
# ("Tracer caught signal 11"), whether vyr loads one module or two; the
# threads' static TLS is scanned all the same.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
# print_suppressions=0: the count of suppressed leaks would go to standard
# error, which the program tests compare.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for build in build build-asan; do
  sanitize=OFF; [ "$build" = build-asan ] && sanitize=ON
  echo "== $build"
  cmake -S . -B "$build" -DVYR_SANITIZE=$sanitize -DVYR_BUILD_TESTS=ON >/dev/null
  cmake --build "$build" -j"$jobs"
  ctest --test-dir "$build" -j"$jobs" --output-on-failure --no-tests=error
done
echo "== build-longjmp (program tests)"
cmake -S . -B build-longjmp -DVYR_SANITIZE=ON -DVYR_ABANDON_LONGJMP=ON -DVYR_BUILD_TESTS=ON >/dev/null
cmake --build build-longjmp -j"$jobs" --target vyr vyr_netcdf vyr_plot vyr_plot_draw hdf5_long_names
ctest --test-dir build-longjmp -j"$jobs" --output-on-failure --no-tests=error -R '^prog/'
