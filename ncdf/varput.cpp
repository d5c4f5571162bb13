// NCDF_VARPUT: writing a host value into a variable, whole, as a hyperslab,
// strided, or as one element.
//
// The value is converted to the host type of the variable's external type
// (a value that already has it is handed over as it is) and the library takes
// the data straight from its storage, converting on to the external type
// where the two differ (USHORT, UINT, UINT64) with its own range checks.
// Writing past the last record extends the record dimension; the library does
// that.
//
//     NCDF_VARPUT, id, 'temp', FLOAT(RAMP(100)), OFFSET=[0, rec]
#include "converting_put.h"
#include "data_calls.h"
#include "dataset_table.h"
#include "errors.h"
#include "messages.h"
#include "options.h"
#include "packing.h"
#include "routines.h"
#include "types.h"
#include "values.h"
#include "user_types.h"

namespace {

// The value converted for a variable of type; v itself when it already has
// the host type. Byte, character and unsigned byte data take the host's byte
// conversion, which gives a string as its characters. A type of no atomic
// kind (compound, vlen, enum, opaque) is refused.
VYR_VPTR value_for_variable(VYR_VPTR v, int type, int varid) {
    const ncdf_type *t = ncdf_type_of(type);
    if (!t) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADVARID, VYR_MSG_IO_ERROR, varid);
    if (t->host == VYR_TYP_BYTE) return VYR_CvtByte(1, &v);
    if (v->type == t->host) return v; // as VYR_VarTypeConvert gives it
    return VYR_VarTypeConvert(v, t->host);
}

// Writes the converted value's data with the selection sel (its stride only
// when strided), in the type table's storage type; a string value goes as
// pointers to its texts. Returns the library's status, as ncdf_put does.
int write_data(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, VYR_VPTR value,
               bool strided) {
    const nc_type memory = ncdf_type_of(var.type)->memory;
    const ncdf_slab slab = slab_of(sel, var.rank);
    const void *data = VYR_NCDFValueAddr(value);
    VYR_VPTR pointers = nullptr;
    if (memory == NC_STRING) {
        bool array = value->flags & VYR_V_ARR;
        data = ncdf_string_pointers(array ? reinterpret_cast<const VYR_STRING *>(value->value.arr->data)
                                          : &value->value.str,
                                    array ? value->value.arr->n_elts : 1, &pointers);
    }
    int r = ncdf_put(cdfid, varid, memory, slab.start, slab.count, strided ? slab.stride : nullptr, data);
    if (pointers) VYR_Deltmp(pointers);
    return r;
}

// Whether the dataset was opened without /WRITE. A write to it is then
// answered with NC_EPERM, as a classic file answers it, in every format: a
// netCDF-4 file would give HDF5's failure (-101), which says nothing of why.
bool opened_read_only(int cdfid) {
    const ncdf_dataset *d = ncdf_table_find(cdfid);
    return d && !d->writable;
}

// The counts of an array write with COUNT (the caller's value count), into
// sel: read a second time, from the front, so that a COUNT longer than the
// rank gives the caller's first `rank` elements (OFFSET and STRIDE give their
// last). Ends the call when they select more elements than the value has.
void counts_from_keyword(VYR_VPTR count, ncdf_selection &sel, int rank, VYR_MEMINT n_elts) {
    refuse_unfit_floats(KEY_COUNT, count, rank, true);
    VYR_VPTR c = VYR_VarTypeConvert(count, VYR_TYP_INT64);
    const auto *elts = static_cast<const int64_t *>(VYR_NCDFValueAddr(c));
    for (int j = 0; j < rank; j++) {
        if (elts[j] < 0)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_NONEG_COUNT, VYR_MSG_ERROR,
                                 VYR_VarName(count));
        sel.count[rank - 1 - j] = elts[j];
    }
    int64_t p = count_product(sel, rank);
    if (p > n_elts)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TOOMUCH, VYR_MSG_ERROR, message_int(p));
    if (c != count) VYR_Deltmp(c);
}

// The counts of an array write without COUNT, into sel: the value's own
// dimensions; a variable of higher rank gets counts of 1 in its leading
// dimensions.
void counts_from_value(ncdf_selection &sel, int rank, const VYR_ARRAY *arr) {
    if (rank == 0) return;
    for (int k = 0; k < arr->n_dim; k++) sel.count[rank - 1 - k] = static_cast<long>(arr->dim[k]);
}

} // namespace

void VYR_ncdf_varput(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    putget_call c{};
    putget_start(c, PUTGET_WRITE, argc, argv, argk);
    if (ncdf_is_user_type(c.var.type)) return ncdf_user_varput(c);
    const int cdfid = c.cdfid, varid = c.varid;
    const ncdf_var &var = c.var;
    const putget_keys &keys = c.keys;
    ncdf_selection &sel = c.sel;
    const int r = var.rank;
    // /ENCODE packs the value first, into a temporary of the variable's host
    // type, which goes on as a value of that type does.
    VYR_VPTR given = c.args[2];
    if (keys.encode) {
        ncdf_packing pk;
        packing_inquire(cdfid, varid, var, &pk);
        given = encode_value(cdfid, varid, pk, given);
    }
    // A large array of numbers of another type is converted as it is
    // written, piece by piece, when the selection allows (converting_put.h).
    const bool in_pieces = ncdf_converts_in_pieces(given, var.type);
    VYR_VPTR value = in_pieces ? given : value_for_variable(given, var.type, varid);

    take_keyword(KEY_OFFSET, keys.offset, sel.start, r);
    take_keyword(KEY_COUNT, keys.count, sel.count, r);
    take_keyword(KEY_STRIDE, keys.stride, sel.stride, r);
    const bool strided = keys.stride != nullptr;

    int code = NC_NOERR; // the library's status of the write
    const bool read_only = opened_read_only(cdfid);
    if (!(value->flags & VYR_V_ARR)) {
        // One element at the offset; COUNT and STRIDE were checked and go
        // no further. A type the host holds in its own width takes the
        // direct one-element call, the others a slab of counts 1.
        const nc_type memory = ncdf_type_of(var.type)->memory;
        ncerr = 0;
        if (read_only) {
            code = NC_EPERM;
        } else if (memory == var.type && memory != NC_STRING) {
            code = ncdf_put_element(cdfid, varid, r, sel.start, VYR_NCDFValueAddr(value));
        } else {
            for (long &n : sel.count) n = 1;
            code = write_data(cdfid, varid, var, sel, value, false);
        }
    } else {
        const VYR_ARRAY *arr = value->value.arr;
        if (arr->n_dim > r && r != 0)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_DIM_MISMATCH, VYR_MSG_ERROR,
                                 static_cast<int>(arr->n_dim), r);
        if (keys.count)
            counts_from_keyword(keys.count, sel, r, arr->n_elts);
        else
            counts_from_value(sel, r, arr);

        if (strided) check_strided_write(cdfid, var, sel);
        ncerr = 0;
        code = read_only   ? NC_EPERM
               : in_pieces ? ncdf_put_converting(cdfid, varid, var, sel, value, strided)
                           : NCDF_WRITE_WHOLE;
        if (code == NCDF_WRITE_WHOLE) {
            // One library call for the whole selection. No extent check of
            // our own for a plain write: the library checks, and lets a
            // write past the last record extend the record dimension.
            if (in_pieces) value = value_for_variable(given, var.type, varid);
            code = write_data(cdfid, varid, var, sel, value, strided);
        }
    }

    note_position_refused(code, cdfid, varid, var, sel.start, true);
    if (code != NC_NOERR && ncdf_verbose()) error_putget(code, cdfid, varid);
    if (value != c.args[2]) VYR_Deltmp(value);
    if (given != c.args[2] && given != value) VYR_Deltmp(given);
    if (code != NC_NOERR) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    if (c.kwfree) VYR_KWFree();
}
