// Internal to the module: reads of a filtered, chunked netCDF-4 variable
// split among worker processes (parallel_read.cpp).
//
//     if (!ncdf_parallel_read(cdfid, varid, var, sel, strided, nullptr, data, nullptr, ncdf_readers_here()))
//         ...the single read...
#pragma once

#include <cstddef>
#include <cstdint>

#include "hyperslab.h"
#include "packing.h"

// How many workers a read may use, the least bytes of result that pay for
// them, and whether to use only cores that no other runnable process holds
// at the time of the read (workers on busy cores would only slow the read).
struct ncdf_readers {
    int workers;
    size_t min_bytes;
    bool idle_only;
};

// This machine's: a worker per core the process may run on, at most
// VYR_NCDF_READERS (1 turns the workers off), on idle cores only, for reads
// of 16 MiB or more. Read once.
ncdf_readers ncdf_readers_here();

// Reads the selection sel of the variable into data, as the single read
// would leave it (the host elements of its memory type; decoded by pk into
// pk->result when pk is given, the missing count into *missing), with the
// work split at chunk boundaries among worker processes, each of which
// opens the file itself and hands its part back through a pipe. Only for a
// chunked, filtered variable of a local netCDF-4 file that this process has
// open for reading alone, with no writer of the same file, and a result of
// readers.min_bytes or more. Returns false, having changed nothing the
// caller relies on, when the read is not for workers or any worker failed:
// the caller then reads as usual, and the library's results, messages and
// codes are what the user sees.
bool ncdf_parallel_read(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, bool strided,
                        const ncdf_packing *pk, void *data, int64_t *missing, const ncdf_readers &readers);
