// Internal to the module: the chunk cache of a variable, sized before each
// read (chunk_cache.cpp).
//
//     ncdf_fit_chunk_cache(c.cdfid, c.varid, c.var, c.sel);   // before reading c.sel
#pragma once

#include <cstddef>

#include "hyperslab.h"

// Before a read of sel: when the chunks the selection touches, some of
// them in part, take more bytes than the variable's chunk cache holds and
// no more than the cap (ncdf_cache_cap), raises the cache to hold them all,
// so that the next read of the rest of those chunks finds them inflated.
// Never lowers a cache, nor touches one set by NCDF_VARCACHE; quiet about
// any failure (the read goes on with the cache there is).
void ncdf_fit_chunk_cache(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel);

// The bytes of the chunks that sel touches, 0 when the variable is not
// chunked (or is of strings); at most ncdf_cache_cap() + 1.
size_t ncdf_chunk_bytes_touched(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel);

// The most bytes the module gives one variable's cache by itself: 256 MiB
// or an eighth of the memory, whichever is less, unless VYR_NCDF_CACHE_MAX
// (bytes) says otherwise; 0 turns the sizing off. Read once.
size_t ncdf_cache_cap();

// The smallest prime at least n.
size_t ncdf_prime_at_least(size_t n);
