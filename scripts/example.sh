#!/usr/bin/env bash
# Sets up a fresh machine, builds vyr and the module, and runs an example
# program that writes a netCDF file and reads it back.
set -eu
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DVYR_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd "$(mktemp -d)"
"$OLDPWD/build/vyr" "$OLDPWD/examples/quickstart.vyr"
ncdump -h quickstart.nc
echo "quickstart.nc is in $PWD"
