// Internal to the module: the check NCDF_OPEN makes of a file the library
// has just opened, and the attribute-name inquiry that completes it for
// netCDF-4 files (header_check.cpp).
//
//     int code = ncdf_check_opened(cdfid, path, &d->atts);   // NC_NOERR: fine
#pragma once

#include "att_facts.h"

// NC_NOERR when the dataset the library has opened from path can be used
// safely; NC_EMAXNAME when it holds a name longer than NC_MAX_NAME (of a
// dimension, variable or group, and in a classic file of an attribute),
// NC_ENOTNC when a classic header declares an attribute larger than the file.
// The attributes of a classic file are kept in keep as they are found (null:
// not kept). A dataset in memory is measured by its bytes (memory_datasets.h).
int ncdf_check_opened(int cdfid, const char *path, ncdf_att_cache *keep);

// nc_inq_attname into name (NC_MAX_NAME + 1 bytes), except that an
// attribute of a netCDF-4 file whose name is longer gives NC_EMAXNAME
// instead of overrunning name.
int ncdf_attname(int cdfid, int varid, int attnum, char *name);
