// NCDF_ATTGET and NCDF_ATTINQ: read one attribute's values into a caller's
// variable, or describe its type and length.
//
//     NCDF_ATTGET, id, 'temp', 'units', u     # text comes back as BYTE
//     s = NCDF_ATTINQ(id, 'title', /GLOBAL)    # {DATATYPE: 'CHAR', LENGTH: 12}
//
// Both ask the library for the attribute's type and length first. A failed
// inquiry is informational (shown while verbose): NCDF_ATTGET then leaves
// the output variable as it was, NCDF_ATTINQ describes the attribute as
// UNKNOWN of length 0.
#include <cstddef>
#include <cstring>

#include "attributes.h"
#include "routines.h"

namespace {

// Reads the attribute into out. The inquiry leaves type and length unset
// when it fails, so nothing after it runs then and out keeps its value.
void read_into(const att_call &q, VYR_VPTR out) {
    nc_type type = NC_NAT;
    int len = 0;
    status = ncattinq(q.cdfid, q.owner.varid, q.name, &type, &len);
    if (status == -1) {
        att_report(q, ncerr, "inquiry");
        return;
    }
    int host = (type >= NC_BYTE && type <= NC_DOUBLE) ? vyr_types[type] : 0;
    if (host == 0)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADATTRID, VYR_MSG_ERROR, q.name);

    // One element (or none) gives a scalar; a zero-length attribute reads
    // nothing, so its scalar stays zero.
    VYR_VPTR result = nullptr;
    void *data = nullptr;
    if (len > 1) {
        data = VYR_MakeTempVector(host, len, VYR_ARR_INI_ZERO, &result);
    } else {
        result = VYR_Gettmp();
        result->type = static_cast<uint8_t>(host);
        std::memset(&result->value, 0, sizeof result->value);
        data = &result->value;
    }
    status = ncattget(q.cdfid, q.owner.varid, q.name, data);
    if (status == -1) att_report(q, ncerr, "read");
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
    att_start(q, ATT_KW_GLOBAL, 4, argc, argv, argk);
    VYR_VPTR out = q.operand;
    if (out->flags & VYR_V_NOT_NAMED) VYR_MessageVE_NOEXPR(out, VYR_MSG_ERROR);

    if (!q.owner.unresolved) read_into(q, out);
    if (q.free_kw) VYR_KWFree();
}

VYR_VPTR VYR_ncdf_attinq(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    att_call q{};
    att_start(q, ATT_KW_GLOBAL, 3, argc, argv, argk);

    nc_type type = NC_NAT;
    int len = 0;
    if (!q.owner.unresolved) {
        status = ncattinq(q.cdfid, q.owner.varid, q.name, &type, &len);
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
    VYR_StrStore(&rec->datatype, dataname(type));
    rec->length = len;

    if (q.free_kw) VYR_KWFree();
    return result;
}
