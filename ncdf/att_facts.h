// Internal to the module: the attributes of a classic file as NCDF_OPEN's
// check of it found them, kept in the dataset's entry (dataset_table.h) so
// that NCDF_ATTINQ need not ask the library a second time (att_facts.cpp).
// The library finds an attribute by its name normalised as Unicode, which
// costs it more than the rest of the inquiry; the check has asked for every
// attribute's type and length already.
//
// The facts answer only for a dataset open for reading alone, whose
// attributes nothing in this process can change, and only for a name of
// ASCII characters, which normalising leaves as it is: the library then
// finds exactly the attribute whose stored name has the same bytes, the
// first one in its order. Anything else asks the library, as do names that
// are not found (the library's code goes into the message). The facts are
// forgotten with the variables' when the dataset changes or is removed.
//
//     ncdf_att_cache_begin(c);
//     ncdf_att_cache_var(c, varid);                  // then each attribute:
//     ncdf_att_cache_add(c, name, type, len);        // or _unknown(c)
//     if (ncdf_att_cache_find(c, varid, name, &type, &len)) ...
#pragma once

#include <netcdf.h>

#include <cstddef>

struct ncdf_kept_att; // one attribute (att_facts.cpp)
struct ncdf_kept_run; // the attributes of one variable

// The attributes of one file. Plain data: all zero is an empty cache, which
// answers for nothing.
struct ncdf_att_cache {
    bool recording;      // begun, and not given up
    ncdf_kept_run *runs; // runs[varid + 1]: NC_GLOBAL first
    size_t n_runs, room_runs;
    ncdf_kept_att *atts;
    size_t n_atts, room_atts;
    char *text;          // the names, one after another
    size_t n_text, room_text;
};

// Starts the record anew, dropping what c held.
void ncdf_att_cache_begin(ncdf_att_cache &c);

// The attributes that follow are those of varid (NC_GLOBAL included); the
// variables come in the order NC_GLOBAL, 0, 1, ...
void ncdf_att_cache_var(ncdf_att_cache &c, int varid);

// The next attribute of the current variable.
void ncdf_att_cache_add(ncdf_att_cache &c, const char *name, nc_type type, size_t len);

// An attribute of the current variable that could not be inquired: the
// variable's attributes are then not kept.
void ncdf_att_cache_unknown(ncdf_att_cache &c);

// Whether c answers for the attribute name of varid; when it does, its type
// and length.
bool ncdf_att_cache_find(const ncdf_att_cache &c, int varid, const char *name, nc_type *type, size_t *len);

// Forgets every attribute, freeing what they held; c is then empty.
void ncdf_att_cache_clear(ncdf_att_cache &c);
