// Internal to the module: the names a routine is about to give the library
// (names.cpp). A netCDF-4 file stores a name of NC_MAX_NAME bytes, but no
// reader then opens the file whole (NCDF_OPEN refuses it, Python misreads
// it); such names are refused before the library sees them, as the library
// itself refuses a longer one (NC_EMAXNAME).
//
//     int code = ncdf_check_new_name(cdfid, name);   // NC_NOERR: go on
//     if (code != NC_NOERR) ...;                      // report as the library's code
#pragma once

#include <netcdf.h>

// NC_EMAXNAME, after a note naming the limit while verbose, when name is
// too long for the file of id to be read back (a netCDF-4 file: NC_MAX_NAME
// bytes or more); NC_NOERR otherwise.
int ncdf_check_new_name(int id, const char *name);

// While verbose, when a lookup of the variable name in the group id failed
// with code NC_ENOTVAR and the group holds variables of names close to it
// (a letter or so apart, or in another case), the note that the name is not
// found with those names offered ("did you mean tas?"); returns whether it
// was given, so that the caller gives its plain note otherwise.
bool ncdf_suggest_variables(int id, int code, const char *name);
