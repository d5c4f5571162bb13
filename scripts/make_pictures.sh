#!/usr/bin/env bash
# Draws the pictures of the docs anew (docs/pictures/) with the plotting
# examples, from a build folder (default: build). The examples' tests
# compare what they draw with these files.
#
#     bash scripts/make_pictures.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
root=$PWD
cd docs/pictures
"$root/$build/vyr" "$root/examples/plot_series.vyr"
"$root/$build/vyr" "$root/examples/plot_field.vyr" "$root/../shared/data/nc/20171025_2056.Cloud_Top_Height.nc"
"$root/$build/vyr" "$root/examples/plot_maps.vyr"
ls -l "$root/docs/pictures"
