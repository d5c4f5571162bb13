# Installing vyr: `cmake --install build --prefix P` puts vyr in P/bin, the
# module in P/lib/vyr (its HDF5 plugins in P/lib/vyr/plugins), the man page in P/share/man/man1 and the docs and
# examples in P/share/doc/vyr. `cpack -G DEB` in the build folder packs the
# same tree as a Debian package whose dependencies dpkg-shlibdeps finds.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The man page is made from the usage section of the README.
set(VYR_MANPAGE ${CMAKE_BINARY_DIR}/vyr.1)
add_custom_command(OUTPUT ${VYR_MANPAGE}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make_manpage.py
    ${CMAKE_SOURCE_DIR}/README.md ${PROJECT_VERSION} ${VYR_MANPAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/scripts/make_manpage.py
  COMMENT "Making the man page vyr(1)")
add_custom_target(manpage ALL DEPENDS ${VYR_MANPAGE})

install(TARGETS vyr RUNTIME DESTINATION bin)
install(TARGETS vyr_netcdf LIBRARY DESTINATION ${VYR_MODULE_INSTALL_DIR})
install(FILES ${VYR_MANPAGE} DESTINATION share/man/man1)
install(FILES README.md DESTINATION share/doc/vyr)
install(DIRECTORY docs/ DESTINATION share/doc/vyr/docs)
install(DIRECTORY examples/ DESTINATION share/doc/vyr/examples)

set(CPACK_PACKAGE_NAME vyr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vyr developers <vyr@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VYR array-language interpreter with netCDF and plotting routines")
set(CPACK_PACKAGE_DESCRIPTION
  "vyr runs programs of the VYR array language; its module vyr_netcdf gives them\n NCDF_ routines that read and write netCDF files through the netCDF library,\n and its module vyr_plot the routines PLOT, IMAGE and CONTOUR, drawn with PLplot.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The bzip2, LZ4 and blosc filters of NCDF_VARSTORAGE come from these.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hdf5-filter-plugin, hdf5-filter-plugin-blosc-serial")
# PLplot opens its output drivers at run time, where dpkg-shlibdeps cannot
# see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "plplot-driver-cairo")
set(CPACK_STRIP_FILES OFF)
include(CPack)
