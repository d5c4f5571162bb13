// What the routines ask of a dimension, each question asked in one place:
// its whole length, past the version-2 call's int, and whether it is
// unlimited, of which a netCDF-4 file may have several.
//
//     long len = 0;
//     if (ncdf_diminq(cdfid, dimid, nullptr, &len) == -1) error_diminq(ncerr, cdfid, dimid);
#include "dim_inquiry.h"

#include "dataset_table.h"

#include <netcdf.h>

#include <cstdlib>

int ncdf_diminq(int cdfid, int dimid, char *name, long *size) {
    int r = ncdiminq(cdfid, dimid, name, size);
    size_t whole = 0;
    if (r != -1 && size && nc_inq_dimlen(cdfid, dimid, &whole) == NC_NOERR)
        *size = static_cast<long>(whole);
    // Many files as one: the joined dimension is as long as all its files.
    const ncdf_dataset *d = r != -1 && size ? ncdf_table_find(cdfid) : nullptr;
    if (d && d->joined && d->joined->dimid == dimid) *size = d->joined->total;
    return r;
}

// The version-2 inquiry names only the first unlimited dimension. Only the
// library is called here, and the list is freed before the caller goes on:
// nothing that needs freeing may live across a host call, which may abandon
// the routine without returning.
void ncdf_mark_unlimited(int cdfid, int rank, const int *dimids, bool *grows) {
    for (int i = 0; i < rank; i++) grows[i] = false;
    int n = 0;
    if (nc_inq_unlimdims(cdfid, &n, nullptr) != NC_NOERR || n <= 0) return;
    int *ids = static_cast<int *>(std::malloc(static_cast<size_t>(n) * sizeof *ids));
    if (!ids) {
        // Out of memory: the first unlimited dimension at least.
        int first = -1;
        if (nc_inq_unlimdim(cdfid, &first) == NC_NOERR)
            for (int i = 0; i < rank; i++) grows[i] = dimids[i] == first;
        return;
    }
    if (nc_inq_unlimdims(cdfid, &n, ids) == NC_NOERR)
        for (int i = 0; i < rank; i++)
            for (int k = 0; k < n; k++) grows[i] = grows[i] || ids[k] == dimids[i];
    std::free(ids);
}
