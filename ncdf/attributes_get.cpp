// NCDF_ATTGET and NCDF_ATTINQ: read one attribute's values into a caller's
// variable, or describe its type and length.
//
//     NCDF_ATTGET, id, 'temp', 'units', u     # text comes back as BYTE
//     NCDF_ATTGET, id, 'temp', 'units', u, /TEXT   # ... or as one STRING
//     s = NCDF_ATTINQ(id, 'title', /GLOBAL)    # {DATATYPE: 'CHAR', LENGTH: 12}
//
// Both ask the library for the attribute's type and length first. A failed
// inquiry is informational (shown while verbose): NCDF_ATTGET then leaves
// the output variable as it was, NCDF_ATTINQ describes the attribute as
// UNKNOWN of length 0.
#include <cstddef>
#include <cstring>

#include "attributes.h"
#include "data_calls.h"
#include "dataset_table.h"
#include "ids.h"
#include "messages.h"
#include "routines.h"
#include "types.h"
#include "user_types.h"

namespace {

// A host temporary for n elements of host type: an array when n > 1, else
// a zeroed scalar (a zero-length attribute reads nothing into it). *data
// receives where the elements go.
VYR_VPTR make_result(int host, size_t n, void **data) {
    VYR_VPTR result = nullptr;
    if (n > 1) {
        *data = VYR_MakeTempVector(host, static_cast<VYR_MEMINT>(n), VYR_ARR_INI_ZERO, &result);
        return result;
    }
    result = VYR_Gettmp();
    std::memset(&result->value, 0, sizeof result->value);
    result->type = static_cast<uint8_t>(host);
    if (host == VYR_TYP_STRING) result->flags |= VYR_V_DYNAMIC;
    *data = &result->value;
    return result;
}

// Reads the n strings of a STRING attribute into the host string slots dst;
// the library's own copies are freed. Returns the library's status.
int read_strings(const att_call &q, size_t n, VYR_STRING *dst) {
    VYR_VPTR room = nullptr;
    char **got = ncdf_pointer_room(static_cast<VYR_MEMINT>(n ? n : 1), &room);
    int r = ncdf_get_att(q.cdfid, q.owner.varid, q.name, NC_STRING, got);
    if (r == NC_NOERR) r = ncdf_take_strings(got, dst, static_cast<VYR_MEMINT>(n));
    VYR_Deltmp(room);
    return r;
}

// A CHAR attribute of len characters as text: its bytes up to the first
// null, one STRING.
VYR_VPTR read_text(const att_call &q, size_t len) {
    VYR_VPTR bytes = nullptr;
    char *text = VYR_MakeTempVector(VYR_TYP_BYTE, static_cast<VYR_MEMINT>(len + 1), VYR_ARR_INI_ZERO, &bytes);
    int code = ncdf_get_att(q.cdfid, q.owner.varid, q.name, NC_CHAR, text);
    if (code != NC_NOERR) {
        att_report(q, code, "read");
        text[0] = '\0';
    }
    VYR_VPTR result = VYR_StrToSTRING(text); // the array's last byte is a null
    VYR_Deltmp(bytes);
    return result;
}

// Reads the attribute into out; with text, a CHAR attribute as one STRING.
// The inquiry leaves type and length unset when it fails, so nothing after
// it runs then and out keeps its value.
void read_into(const att_call &q, VYR_VPTR out, bool text) {
    nc_type type = NC_NAT;
    size_t len = 0;
    int code = ncdf_v2_code(nc_inq_att(q.cdfid, q.owner.varid, q.name, &type, &len));
    if (code != NC_NOERR) {
        att_report(q, code, "inquiry");
        return;
    }
    if (ncdf_is_user_type(type)) return ncdf_user_attget(q.cdfid, q.owner.varid, q.name, type, len, out, text);
    const ncdf_type *t = ncdf_type_of(type);
    if (!t) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADATTRID, VYR_MSG_ERROR, q.name);
    if (text && type == NC_CHAR) {
        VYR_VarCopy(read_text(q, len), out);
        return;
    }
    if (text && type != NC_STRING)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_ATTGET_NOTTEXT, VYR_MSG_ERROR, q.name, t->name);

    void *data = nullptr;
    VYR_VPTR result = make_result(t->host, len, &data);
    if (type == NC_STRING)
        code = read_strings(q, len, static_cast<VYR_STRING *>(data));
    else
        code = ncdf_get_att(q.cdfid, q.owner.varid, q.name, t->memory, data);
    if (code == NC_ERANGE && type == NC_UINT64)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_ATT_BEYOND_INT64, VYR_MSG_ERROR, q.name);
    if (code != NC_NOERR) att_report(q, code, "read");
    VYR_VarCopy(result, out); // delivered even after a failed read
}

// NCDF_ATTINQ's result, as the host lays out the structure of attinq_tags.
struct attinq_record {
    VYR_STRING datatype;
    int32_t length;
};
static_assert(offsetof(attinq_record, length) == 16, "fields aligned as the host aligns them");

// clang-format off
const VYR_STRUCT_TAG_DEF attinq_tags[] = {
    {"DATATYPE", nullptr, VYR_TYP_STRING, 0},
    {"LENGTH",   nullptr, VYR_TYP_LONG,   0},
    {nullptr,    nullptr, 0,              0},
};
// clang-format on

} // namespace

void VYR_ncdf_attget(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    att_call q{};
    att_start(q, ATT_KW_GLOBAL | ATT_KW_TEXT, 4, argc, argv, argk);
    VYR_VPTR out = q.operand;
    if (out->flags & VYR_V_NOT_NAMED) VYR_MessageVE_NOEXPR(out, VYR_MSG_ERROR);

    if (!q.owner.unresolved) read_into(q, out, q.keys.text != 0);
    if (q.free_kw) VYR_KWFree();
}

VYR_VPTR VYR_ncdf_attinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    att_call q{};
    att_start(q, ATT_KW_GLOBAL, 3, argc, argv, argk);

    nc_type type = NC_NAT;
    int len = 0;
    if (!q.owner.unresolved) {
        // What ncattinq gives, from the attributes NCDF_OPEN found where
        // they answer (att_facts.h).
        size_t kept_len = 0;
        int status = 1;
        if (ncdf_kept_att(q.cdfid, q.owner.varid, q.name, &type, &kept_len)) {
            len = static_cast<int>(kept_len);
        } else {
            status = ncattinq(q.cdfid, q.owner.varid, q.name, &type, &len);
        }
        if (status == -1) {
            att_report(q, ncerr, "inquiry");
            type = NC_NAT;
            len = 0;
        }
    }

    // Zero-filled, so that the string slot is a valid empty string before
    // VYR_StrStore replaces its text.
    VYR_VPTR result = nullptr;
    VYR_StructDefPtr sdef = VYR_MakeStruct(nullptr, attinq_tags);
    auto *rec = reinterpret_cast<attinq_record *>(VYR_MakeTempStruct(sdef, 1, nullptr, &result, 1));
    char type_name[NC_MAX_NAME + 1];
    ncdf_type_label(q.cdfid, type, type_name);
    VYR_StrStore(&rec->datatype, type_name);
    rec->length = len;

    if (q.free_kw) VYR_KWFree();
    return result;
}
