// Internal to the module: the attributes of a classic file as NCDF_OPEN's
// check of it found them, kept so that NCDF_ATTINQ need not ask the library
// a second time (att_facts.cpp). The library finds an attribute by its name
// normalised as Unicode, which costs it more than the rest of the inquiry;
// the check has asked for every attribute's type and length already.
//
// The facts answer only for a dataset open for reading alone, whose
// attributes nothing in this process can change, and only for a name of
// ASCII characters, which normalising leaves as it is: the library then
// finds exactly the attribute whose stored name has the same bytes, the
// first one in its order. Anything else asks the library, as do names that
// are not found (the library's code goes into the message). The facts are
// forgotten with the variables' (ncdf_facts_forget: close, abort, define
// mode, a rename, a sync, which reads the header anew).
//
//     ncdf_att_facts_begin(root);
//     ncdf_att_facts_var(root, varid);               // then each attribute:
//     ncdf_att_facts_add(root, name, type, len);     // or _unknown(root)
//     if (ncdf_att_facts_find(cdfid, varid, name, &type, &len)) ...
#pragma once

#include <netcdf.h>

#include <cstddef>

// Starts the record of the file whose root id is root, dropping any other.
void ncdf_att_facts_begin(int root);

// The attributes that follow are those of varid (NC_GLOBAL included); the
// variables come in the order NC_GLOBAL, 0, 1, ...
void ncdf_att_facts_var(int root, int varid);

// The next attribute of the current variable.
void ncdf_att_facts_add(int root, const char *name, nc_type type, size_t len);

// An attribute of the current variable that could not be inquired: the
// variable's attributes are then not kept.
void ncdf_att_facts_unknown(int root);

// Whether the kept facts answer for the attribute name of varid of the
// dataset id; when they do, its type and length.
bool ncdf_att_facts_find(int id, int varid, const char *name, nc_type *type, size_t *len);

// Drops the record of the file whose root id is root.
void ncdf_att_facts_forget(int root);
