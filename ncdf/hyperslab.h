// Internal to the module: the COUNT, OFFSET and STRIDE selection that
// NCDF_VARGET, NCDF_VARGET1 and NCDF_VARPUT share (hyperslab.cpp). A data
// routine's call record holds its keywords and its selection; every helper
// below takes the selection it works on as a parameter.
//
//     putget_call c{};
//     putget_start(c, PUTGET_READ, argc, argv, argk);   // ids, keywords, c.var
//     take_keyword(KEY_OFFSET, c.keys.offset, c.sel.start, c.var.rank);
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

// The keywords of a data routine's call: the caller's own values of COUNT,
// OFFSET, STRIDE (null when absent), the flags /DECODE and /ENCODE, and the
// variable that MISSING names.
struct putget_keys {
    VYR_VPTR count, offset, stride;
    int decode, encode;
    VYR_VPTR missing;
};

// The working vectors, in netCDF order. The version-2 interface reads C
// `long` vectors, so they are `long`: a 32-bit vector would hand the library
// two of our entries per entry it reads. Made by putget_start with start 0,
// count 1, stride 1 in all entries.
struct ncdf_selection {
    long start[VYR_MAX_ARRAY_DIM];
    long count[VYR_MAX_ARRAY_DIM];
    long stride[VYR_MAX_ARRAY_DIM];
};

// Start 0, count 1, stride 1 in all entries.
ncdf_selection whole_first_elements();

// The working vectors as the library's own (version-3) calls take them:
// size_t starts and counts, ptrdiff_t strides.
struct ncdf_slab {
    size_t start[VYR_MAX_ARRAY_DIM];
    size_t count[VYR_MAX_ARRAY_DIM];
    ptrdiff_t stride[VYR_MAX_ARRAY_DIM];
};

// The first rank entries of sel, which the checks have found non-negative.
ncdf_slab slab_of(const ncdf_selection &sel, int rank);

// The selection sel cut into pieces of at most `most`
// elements (or of one index of the fastest dimension, when that run alone is
// longer), in storage order: each piece's elements follow the previous
// piece's in the result. The pieces cut the slowest dimension that has to be
// cut, so each is one hyperslab with the selection's stride. A read or write
// converted, decoded or packed through a small buffer goes piece by piece.
//
//     ncdf_pieces p;
//     ncdf_first_piece(&p, sel, var.rank, 1 << 18);
//     while (ncdf_next_piece(&p, sel)) ... p.start, p.count; data + p.first ...
struct ncdf_pieces {
    int k;       // the dimension that is cut
    long inner;  // elements of one index of dimension k
    long block;  // indices of dimension k per piece
    long j;      // the first index of dimension k in the next piece
    long idx[VYR_MAX_ARRAY_DIM]; // the index of each dimension before k
    long start[VYR_MAX_ARRAY_DIM], count[VYR_MAX_ARRAY_DIM]; // the piece's selection
    size_t first, n; // where its elements go in the result, and how many
};

// Sets p before the first piece of sel, of rank 1 or more, whose counts are
// all positive.
void ncdf_first_piece(ncdf_pieces *p, const ncdf_selection &sel, int rank, long most);

// Moves to the next piece of sel (the one p was set for); false after the
// last.
bool ncdf_next_piece(ncdf_pieces *p, const ncdf_selection &sel);

// The piece as the library's own (version-3) calls take it, the stride
// that of sel.
ncdf_slab slab_of_piece(const ncdf_pieces &p, const ncdf_selection &sel, int rank);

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

// A data routine's call: its arguments and keywords after keyword
// processing, the dataset and variable they name, and its selection.
struct putget_call {
    VYR_VPTR args[3];
    int kwfree; // whether VYR_KWFree is due at the end
    putget_keys keys;
    int cdfid;
    int varid;
    ncdf_var var;
    ncdf_selection sel;
};

// The common start of the data routines: keywords (into c.keys), the
// dataset id, the variable id, for a read the check that args[2] is a named
// variable, then the variable's description (ncdf_inquire_var) and the
// selection's first entries (whole_first_elements).
void putget_start(putget_call &c, putget_kind kind, int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);

// One element at the index start (rank entries): ncvarget1 and ncvarput1
// without the version-2 layer's conversions. Return the library's status, a
// system error as NC_SYSERR (ncdf_v2_code), as ncdf_get does.
int ncdf_get_element(int cdfid, int varid, int rank, const long *start, void *value);
int ncdf_put_element(int cdfid, int varid, int rank, const long *start, const void *value);

enum ncdf_keyword { KEY_COUNT, KEY_OFFSET, KEY_STRIDE };

// Ends the call when an element of value that the keyword uses (its last
// rank, or its first rank when front) is a float without an integer value
// (NaN, an infinity) or beyond the INT64 range, which the host's conversion
// would turn into 0. take_keyword checks the last rank itself.
void refuse_unfit_floats(ncdf_keyword which, VYR_VPTR value, int rank, bool front = false);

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

// Ends the call when a stride entry of sel among the first rank is 0
// (counts are worked out by dividing by it).
void refuse_zero_stride(const ncdf_selection &sel, int rank);

// The counts of a read without COUNT, into sel: as many elements of each
// dimension as the offset and stride reach. A dimension that yields none (an
// empty record dimension, an offset at or past its end) ends the call.
void derive_read_counts(int cdfid, int varid, const ncdf_var &var, ncdf_selection &sel);

// The counts of a read with COUNT, in sel: a COUNT of 0 ends the call; a
// count that reaches past a dimension's end is reduced to what is there,
// with an informational message per dimension. The counts used are then
// written back, in host order, into count (the caller's COUNT) when it is a
// LONG array.
void reduce_read_counts(int cdfid, int varid, const ncdf_var &var, ncdf_selection &sel, VYR_VPTR count);

// Ends a strided write of sel whose last index lies past a dimension's
// current length; on an unlimited dimension it may reach the length itself
// (one new record), on a fixed one not.
void check_strided_write(int cdfid, const ncdf_var &var, const ncdf_selection &sel);

// While verbose, when code is NC_EINVALCOORDS: a note naming the first
// dimension of var whose position in start (netCDF order) is at or past its
// length, with the variable, the position and the length, to go before the
// message that reports code, whose ids alone would mislead. A write may
// start past the end of an unlimited dimension, which is not named then.
void note_position_refused(int code, int cdfid, int varid, const ncdf_var &var, const long *start, bool writing);

// Ends a read whose selection holds no element: cause is NC_EINVAL for a
// COUNT of 0, NC_EINVALCOORDS for an offset at or beyond a dimension's end.
[[noreturn]] void refuse_empty_read(int cdfid, int varid, int cause);

// The product of the first rank counts of sel, saturated at INT64_MAX.
int64_t count_product(const ncdf_selection &sel, int rank);
