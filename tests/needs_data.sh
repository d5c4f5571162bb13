#!/usr/bin/env bash
# Runs a test command that reads the shared test data, when the folder is
# there; otherwise says so and ends with 77, which CTest counts as skipped,
# or fails when VYR_REQUIRE_DATA=1 (as CI sets it).
#
#     tests/needs_data.sh ../shared/data build/vyr examples/describe.vyr ../shared/data/nc/a.nc
set -u
data=$1
shift
if [ ! -d "$data" ]; then
  echo "the test data folder $data is missing (VYR_DATA_DIR names another)"
  [ "${VYR_REQUIRE_DATA:-}" = 1 ] && exit 1
  exit 77
fi
exec "$@"
