// Internal to the module: what the routines ask of a dimension
// (dim_inquiry.cpp): its whole length, and which of a variable's dimensions
// are unlimited, each asked in one place.
//
//     bool grows[VYR_MAX_ARRAY_DIM];
//     ncdf_mark_unlimited(cdfid, var.rank, var.dimids, grows);
#pragma once

// ncdiminq, except that *size is the whole length: the version-2 call
// narrows it through an int, so a dimension of 2^31 or more (a 64-bit-data
// file) would come back wrapped round. Returns what ncdiminq returns.
int ncdf_diminq(int cdfid, int dimid, char *name, long *size);

// Sets grows[i] to whether dimids[i] (i below rank) is an unlimited
// dimension of the file. A netCDF-4 file may have several, of which the
// version-2 inquiry names only the first. Makes no host call.
void ncdf_mark_unlimited(int cdfid, int rank, const int *dimids, bool *grows);
