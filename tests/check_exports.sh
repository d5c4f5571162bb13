#!/usr/bin/env bash
# Checks that a module exports VYR_Load and no other dynamic symbol.
set -eu
exports=$(nm -D --defined-only "$1" | awk '{print $3}' | sort)
if [ "$exports" != "VYR_Load" ]; then
  echo "exported symbols of $1:"; echo "$exports"; exit 1
fi
echo "only VYR_Load is exported"
