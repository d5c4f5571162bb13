// Internal to the module: the COUNT, OFFSET and STRIDE selection that
// NCDF_VARGET, NCDF_VARGET1 and NCDF_VARPUT share (hyperslab.cpp).
//
//     putget_call c{};
//     putget_start(c, PUTGET_READ, argc, argv, argk);   // ids and c.var
//     reset_vectors();
//     take_keyword(KEY_OFFSET, keystart_v, start_v, c.var.rank);
#pragma once

#include <netcdf.h>

#include <cstddef>
#include <cstdint>

#include "vyr_host.h"

// Enable masks of putget_keywords: COUNT has 1, OFFSET and STRIDE 3.
constexpr int PUTGET_MASK_RW = 1;     // NCDF_VARGET, NCDF_VARPUT: all three
constexpr int PUTGET_MASK_GET1 = 2;   // NCDF_VARGET1: OFFSET and STRIDE
constexpr int PUTGET_MASK_DECODE = 4; // the reads: DECODE and MISSING
constexpr int PUTGET_MASK_ENCODE = 8; // NCDF_VARPUT: ENCODE

extern const VYR_KW_PAR putget_keywords[];

// The caller's own keyword values (null when absent), valid during one call.
extern VYR_VPTR keycount_v, keystart_v, keystride_v;
// The flags /DECODE and /ENCODE, and the variable that MISSING names.
extern int is_decode, is_encode;
extern VYR_VPTR keymissing_v;

// The working vectors, in netCDF order. The version-2 interface reads C
// `long` vectors, so they are `long`: a 32-bit vector would hand the library
// two of our entries per entry it reads.
extern long start_v[VYR_MAX_ARRAY_DIM];
extern long count_v[VYR_MAX_ARRAY_DIM];
extern long stride_v[VYR_MAX_ARRAY_DIM];

// Start 0, count 1, stride 1 in all entries.
void reset_vectors();

// The working vectors as the library's own (version-3) calls take them:
// size_t starts and counts, ptrdiff_t strides.
struct ncdf_slab {
    size_t start[VYR_MAX_ARRAY_DIM];
    size_t count[VYR_MAX_ARRAY_DIM];
    ptrdiff_t stride[VYR_MAX_ARRAY_DIM];
};

// The first rank entries of the working vectors, which the checks have
// found non-negative.
ncdf_slab slab_of(int rank);

// The selection of the working vectors cut into pieces of at most `most`
// elements (or of one index of the fastest dimension, when that run alone is
// longer), in storage order: each piece's elements follow the previous
// piece's in the result. The pieces cut the slowest dimension that has to be
// cut, so each is one hyperslab with the selection's stride. A read or write
// converted, decoded or packed through a small buffer goes piece by piece.
//
//     ncdf_pieces p;
//     ncdf_first_piece(&p, var.rank, 1 << 18);
//     while (ncdf_next_piece(&p)) ... p.start, p.count; data + p.first ...
struct ncdf_pieces {
    int k;       // the dimension that is cut
    long inner;  // elements of one index of dimension k
    long block;  // indices of dimension k per piece
    long j;      // the first index of dimension k in the next piece
    long idx[VYR_MAX_ARRAY_DIM]; // the index of each dimension before k
    long start[VYR_MAX_ARRAY_DIM], count[VYR_MAX_ARRAY_DIM]; // the piece's selection
    size_t first, n; // where its elements go in the result, and how many
};

// Sets p before the first piece of a selection of rank 1 or more, whose
// counts are all positive.
void ncdf_first_piece(ncdf_pieces *p, int rank, long most);

// Moves to the next piece; false after the last.
bool ncdf_next_piece(ncdf_pieces *p);

// The piece as the library's own (version-3) calls take it, the stride
// that of the working vectors.
ncdf_slab slab_of_piece(const ncdf_pieces &p, int rank);

// What the data routines need to know of a variable.
struct ncdf_var {
    nc_type type;
    int rank;
    int dimids[VYR_MAX_ARRAY_DIM];
};

// ncvarinq; ends the call through error_varinq when it fails and with the
// host's dimension-count error (action 3) for a rank above 8, before any
// working vector is filled.
void ncdf_inquire_var(int cdfid, int varid, ncdf_var *var);

// What a data routine does: which keywords it takes, and whether its third
// argument receives the data (and so must be a named variable).
enum putget_kind {
    PUTGET_READ,     // NCDF_VARGET: COUNT, OFFSET, STRIDE
    PUTGET_READ_ONE, // NCDF_VARGET1: OFFSET, STRIDE
    PUTGET_WRITE,    // NCDF_VARPUT: COUNT, OFFSET, STRIDE
};

// A data routine's call: its arguments after keyword processing, and the
// dataset and variable they name.
struct putget_call {
    VYR_VPTR args[3];
    int kwfree; // whether VYR_KWFree is due at the end
    int cdfid;
    int varid;
    ncdf_var var;
};

// The common start of the data routines: keywords, the dataset id, the
// variable id, for a read the check that args[2] is a named variable, then
// the variable's description (ncdf_inquire_var).
void putget_start(putget_call &c, putget_kind kind, int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);

// One element at the index start (rank entries): ncvarget1 and ncvarput1
// without the version-2 layer's conversions. Return the library's status, a
// system error as NC_SYSERR (ncdf_v2_code), as ncdf_get does.
int ncdf_get_element(int cdfid, int varid, int rank, const long *start, void *value);
int ncdf_put_element(int cdfid, int varid, int rank, const long *start, const void *value);

enum ncdf_keyword { KEY_COUNT, KEY_OFFSET, KEY_STRIDE };

// Takes a keyword's value into its working vector: reversed into netCDF
// order, the caller's last `rank` elements used, each checked for being
// non-negative. Nothing happens when value is null. Any converted copy of
// value is freed before the call returns; value itself is not changed.
void take_keyword(ncdf_keyword which, VYR_VPTR value, long *vec, int rank);

// The dimension's current length (for the record dimension, the records
// now in the file); ends the call through error_diminq when it fails.
long dimension_length(int cdfid, int dimid);

// How many elements of a dimension of length len a selection from start by
// stride reaches: every index start, start+stride, ... below len. Zero or
// less when start lies at or beyond the end.
long elements_in_reach(long len, long start, long stride);

// The last index a selection from start of count elements by stride
// reaches, start + (count - 1) * stride; LONG_MAX when that overflows (it
// then lies past the end of any dimension).
long last_index(long start, long count, long stride);

// Ends the call when a stride entry among the first rank is 0 (counts are
// worked out by dividing by it).
void refuse_zero_stride(int rank);

// The counts of a read without COUNT: as many elements of each dimension as
// the offset and stride reach. A dimension that yields none (an empty record
// dimension, an offset at or past its end) ends the call.
void derive_read_counts(int cdfid, int varid, const ncdf_var &var);

// The counts of a read with COUNT: a COUNT of 0 ends the call; a count that
// reaches past a dimension's end is reduced to what is there, with an
// informational message per dimension. The counts used are then written back,
// in host order, into count (the caller's COUNT) when it is a LONG array.
void reduce_read_counts(int cdfid, int varid, const ncdf_var &var, VYR_VPTR count);

// Ends a strided write whose last index lies past a dimension's current
// length; on an unlimited dimension it may reach the length itself (one new
// record), on a fixed one not.
void check_strided_write(int cdfid, const ncdf_var &var);

// Ends a read whose selection holds no element: cause is NC_EINVAL for a
// COUNT of 0, NC_EINVALCOORDS for an offset at or beyond a dimension's end.
[[noreturn]] void refuse_empty_read(int cdfid, int varid, int cause);

// The product of the first rank counts, saturated at INT64_MAX.
int64_t count_product(int rank);
