// Converting writes in pieces (converting_put.h). A DOUBLE array written to a
// FLOAT variable used to be converted whole first, so that the peak memory
// was the data plus a whole converted copy. Here the selection is cut into
// hyperslabs of at most ncdf_put_piece elements, in the value's storage
// order; each piece of the value is copied into a small temporary, converted
// by the host (the same conversion as of the whole value) and written.
//
// A selection that reaches past a fixed dimension is not cut: the library
// refuses such a write before it writes anything, while pieces would write
// the ones within reach first. Those writes take the whole conversion, as
// before, and fail as before.
//
//     NCDF_VARPUT, id, 'temp', RAMP(1000, 1000, /DOUBLE)   # FLOAT temp(1000, 1000)
#include "converting_put.h"

#include <cstring>

#include "data_calls.h"
#include "dim_inquiry.h"
#include "types.h"
#include "values.h"

namespace {

// The host type of a variable's data when it is a number type (the type
// table's); 0 for strings and the types of no atomic kind.
int numeric_host_type(nc_type type) {
    const ncdf_type *t = ncdf_type_of(type);
    return (t && ncdf_host_width(t->host)) ? t->host : 0;
}

// Whether every fixed dimension holds the whole selection sel. The unlimited
// ones grow as the pieces are written, as they would for the whole write.
bool within_fixed_dimensions(int cdfid, const ncdf_var &var, const ncdf_selection &sel, bool strided) {
    bool unlimited[VYR_MAX_ARRAY_DIM];
    ncdf_mark_unlimited(cdfid, var.rank, var.dimids, unlimited);
    for (int i = 0; i < var.rank; i++) {
        if (unlimited[i]) continue;
        size_t len = 0;
        if (nc_inq_dimlen(cdfid, var.dimids[i], &len) != NC_NOERR) return false;
        const long start = sel.start[i], count = sel.count[i], step = strided ? sel.stride[i] : 1;
        if (count < 1 || step < 1 || start < 0) return false;
        if (static_cast<size_t>(start) + static_cast<size_t>(count - 1) * static_cast<size_t>(step) >= len)
            return false;
    }
    return true;
}

VYR_VPTR converted(VYR_VPTR piece, int host_type) {
    if (host_type == VYR_TYP_BYTE) return VYR_CvtByte(1, &piece);
    return VYR_VarTypeConvert(piece, host_type);
}

} // namespace

bool ncdf_converts_in_pieces(VYR_VPTR value, nc_type type) {
    if (!(value->flags & VYR_V_ARR) || (value->flags & VYR_V_STRUCT)) return false;
    int target = numeric_host_type(type);
    if (!target) return false;
    if (value->type == target || !ncdf_host_width(value->type)) return false;
    return value->value.arr->n_elts > ncdf_put_piece;
}

int ncdf_put_converting(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, VYR_VPTR value,
                        bool strided) {
    const int r = var.rank;
    if (r == 0 || !within_fixed_dimensions(cdfid, var, sel, strided)) return NCDF_WRITE_WHOLE;
    if (count_product(sel, r) <= ncdf_put_piece) return NCDF_WRITE_WHOLE; // one piece: nothing to gain

    const int target = numeric_host_type(var.type);
    const nc_type memory = ncdf_type_of(var.type)->memory;
    const size_t width = ncdf_host_width(value->type);
    const char *src = static_cast<const char *>(value->value.arr->data);
    VYR_VPTR piece = nullptr; // reused while pieces keep their size
    VYR_MEMINT piece_n = 0;
    ncdf_pieces p;
    ncdf_first_piece(&p, sel, r, ncdf_put_piece);
    while (ncdf_next_piece(&p, sel)) {
        const VYR_MEMINT elts = static_cast<VYR_MEMINT>(p.n);
        if (elts != piece_n) {
            if (piece) VYR_Deltmp(piece);
            piece = nullptr;
            VYR_MakeTempVector(value->type, elts, VYR_ARR_INI_NOP, &piece);
            piece_n = elts;
        }
        std::memcpy(piece->value.arr->data, src + p.first * width, p.n * width);
        VYR_VPTR conv = converted(piece, target);
        const ncdf_slab s = slab_of_piece(p, sel, r);
        int rc = ncdf_put(cdfid, varid, memory, s.start, s.count, strided ? s.stride : nullptr,
                          VYR_NCDFValueAddr(conv));
        if (conv != piece) VYR_Deltmp(conv);
        if (rc != NC_NOERR) {
            VYR_Deltmp(piece);
            return rc;
        }
    }
    if (piece) VYR_Deltmp(piece);
    return NC_NOERR;
}
