// The variable definition routines: NCDF_VARDEF defines a variable,
// NCDF_VARID looks one up by name, NCDF_VARINQ describes one and
// NCDF_VARRENAME renames one.
//
//     v = NCDF_VARDEF(id, 'temp', [x, t], /SHORT)   # dimensions in host order
//     s = NCDF_VARINQ(id, 'temp')                   # s.DIM is [x, t] again
//
// Dimension ids cross in host order (fastest first) and are reversed into
// the library's order on the way in and on the way out. A refused
// definition, lookup or rename is told while verbose and never ends the
// call; a failed inquiry always does.
#include <algorithm>
#include <climits>
#include <cstddef>

#include "dataset_table.h"
#include "errors.h"
#include "ids.h"
#include "messages.h"
#include "names.h"
#include "routines.h"
#include "type_keywords.h"
#include "types.h"
#include "values.h"
#include "user_types.h"
#include "var_facts.h"

namespace {

// clang-format off
const ncdf_cause vardef_causes[] = {
    {NC_EMAXNAME,     VYR_M_NCDF_VARDEF_MAXNAME,     {ARG_NAME, ARG_MAX_NAME}},
    {NC_EMAXVARS,     VYR_M_NCDF_VARDEF_MAXVARS,     {ARG_MAX_VARS}},
    {NC_EBADDIM,      VYR_M_NCDF_VARDEF_BADDIM,      {}},
    {NC_ENAMEINUSE,   VYR_M_NCDF_VARDEF_NAMEINUSE,   {ARG_NAME}},
    {NC_ENOTINDEFINE, VYR_M_NCDF_VARDEF_NOTINDEFINE, {}},
    {NC_EINVAL,       VYR_M_NCDF_VARDEF_INVAL,       {ARG_NUMBER}},
    {NC_EBADID,       VYR_M_NCDF_VARDEF_BADID,       {ARG_CDFID}},
    {0,               VYR_M_NCDF_VARDEF_DEFAULT,     {ARG_NCERR}},
};

const ncdf_cause varid_causes[] = {
    {NC_ENOTVAR,      VYR_M_NCDF_VARID_NOTVAR,       {ARG_NAME}},
    {0,               VYR_M_NCDF_VARID_DEFAULT,      {ARG_NAME, ARG_NCERR}},
};

const ncdf_cause varrename_causes[] = {
    {NC_EMAXNAME,     VYR_M_NCDF_VARRE_MAXNAME,      {ARG_NAME, ARG_MAX_NAME}},
    {NC_EGLOBAL,      VYR_M_NCDF_VARRE_GLOBAL,       {ARG_VARID}},
    {NC_ENOTVAR,      VYR_M_NCDF_VARRE_NOTVAR,       {ARG_VARID}},
    {NC_ENAMEINUSE,   VYR_M_NCDF_VARRE_NAMEINUSE,    {ARG_NAME}},
    {NC_ENOTINDEFINE, VYR_M_NCDF_VARRE_NOTINDEFINE,  {}},
    {NC_EPERM,        VYR_M_NCDF_VARRE_PERM,         {}},
    {NC_EBADID,       VYR_M_NCDF_VARRE_BADID,        {ARG_CDFID}},
    {0,               VYR_M_NCDF_VARRE_DEFAULT,      {ARG_NCERR}},
};
// clang-format on

// NCDF_VARINQ's result as the host lays it out: strings aligned to 8, then
// the LONG fields, DIM last (NDIMS elements, or one scalar).
struct varinq_record {
    VYR_STRING name;
    VYR_STRING datatype;
    int32_t ndims;
    int32_t natts;
    int32_t dim[1];
};
static_assert(offsetof(varinq_record, ndims) == 32 && offsetof(varinq_record, dim) == 40);

} // namespace

VYR_VPTR VYR_ncdf_vardef(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[3];
    int kwfree = 0;
    type_keys keys;
    int n = take_type_keywords(argc, argv, argk, TYPE_KW_TYPES, args, &kwfree, &keys);
    int cdfid = get_cdfid(args[0]);
    const char *name = VYR_NCDFStringArg(args[1]);

    int ndims = 0;
    int dimids[VYR_MAX_ARRAY_DIM] = {};
    VYR_VPTR ids = nullptr;
    if (n == 3) {
        const long *reversed = revdims(args[2], &ids, &ndims, nullptr);
        // An id beyond the int range names no dimension; -1 lets the library
        // say so rather than wrapping it round to one that exists.
        for (int i = 0; i < ndims; i++)
            dimids[i] = reversed[i] < INT_MIN || reversed[i] > INT_MAX ? -1 : static_cast<int>(reversed[i]);
    }
    int type = ncdf_type_from_keywords(cdfid, keys, NC_FLOAT);

    ncerr = ncdf_check_new_name(cdfid, name);
    int r = ncerr != NC_NOERR ? -1 : ncvardef(cdfid, name, type, ndims, dimids);
    if (n == 3 && ids != args[2]) VYR_Deltmp(ids);
    if (r == -1) ncdf_inform(vardef_causes, ncerr, {.cdfid = cdfid, .name = name, .number = ndims});
    if (kwfree) VYR_KWFree();
    return ncdf_ok(r, 0);
}

VYR_VPTR VYR_ncdf_varid(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    const char *name = VYR_NCDFStringArg(argv[1]);
    ncerr = 0;
    int varid = ncvarid(cdfid, name);
    if (varid == -1 && !ncdf_suggest_variables(cdfid, ncerr, name)) ncdf_inform(varid_causes, ncerr, {.name = name});
    return ncdf_ok(varid, 0);
}

VYR_VPTR VYR_ncdf_varinq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    ncerr = 0;
    int cdfid = get_cdfid(argv[0]);
    int varid = get_varid(cdfid, argv[1]);

    char name[NC_MAX_NAME + 1] = "";
    nc_type type = 0;
    int ndims = 0, natts = 0;
    // The ids are asked for only once DIM has room for them: the library
    // opens files whose variables have more than NC_MAX_VAR_DIMS dimensions.
    if (ncvarinq(cdfid, varid, name, &type, &ndims, nullptr, &natts) == -1)
        error_varinq(ncerr, cdfid, varid);

    // DIM is a vector of NDIMS ids, or a scalar 0 for a scalar variable; so
    // each call makes its own layout.
    VYR_MEMINT dim_shape[2] = {1, ndims};
    const VYR_STRUCT_TAG_DEF tags[] = {
        {"NAME",     nullptr,                        VYR_TYP_STRING, 0},
        {"DATATYPE", nullptr,                        VYR_TYP_STRING, 0},
        {"NDIMS",    nullptr,                        VYR_TYP_LONG,   0},
        {"NATTS",    nullptr,                        VYR_TYP_LONG,   0},
        {"DIM",      ndims > 0 ? dim_shape : nullptr, VYR_TYP_LONG,   0},
        {nullptr,    nullptr,                        0,              0},
    };
    VYR_StructDefPtr def = VYR_MakeStruct(nullptr, tags);
    VYR_VPTR result = nullptr;
    auto *rec = reinterpret_cast<varinq_record *>(VYR_MakeTempStructVector(def, 1, &result, 1));

    rec->natts = natts;
    VYR_StrStore(&rec->name, name);
    char type_name[NC_MAX_NAME + 1];
    ncdf_type_label(cdfid, type, type_name);
    VYR_StrStore(&rec->datatype, type_name);
    rec->ndims = ndims;
    int32_t *dim = rec->dim; // NDIMS slots follow, as the definition made them
    if (ndims > 0 && ncvarinq(cdfid, varid, nullptr, nullptr, nullptr, dim, nullptr) == -1)
        error_varinq(ncerr, cdfid, varid);
    std::reverse(dim, dim + ndims); // into host order
    return result;
}

void VYR_ncdf_varrename(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    ncerr = 0;
    int cdfid = 0;
    ncdf_dataset *d = get_dataset(argv[0], &cdfid);
    int varid = get_varid(cdfid, argv[1]);
    const char *name = VYR_NCDFStringArg(argv[2]);
    ncdf_dataset_changed(d);
    ncerr = ncdf_check_new_name(cdfid, name);
    if (ncerr != NC_NOERR || ncvarrename(cdfid, varid, name) == -1)
        ncdf_inform(varrename_causes, ncerr, {.cdfid = cdfid, .varid = varid, .name = name});
}
