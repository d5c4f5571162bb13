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

namespace {

// The host type written to a variable of a numeric type (the type table's);
// 0 for strings and the types of no atomic kind.
int numeric_host_type(nc_type type) {
    const ncdf_type *t = ncdf_type_of(type);
    return (t && t->host != VYR_TYP_STRING) ? t->host : 0;
}

// The width of a numeric host type; 0 for the others, whose conversion can
// fail (strings) or is no element-wise copy.
size_t numeric_width(int host_type) {
    switch (host_type) {
    case VYR_TYP_BYTE: return 1;
    case VYR_TYP_INT: return 2;
    case VYR_TYP_LONG:
    case VYR_TYP_FLOAT: return 4;
    case VYR_TYP_DOUBLE:
    case VYR_TYP_INT64: return 8;
    default: return 0;
    }
}

// Whether every fixed dimension holds the whole selection. The unlimited
// ones grow as the pieces are written, as they would for the whole write.
bool within_fixed_dimensions(int cdfid, const ncdf_var &var, bool strided) {
    int unlimited[64];
    int n = 0;
    if (nc_inq_unlimdims(cdfid, &n, nullptr) != NC_NOERR || n < 0 || n > 64) return false;
    if (n > 0 && nc_inq_unlimdims(cdfid, &n, unlimited) != NC_NOERR) return false;
    for (int i = 0; i < var.rank; i++) {
        bool grows = false;
        for (int k = 0; k < n; k++) grows = grows || unlimited[k] == var.dimids[i];
        if (grows) continue;
        size_t len = 0;
        if (nc_inq_dimlen(cdfid, var.dimids[i], &len) != NC_NOERR) return false;
        long step = strided ? stride_v[i] : 1;
        if (count_v[i] < 1 || step < 1 || start_v[i] < 0) return false;
        if (static_cast<size_t>(start_v[i]) + static_cast<size_t>(count_v[i] - 1) * static_cast<size_t>(step) >= len)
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
    if (value->type == target || !numeric_width(value->type)) return false;
    return value->value.arr->n_elts > ncdf_put_piece;
}

int ncdf_put_converting(int cdfid, int varid, const ncdf_var &var, VYR_VPTR value, bool strided) {
    const int r = var.rank;
    if (r == 0 || !within_fixed_dimensions(cdfid, var, strided)) return NCDF_WRITE_WHOLE;
    if (count_product(r) <= ncdf_put_piece) return NCDF_WRITE_WHOLE; // one piece: nothing to gain

    const int target = numeric_host_type(var.type);
    const nc_type memory = ncdf_type_of(var.type)->memory;
    const size_t width = numeric_width(value->type);
    const char *src = static_cast<const char *>(value->value.arr->data);
    VYR_VPTR piece = nullptr; // reused while pieces keep their size
    VYR_MEMINT piece_n = 0;
    ncdf_pieces p;
    ncdf_first_piece(&p, r, ncdf_put_piece);
    while (ncdf_next_piece(&p)) {
        const VYR_MEMINT elts = static_cast<VYR_MEMINT>(p.n);
        if (elts != piece_n) {
            if (piece) VYR_Deltmp(piece);
            piece = nullptr;
            VYR_MakeTempVector(value->type, elts, VYR_ARR_INI_NOP, &piece);
            piece_n = elts;
        }
        std::memcpy(piece->value.arr->data, src + p.first * width, p.n * width);
        VYR_VPTR conv = converted(piece, target);
        const ncdf_slab s = slab_of_piece(p, r);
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
