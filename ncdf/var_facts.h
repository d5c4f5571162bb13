// Internal to the module: what the data routines know of the variables of
// an open dataset, kept between calls in the dataset's entry
// (dataset_table.h) and freed with it (var_facts.cpp).
//
// A variable's type, rank and dimensions never change while its dataset is
// open: netCDF adds variables and renames them but never redefines or
// removes one. So the facts, once asked of the library, serve every later
// call, until the dataset is closed or aborted (its id may then name another
// file). They are also forgotten when the dataset changes (define mode, a
// sync, a rename), which costs one inquiry afterwards.
//
//     const ncdf_var_facts *f = ncdf_var_cache_find(d->vars, cdfid, varid);
//     if (!f) { ...inquire...; ncdf_var_cache_store(d->vars, cdfid, varid, facts); }
#pragma once

#include <netcdf.h>

#include <cstddef>

#include "vyr_host.h"

struct ncdf_var_facts {
    nc_type type;
    int rank; // at most VYR_MAX_ARRAY_DIM: larger ranks are not kept
    int dimids[VYR_MAX_ARRAY_DIM];
};

struct ncdf_kept_group; // the facts of one group's variables (var_facts.cpp)

// The facts of a file's variables, by group id (the root's included). Plain
// data: all zero is an empty cache.
struct ncdf_var_cache {
    ncdf_kept_group *groups;
    size_t used, room;
    size_t last; // the group found last, plus one; 0 for none: a loop works on one group
};

// The kept facts of variable varid of group id; null when none.
const ncdf_var_facts *ncdf_var_cache_find(ncdf_var_cache &c, int id, int varid);

// Keeps the facts of varid of group id; without memory to keep them, does
// nothing.
void ncdf_var_cache_store(ncdf_var_cache &c, int id, int varid, const ncdf_var_facts &facts);

// Forgets every fact, freeing what they held; c is then empty.
void ncdf_var_cache_clear(ncdf_var_cache &c);
