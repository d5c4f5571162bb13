// NCDF_ATTPUT: writes one attribute of a variable or of the whole dataset,
// creating it or replacing one of the same name.
//
//     NCDF_ATTPUT, id, 'temp', 'units', 'K'          # 2 chars: "K" and its null
//     NCDF_ATTPUT, id, 'range', [0, 40], /GLOBAL, /FLOAT
//     NCDF_ATTPUT, id, 'flags', ['a', 'b'], /GLOBAL    # a STRING attribute
//
// The value keeps its own type (a string becomes text, a string array a
// STRING attribute, an INT64 value an int64 one) unless a type keyword names
// one, in which case it is converted first; the library converts on to the
// external type and refuses what is out of its range. LENGTH can only
// shorten what is written; NONULL writes text without its terminating null.
#include <cstring>

#include "attributes.h"
#include "data_calls.h"
#include "fill_values.h"
#include "messages.h"
#include "names.h"
#include "routines.h"
#include "type_keywords.h"
#include "types.h"
#include "values.h"
#include "user_types.h"

namespace {

// The external type that a value takes when no type keyword is given. Host
// types not listed (structures, undefined) have no counterpart. A string
// array is a STRING attribute; a scalar string stays text (NC_CHAR), as it
// always was.
struct default_type {
    int host;
    int nc;
};

// clang-format off
const default_type default_types[] = {
    {VYR_TYP_BYTE,   NC_BYTE},
    {VYR_TYP_INT,    NC_SHORT},
    {VYR_TYP_LONG,   NC_LONG},
    {VYR_TYP_FLOAT,  NC_FLOAT},
    {VYR_TYP_DOUBLE, NC_DOUBLE},
    {VYR_TYP_INT64,  NC_INT64},
    {VYR_TYP_STRING, NC_CHAR},
};
// clang-format on

int external_type_of(VYR_VPTR value) {
    if (value->type == VYR_TYP_STRING && (value->flags & VYR_V_ARR)) return NC_STRING;
    for (const default_type &d : default_types)
        if (d.host == value->type) return d.nc;
    return 0;
}

// The value as the external type wants it: BYTE, CHAR and UBYTE through the
// host's byte conversion (a string gives its characters, no null), the
// others through the ordinary conversion to the type's host type. The
// result is value itself when nothing needed converting.
VYR_VPTR value_for_attribute(VYR_VPTR value, int type) {
    const ncdf_type *t = ncdf_type_of(type);
    if (t->host == VYR_TYP_BYTE) return VYR_CvtByte(1, &value);
    return VYR_VarTypeConvert(value, t->host);
}

// How many elements the value offers: its strings for a STRING attribute,
// else its bytes over the host element's size.
int64_t elements_of(VYR_VPTR value, int type, int bytes) {
    if (type == NC_STRING) return (value->flags & VYR_V_ARR) ? value->value.arr->n_elts : 1;
    return bytes / nctypelen(ncdf_type_of(type)->memory);
}

} // namespace

void VYR_ncdf_attput(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    att_call c{};
    att_start(c, ATT_KW_ALL, 4, argc, argv, argk);
    VYR_VPTR given = c.operand;

    int type = ncdf_type_from_keywords(c.cdfid, c.keys, 0);
    if (ncdf_is_user_type(type)) { // TYPE= names a type of the dataset
        int code = c.owner.unresolved ? NC_NOERR : ncdf_user_attput(c.cdfid, c.owner.varid, c.name, type, given);
        if (code != NC_NOERR) att_report(c, code, "write");
        if (c.free_kw) VYR_KWFree();
        return;
    }
    VYR_VPTR value = given;
    if (type != 0)
        value = value_for_attribute(given, type);
    else
        type = external_type_of(given);

    // A value without an external type is refused here, before the library
    // sees it: its element size would be -1, making the element count
    // negative so that the size check below could never catch it. The name
    // is the caller's argument's, which a converted temporary would hide.
    // Strings are counted, not measured: one empty string is a STRING
    // attribute's element like any other.
    int bytes = VYR_NCDFGetLen(value);
    if ((bytes == 0 && type != NC_STRING) || type == 0)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_ATTPUT_NOTUSABLE, VYR_MSG_ERROR,
                             VYR_VarName(given));

    // LENGTH in 64 bits: 2^32 + 5 must be refused, not wrapped round to 5.
    int64_t length = c.keys.has_length ? VYR_NCDFInt64Scalar(c.keys.length) : 0;
    int64_t offered = elements_of(value, type, bytes);
    int64_t count = length > 0 ? length : offered;
    if (count > offered)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TOOMUCH, VYR_MSG_ERROR, message_int(count));

    // Every argument has been checked; a variable name that was not found
    // writes nothing (the lookup has told the user while verbose).
    if (!c.owner.unresolved) {
        const void *data = VYR_NCDFValueAddr(value);
        VYR_VPTR pointers = nullptr;
        int code = NC_NOERR;
        if (type == NC_STRING) {
            const VYR_STRING *strings = (value->flags & VYR_V_ARR)
                                            ? reinterpret_cast<const VYR_STRING *>(value->value.arr->data)
                                            : &value->value.str;
            data = ncdf_string_pointers(strings, count, &pointers);
        }
        nc_type own = NC_NAT;
        if ((code = ncdf_check_new_name(c.cdfid, c.name)) != NC_NOERR) {
            // refused before the library sees it
        } else if (fill_in_own_type(c.cdfid, c.owner.varid, c.name, static_cast<nc_type>(type), &own)) {
            code = fill_put_host(c.cdfid, c.owner.varid, own, static_cast<nc_type>(type), value,
                                 static_cast<size_t>(count));
        } else if (type == NC_CHAR && c.keys.nonull) {
            // The text up to its first null. LENGTH shortens it as it
            // shortens every other write (count is the byte length when
            // LENGTH is absent, since a character is one byte).
            const char *text = static_cast<const char *>(data);
            size_t len = strnlen(text, static_cast<size_t>(count));
            code = nc_put_att_text(c.cdfid, c.owner.varid, c.name, len, text);
        } else {
            const nc_type xtype = static_cast<nc_type>(type);
            code = ncdf_put_att(c.cdfid, c.owner.varid, c.name, xtype, ncdf_type_of(type)->memory,
                                  static_cast<size_t>(count), data);
        }
        if (code != NC_NOERR) att_report(c, code, "write"); // the calls return their code
        if (pointers) VYR_Deltmp(pointers);
    }

    if (value != given) VYR_Deltmp(value);
    if (c.free_kw) VYR_KWFree();
}
