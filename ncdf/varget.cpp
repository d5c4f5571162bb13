// NCDF_VARGET and NCDF_VARGET1: reading variable data into the caller's
// variable.
//
// The library reads straight into the storage of the host value the caller
// ends up with: each type's host type has the width of its external type
// (UBYTE and INT64 included), or the library's typed call converts into the
// wider host type as it reads (USHORT into LONG, UINT and UINT64 into INT64),
// so no element passes through a buffer here. Strings arrive as the
// library's own copies, which are stored into the host's string slots and
// freed. An output variable that already holds an array of the result's type
// and shape is refilled in place, so a loop of equal reads allocates nothing.
//
//     NCDF_VARGET, id, 'temp', slab, COUNT=[100, 1], OFFSET=[0, t]
//     NCDF_VARGET1, id, 'temp', x, OFFSET=[3, t]
#include "chunk_cache.h"
#include "data_calls.h"
#include "errors.h"
#include "messages.h"
#include "aggregate.h"
#include "packing.h"
#include "parallel_read.h"
#include "routines.h"
#include "strided.h"
#include "types.h"

#include <cstring>
#include "user_types.h"

namespace {

// The host type of a variable's data; a type of no atomic kind (compound,
// vlen, enum, opaque) is a file format error.
int result_type(const ncdf_var &var, int varid) {
    int host = host_type_of(var.type);
    if (host == VYR_TYP_UNDEF)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADVARID, VYR_MSG_IO_ERROR, varid);
    return host;
}

// Elements per library call of a converting read. The library converts
// through a buffer of its own as large as the call's data: one call for a
// whole variable of 256 MiB would have it map, fault in and free 256 MiB
// beside the result, where calls of half a megabyte of the file's data keep
// that buffer in a core's cache. A 256 MiB USHORT variable of a netCDF-4
// file reads in 0.08 s instead of 0.2 s.
constexpr long converting_piece = 1L << 18;

// A contiguous read of sel converted by the library (memory is not the
// variable's own type), made in calls of at most converting_piece elements,
// each straight into its place in data (host elements of width bytes); the
// stride is 1, as no STRIDE was given. Returns the library's status, at the
// first failure.
int read_converting(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, nc_type memory,
                    char *data, size_t width) {
    const int r = var.rank;
    if (r == 0) {
        const ncdf_slab slab = slab_of(sel, r);
        return ncdf_get(cdfid, varid, memory, slab.start, slab.count, nullptr, data);
    }
    ncdf_pieces p;
    ncdf_first_piece(&p, sel, r, converting_piece);
    while (ncdf_next_piece(&p, sel)) {
        const ncdf_slab piece = slab_of_piece(p, sel, r);
        int st = ncdf_get(cdfid, varid, memory, piece.start, piece.count, nullptr, data + p.first * width);
        if (st != NC_NOERR) return st;
    }
    return NC_NOERR;
}

// Reads the selection sel (strided or not) into data,
// n elements of the variable's host type; a string variable's texts go into
// the host string slots at data. A UINT64 value beyond INT64 and every
// failure of the library end the call. A strided read of a type the host
// holds in its own width goes through ncdf_get_strided; the library's typed
// calls convert the others, a contiguous selection in pieces.
void read_slab(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, void *data, VYR_MEMINT n,
               bool strided) {
    const nc_type memory = ncdf_type_of(var.type)->memory;
    int r;
    if (strided && memory == var.type && memory != NC_STRING) {
        ncerr = 0;
        r = ncdf_get_strided(cdfid, varid, var.type, var.rank, sel.start, sel.count, sel.stride, data) == -1
                ? ncerr
                : NC_NOERR;
    } else {
        const ncdf_slab slab = slab_of(sel, var.rank);
        const ptrdiff_t *stride = strided ? slab.stride : nullptr;
        if (memory == NC_STRING) {
            VYR_VPTR room = nullptr;
            char **got = ncdf_pointer_room(n, &room);
            r = ncdf_get(cdfid, varid, NC_STRING, slab.start, slab.count, stride, got);
            if (r == NC_NOERR) r = ncdf_take_strings(got, static_cast<VYR_STRING *>(data), n);
            VYR_Deltmp(room);
        } else if (memory != var.type && !strided) {
            const size_t width = static_cast<size_t>(nctypelen(memory));
            r = read_converting(cdfid, varid, var, sel, memory, static_cast<char *>(data), width);
        } else {
            r = ncdf_get(cdfid, varid, memory, slab.start, slab.count, stride, data);
        }
    }
    if (r == NC_ERANGE && var.type == NC_UINT64) {
        char name[NC_MAX_NAME + 1] = "";
        nc_inq_varname(cdfid, varid, name);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_VAR_BEYOND_INT64, VYR_MSG_ERROR, name);
    }
    note_position_refused(r, cdfid, varid, var, sel.start, false);
    if (r != NC_NOERR) error_putget(r, cdfid, varid);
}

// The single element at start, stored into out as a scalar. A type of no
// atomic kind is refused before the read, so that nothing is read into a
// buffer too small for it.
void read_element(int cdfid, int varid, const ncdf_var &var, const long *start, VYR_VPTR out) {
    const int host = result_type(var, varid);
    const nc_type memory = ncdf_type_of(var.type)->memory;
    VYR_ALLTYPES buffer{}; // room for 8 bytes, the widest numeric element, or a string slot
    if (memory == var.type && memory != NC_STRING) { // in its own width: the direct call
        ncerr = 0;
        int r = ncdf_get_element(cdfid, varid, var.rank, start, &buffer);
        note_position_refused(r, cdfid, varid, var, start, false);
        if (r != NC_NOERR) error_putget(r, cdfid, varid);
    } else {
        ncdf_selection one = whole_first_elements();
        std::memcpy(one.start, start, sizeof one.start);
        read_slab(cdfid, varid, var, one, host == VYR_TYP_STRING ? static_cast<void *>(&buffer.str) : &buffer, 1,
                  false);
    }
    VYR_StoreScalar(out, host, &buffer);
    if (host == VYR_TYP_STRING) VYR_StrStore(&buffer.str, nullptr); // StoreScalar took a copy
}

// The single element at start, decoded (packing.h) and stored into out as a
// FLOAT or DOUBLE scalar, its missing count into the MISSING variable
// (null when absent); only numeric types come here.
void read_decoded_element(int cdfid, int varid, const ncdf_var &var, const long *start, VYR_VPTR out,
                          VYR_VPTR missing_out) {
    VYR_ALLTYPES buffer{}; // the stored element in its own type, 8 bytes at most
    ncerr = 0;
    int r = ncdf_get_element(cdfid, varid, var.rank, start, &buffer);
    note_position_refused(r, cdfid, varid, var, start, false);
    if (r != NC_NOERR) error_putget(r, cdfid, varid);
    ncdf_packing pk;
    packing_inquire(cdfid, varid, var, &pk);
    VYR_ALLTYPES value{};
    const bool missing = decode_element(pk, &buffer, &value);
    VYR_StoreScalar(out, pk.result, &value);
    report_missing(missing_out, missing);
}

// A read of a variable joined across files (aggregate.h): each file's
// share read as from one file, decoded with that file's own attributes into
// the first file's decoded type.
struct joined_read {
    bool decoding;
    bool strided;
    int result; // the decoded type
    int64_t missing;
};

int read_share(int ncid, int varid, const ncdf_var &var, const ncdf_selection &sel, void *into, void *context) {
    auto &j = *static_cast<joined_read *>(context);
    if (j.decoding) {
        ncdf_packing pk;
        packing_inquire(ncid, varid, var, &pk);
        pk.result = j.result;
        j.missing += decode_read(ncid, varid, var, sel, pk, j.strided, into);
    } else {
        read_slab(ncid, varid, var, sel, into, count_product(sel, var.rank), j.strided);
    }
    return NC_NOERR;
}

// The single element at start of a joined variable, read from the file that
// holds it and stored into out as a scalar (decoded, when decoding); false
// when the variable is not joined.
bool read_joined_element(const putget_call &c, bool decoding, VYR_VPTR out) {
    int k = -1;
    if (!ncdf_agg_joins(c.cdfid, c.varid, c.var, &k)) return false;
    ncdf_selection one = c.sel;
    for (int d = 0; d < c.var.rank; d++) one.count[d] = one.stride[d] = 1;
    ncdf_packing pk;
    if (decoding) packing_inquire(c.cdfid, c.varid, c.var, &pk);
    const int host = decoding ? pk.result : result_type(c.var, c.varid);
    VYR_ALLTYPES buffer{};
    joined_read j{decoding, false, decoding ? pk.result : 0, 0};
    void *into = host == VYR_TYP_STRING ? static_cast<void *>(&buffer.str) : &buffer;
    int st = ncdf_agg_read(c.cdfid, c.varid, c.var, one, k, host, decoding, into, read_share, &j);
    if (st != NC_NOERR) error_putget(st, c.cdfid, c.varid);
    VYR_StoreScalar(out, host, &buffer);
    if (host == VYR_TYP_STRING) VYR_StrStore(&buffer.str, nullptr);
    report_missing(c.keys.missing, j.missing);
    return true;
}

// Whether out already is an array of type whose dimensions are the counts.
bool fits_in_place(VYR_VPTR out, int type, const long *count, int rank) {
    if (!(out->flags & VYR_V_ARR) || (out->flags & VYR_V_STRUCT) || out->type != type) return false;
    const VYR_ARRAY *arr = out->value.arr;
    if (arr->n_dim != rank) return false;
    for (int k = 0; k < rank; k++)
        if (arr->dim[k] != count[rank - 1 - k]) return false;
    return true;
}

// The counts of a read of rank > 0, into c.sel, after OFFSET and STRIDE:
// COUNT reduced to what the file holds (and left holding the counts used),
// or, without COUNT, all that the offset and stride reach.
void work_out_read_counts(putget_call &c) {
    take_keyword(KEY_COUNT, c.keys.count, c.sel.count, c.var.rank);
    refuse_zero_stride(c.sel, c.var.rank);
    if (c.keys.count)
        reduce_read_counts(c.cdfid, c.varid, c.var, c.sel, c.keys.count);
    else
        derive_read_counts(c.cdfid, c.varid, c.var, c.sel);
}

// Where a read lands. The output's own array is refilled in place
// (REFILLED), or a new value is made that becomes the output's value once
// the read succeeds (MADE, handed over by settle).
enum destination_kind { REFILLED, MADE };

struct destination {
    destination_kind kind;
    void *data;       // where the library writes the elements
    VYR_VPTR made;    // the new value, for MADE
};

// The destination of a read of type and of count elements (rank entries)
// into out.
destination make_or_reuse(VYR_VPTR out, int type, const long *count, int rank) {
    if (fits_in_place(out, type, count, rank)) return {REFILLED, out->value.arr->data, nullptr};

    // The dimensions are taken before out is touched: out may be the very
    // value handed over as COUNT, and replacing out frees it.
    VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
    bool all_ones = true;
    for (int k = 0; k < rank; k++) {
        dims[k] = count[rank - 1 - k];
        all_ones = all_ones && dims[k] == 1;
    }

    // The old value goes first, so that it and the new array never occupy
    // memory together.
    VYR_ALLTYPES minus_one{};
    minus_one.l = -1;
    VYR_StoreScalar(out, VYR_TYP_LONG, &minus_one);

    destination d{MADE, nullptr, nullptr};
    if (all_ones) { // a single element is a scalar
        d.made = VYR_Gettmp();
        d.made->value = VYR_ALLTYPES{};
        d.made->type = static_cast<uint8_t>(type);
        if (type == VYR_TYP_STRING) d.made->flags |= VYR_V_DYNAMIC;
        d.data = &d.made->value;
    } else {
        d.data = VYR_MakeTempArray(type, rank, dims, VYR_ARR_INI_NOP, &d.made);
    }
    return d;
}

// After a successful read: a made value becomes out's value.
void settle(const destination &d, VYR_VPTR out) {
    if (d.kind == MADE) VYR_VarCopy(d.made, out);
}

} // namespace

void VYR_ncdf_varget(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    putget_call c{};
    putget_start(c, PUTGET_READ, argc, argv, argk);
    VYR_VPTR out = c.args[2];
    if (ncdf_is_user_type(c.var.type)) return ncdf_user_varget(c, out, false);
    const int r = c.var.rank;
    const bool decoding = decode_requested(c.var, c.keys);
    take_keyword(KEY_OFFSET, c.keys.offset, c.sel.start, r);
    take_keyword(KEY_STRIDE, c.keys.stride, c.sel.stride, r);

    if (r == 0) { // a scalar variable: COUNT is not looked at
        if (decoding) {
            read_decoded_element(c.cdfid, c.varid, c.var, c.sel.start, out, c.keys.missing);
        } else {
            read_element(c.cdfid, c.varid, c.var, c.sel.start, out);
            report_missing(c.keys.missing, 0); // text under /DECODE
        }
        if (c.kwfree) VYR_KWFree();
        return;
    }

    work_out_read_counts(c);
    ncdf_packing pk;
    if (decoding) packing_inquire(c.cdfid, c.varid, c.var, &pk);
    destination dest = make_or_reuse(out, decoding ? pk.result : result_type(c.var, c.varid), c.sel.count, r);

    const bool strided = c.keys.stride != nullptr;
    int64_t missing = 0;
    int joined_at = -1;
    const bool joined = ncdf_agg_joins(c.cdfid, c.varid, c.var, &joined_at);
    if (!joined) ncdf_fit_chunk_cache(c.cdfid, c.varid, c.var, c.sel);
    if (joined) {
        joined_read j{decoding, strided, decoding ? pk.result : 0, 0};
        const int host = decoding ? pk.result : result_type(c.var, c.varid);
        int st = ncdf_agg_read(c.cdfid, c.varid, c.var, c.sel, joined_at, host, decoding, dest.data, read_share, &j);
        if (st != NC_NOERR) error_putget(st, c.cdfid, c.varid);
        missing = j.missing;
    } else if (ncdf_parallel_read(c.cdfid, c.varid, c.var, c.sel, strided, decoding ? &pk : nullptr, dest.data,
                                  &missing, ncdf_readers_here())) {
        // read by workers; when any of them fails, it returns false and the single read runs
    } else if (decoding) {
        missing = decode_read(c.cdfid, c.varid, c.var, c.sel, pk, strided, dest.data);
    } else {
        read_slab(c.cdfid, c.varid, c.var, c.sel, dest.data, count_product(c.sel, r), strided);
    }

    settle(dest, out);
    report_missing(c.keys.missing, missing);
    if (c.kwfree) VYR_KWFree();
}

void VYR_ncdf_varget1(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    putget_call c{};
    putget_start(c, PUTGET_READ_ONE, argc, argv, argk);
    if (ncdf_is_user_type(c.var.type)) return ncdf_user_varget(c, c.args[2], true);
    const bool decoding = decode_requested(c.var, c.keys);
    // Only the element's index is needed; STRIDE is accepted and unused.
    take_keyword(KEY_OFFSET, c.keys.offset, c.sel.start, c.var.rank);

    if (read_joined_element(c, decoding, c.args[2])) {
        // many files as one: done
    } else if (decoding) {
        read_decoded_element(c.cdfid, c.varid, c.var, c.sel.start, c.args[2], c.keys.missing);
    } else {
        read_element(c.cdfid, c.varid, c.var, c.sel.start, c.args[2]);
        report_missing(c.keys.missing, 0); // text under /DECODE
    }
    if (c.kwfree) VYR_KWFree();
}
