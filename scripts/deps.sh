#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
set -eu
packages=(g++ cmake make pkg-config libnetcdf-dev netcdf-bin python3 python3-netcdf4 python3-numpy python3-cftime
          libedit-dev libgtest-dev libgmock-dev binutils
          dpkg-dev file man-db
          libhdf5-dev libzstd-dev hdf5-filter-plugin hdf5-filter-plugin-blosc-serial
          libplplot-dev plplot-driver-cairo fonts-dejavu-core poppler-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
