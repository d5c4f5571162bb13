// NCDF_VARGET and NCDF_VARGET1: reading variable data into the caller's
// variable.
//
// The library reads straight into the storage of the host value the caller
// ends up with: the element widths of the six external types equal those of
// the host types they map to, so no element passes through a buffer here.
// An output variable that already holds an array of the result's type and
// shape is refilled in place, so a loop of equal reads allocates nothing.
//
//     NCDF_VARGET, id, 'temp', slab, COUNT=[100, 1], OFFSET=[0, t]
//     NCDF_VARGET1, id, 'temp', x, OFFSET=[3, t]
#include "hyperslab.h"
#include "routines.h"
#include "strided.h"

namespace {

// The host type of a variable's data; a type the classic format does not
// have is a file format error.
int result_type(const ncdf_var &var, int varid) {
    if (var.type < NC_BYTE || var.type > NC_DOUBLE)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADVARID, VYR_MSG_IO_ERROR, varid);
    return vyr_types[var.type];
}

// The single element at start_v, stored into out as a scalar. A type of
// another format is refused after the read, except those whose element would
// not fit the buffer (a compound of netCDF-4) or whose read allocates (a
// string): those are refused before it.
void read_element(int cdfid, int varid, const ncdf_var &var, VYR_VPTR out) {
    VYR_ALLTYPES buffer{}; // room for 8 bytes, the widest numeric element
    if (var.type < NC_BYTE || var.type > NC_UINT64) result_type(var, varid);
    ncerr = 0;
    if (ncdf_get_element(cdfid, varid, var.rank, start_v, &buffer) == -1) error_putget(ncerr, cdfid, varid);
    VYR_StoreScalar(out, result_type(var, varid), &buffer);
}

// Whether out already is an array of type whose dimensions are the counts.
bool fits_in_place(VYR_VPTR out, int type, int rank) {
    if (!(out->flags & VYR_V_ARR) || (out->flags & VYR_V_STRUCT) || out->type != type) return false;
    const VYR_ARRAY *arr = out->value.arr;
    if (arr->n_dim != rank) return false;
    for (int k = 0; k < rank; k++)
        if (arr->dim[k] != count_v[rank - 1 - k]) return false;
    return true;
}

// The counts of a read of rank > 0, into count_v, after OFFSET and STRIDE:
// COUNT reduced to what the file holds (and left holding the counts used),
// or, without COUNT, all that the offset and stride reach.
void work_out_read_counts(int cdfid, int varid, const ncdf_var &var) {
    take_keyword(KEY_COUNT, keycount_v, count_v, var.rank);
    refuse_zero_stride(var.rank);
    if (keycount_v)
        reduce_read_counts(cdfid, varid, var, keycount_v);
    else
        derive_read_counts(cdfid, varid, var);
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

// The destination of a read of type and the counts in count_v into out.
destination make_or_reuse(VYR_VPTR out, int type, int rank) {
    if (fits_in_place(out, type, rank)) return {REFILLED, out->value.arr->data, nullptr};

    // The dimensions are taken before out is touched: out may be the very
    // value handed over as COUNT, and replacing out frees it.
    VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
    bool all_ones = true;
    for (int k = 0; k < rank; k++) {
        dims[k] = count_v[rank - 1 - k];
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
        d.made->type = static_cast<uint8_t>(type);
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
    const int r = c.var.rank;
    reset_vectors();
    take_keyword(KEY_OFFSET, keystart_v, start_v, r);
    take_keyword(KEY_STRIDE, keystride_v, stride_v, r);

    if (r == 0) { // a scalar variable: COUNT is not looked at
        read_element(c.cdfid, c.varid, c.var, out);
        if (c.kwfree) VYR_KWFree();
        return;
    }

    work_out_read_counts(c.cdfid, c.varid, c.var);
    destination dest = make_or_reuse(out, result_type(c.var, c.varid), r);

    ncerr = 0;
    int got = keystride_v ? ncdf_get_strided(c.cdfid, c.varid, c.var.type, c.var.rank, start_v, count_v,
                                             stride_v, dest.data)
                          : ncvarget(c.cdfid, c.varid, start_v, count_v, dest.data);
    if (got == -1) error_putget(ncerr, c.cdfid, c.varid);

    settle(dest, out);
    if (c.kwfree) VYR_KWFree();
}

void VYR_ncdf_varget1(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    putget_call c{};
    putget_start(c, PUTGET_READ_ONE, argc, argv, argk);
    // Only the element's index is needed; STRIDE is accepted and unused.
    for (long &s : start_v) s = 0;
    take_keyword(KEY_OFFSET, keystart_v, start_v, c.var.rank);

    read_element(c.cdfid, c.varid, c.var, c.args[2]);
    if (c.kwfree) VYR_KWFree();
}
