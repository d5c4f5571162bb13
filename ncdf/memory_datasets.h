// Internal to the module: datasets held in memory (memory_datasets.cpp).
// NCDF_OPEN(bytes, /MEMORY) reads a netCDF file from a BYTE array where it
// lies; NCDF_CREATE(name, /MEMORY) makes one in memory, which NCDF_CLOSE
// hands over as bytes (BYTES=) or writes to name.
//
//     VYR_VPTR id = ncdf_memory_open(args[0], mode);      // from datasets.cpp
//     if (ncdf_memory_close(d, bytes_out)) ...             // NCDF_CLOSE
//     ncdf_memory_forget(root);                            // the table drops it
#pragma once

#include <cstddef>

#include "dataset_table.h"
#include "vyr_host.h"

// A dataset opened read-only from the bytes of v (a BYTE array, which the
// dataset takes until it is closed); its id as NCDF_OPEN returns it. Ends
// the call for /WRITE (mode), for what is no BYTE array and for bytes the
// library refuses.
VYR_VPTR ncdf_memory_open(VYR_VPTR v, int mode);

// A dataset created in memory under path (mode: the create mode and format
// bits); its id as NCDF_CREATE returns it.
VYR_VPTR ncdf_memory_create(const char *path, int mode);

// For a dataset in memory: closes it, removes it from the table and gives
// its bytes to out (a named variable; null: for a created one, writes them
// to its path, for an opened one drops them) and returns true. False, doing
// nothing, for any other dataset.
bool ncdf_memory_close(ncdf_dataset *d, VYR_VPTR out);

// ncdf_memory_close at exit, where no message can be issued: a created
// dataset is written to its path, a failure told on standard error as the
// exit handler tells one (dataset_table.h). False for any other dataset.
bool ncdf_memory_close_at_exit(ncdf_dataset *d);

// The bytes of the dataset in memory of id (any id inside it): the size of
// the array an opened one reads, NC_MAX_NAME + 1 for a created one (every
// name in it was given here, and fits); 0 for any other dataset.
size_t ncdf_memory_size(int id);

// Drops what is kept for the dataset root once the library has closed or
// aborted it: an array still taken is freed. Nothing for other datasets.
void ncdf_memory_forget(int root);
