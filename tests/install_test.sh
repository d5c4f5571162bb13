#!/usr/bin/env bash
# Installing vyr. `tree`: cmake --install into a temporary prefix, then the
# tree moved elsewhere, runs an example with the build folder out of its
# reach and renders its man page. `deb`: cpack makes a .deb whose contents
# and dependencies are checked, and whose unpacked vyr runs a netCDF call.
#
#     tests/install_test.sh tree|deb BUILD_DIR
set -u
what=$1 build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# run_installed VYR: runs a program that writes and reads a dataset, in a
# fresh folder, and fails when anything it loads comes from the build folder.
run_installed() {
  local vyr=$1 out
  mkdir -p "$work/run" && cd "$work/run" || return
  out=$(env -u VYR_MODULE_PATH LD_DEBUG=files "$vyr" -e "id = NCDF_CREATE('x.nc', /CLOBBER)
d = NCDF_DIMDEF(id, 'x', 3)
v = NCDF_VARDEF(id, 'v', [d], /FLOAT)
NCDF_CONTROL, id, /ENDEF
NCDF_VARPUT, id, v, [1.5, 2.5, 3.5]
NCDF_CLOSE, id
id = NCDF_OPEN('x.nc')
NCDF_VARGET, id, 'v', got
PRINT, got
NCDF_CLOSE, id
PLOT, got, FILE='x.png'" 2>"$work/loads")
  [ "$out" = "1.5 2.5 3.5" ] || fail "the installed vyr printed '$out'"
  file x.png | grep -q "PNG image data, 800 x 600" || fail "the installed vyr drew no picture"
  if grep -q "file=$build/" "$work/loads"; then
    fail "the installed vyr loaded from the build folder:"; grep "file=$build/" "$work/loads" | head -3
  fi
  grep -q "file=.*/lib/vyr/vyr_netcdf.so" "$work/loads" || fail "the installed vyr did not load its own module"
  grep -q "file=.*/lib/vyr/vyr_plot.so" "$work/loads" || fail "the installed vyr did not load its plotting module"
  ncdump -h x.nc | grep -q "float v(x)" || fail "ncdump cannot read what the installed vyr wrote"
  # Zstandard through the plugin installed beside the module.
  out=$(env -u VYR_MODULE_PATH -u HDF5_PLUGIN_PATH LD_DEBUG=files "$vyr" -e "id = NCDF_CREATE('z.nc', /CLOBBER, FORMAT='NETCDF4')
v = NCDF_VARDEF(id, 'v', [NCDF_DIMDEF(id, 'x', 3)], /FLOAT)
NCDF_VARSTORAGE, id, v, ZSTD=3
NCDF_CONTROL, id, /ENDEF
NCDF_VARPUT, id, v, [1.5, 2.5, 3.5]
NCDF_CLOSE, id
id = NCDF_OPEN('z.nc')
NCDF_VARGET, id, 'v', got
PRINT, got" 2>"$work/loads")
  [ "$out" = "1.5 2.5 3.5" ] || fail "the installed vyr printed '$out' for a Zstandard variable"
  grep -q "file=.*/lib/vyr/plugins/libh5z_zstd.so" "$work/loads" ||
    fail "the installed vyr did not load its own Zstandard plugin"
  cd "$work" || return
}

case $what in
tree)
  cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
  mv "$work/prefix" "$work/moved"
  root=$work/moved
  for f in bin/vyr lib/vyr/vyr_netcdf.so lib/vyr/vyr_plot.so lib/vyr/vyr_plot_draw.so lib/vyr/plugins/libh5z_zstd.so share/man/man1/vyr.1 share/doc/vyr/README.md \
           share/doc/vyr/docs/routines.md share/doc/vyr/docs/language.md share/doc/vyr/examples/quickstart.vyr; do
    [ -e "$root/$f" ] || fail "not installed: $f"
  done
  run_installed "$root/bin/vyr"
  (cd "$work" && env -u VYR_MODULE_PATH "$root/bin/vyr" "$root/share/doc/vyr/examples/quickstart.vyr" >/dev/null) ||
    fail "the installed example quickstart.vyr"
  version=$(env -u VYR_MODULE_PATH "$root/bin/vyr" --version)
  case $version in
    "vyr "*$'\n'"vyr_netcdf "*", netCDF library "*$'\n'"vyr_plot "*", PLplot library "*) ;;
    *) fail "--version printed '$version'" ;;
  esac
  page=$(MANWIDTH=80 man -l "$root/share/man/man1/vyr.1" 2>&1)
  for want in SYNOPSIS OPTIONS ENVIRONMENT VYR_MODULE_PATH "EXIT STATUS"; do
    grep -q "$want" <<<"$page" || fail "the man page lacks $want"
  done
  grep -q "warning" <<<"$page" && fail "man warned: $page"
  ;;
deb)
  (cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$work"/pkg/vyr_*.deb 2>/dev/null | head -1)
  if [ -z "$deb" ]; then fail "no .deb made"; exit 1; fi
  contents=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/vyr ./usr/lib/vyr/vyr_netcdf.so ./usr/lib/vyr/vyr_plot.so ./usr/lib/vyr/vyr_plot_draw.so ./usr/lib/vyr/plugins/libh5z_zstd.so ./usr/share/man/man1/vyr.1 ./usr/share/doc/vyr/README.md; do
    grep -q " $f\$" <<<"$contents" || fail "the .deb lacks $f"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for lib in libnetcdf libplplot libedit libstdc++ libc6 libzstd; do
    grep -q "$lib" <<<"$depends" || fail "the .deb does not depend on $lib"
  done
  dpkg-deb -x "$deb" "$work/root"
  run_installed "$work/root/usr/bin/vyr"
  ;;
*) echo "usage: $0 tree|deb BUILD_DIR"; exit 2 ;;
esac
[ "$failed" = 0 ] && echo "install $what: passed"
exit "$failed"
