// The user-defined types of netCDF-4 files: defining them (NCDF_TYPEDEF),
// listing and describing them (NCDF_TYPEIDSINQ, NCDF_TYPEINQ), a variable's
// type id (NCDF_VARTYPEID), and the scalar conversions between host values
// and the library's types that fill values and enum data share.
//
//     t = NCDF_TYPEDEF(id, 'colour', NAMES=['red', 'green'], VALUES=[0, 1], /UBYTE)
//     v = NCDF_VARDEF(id, 'flag', [x], TYPE='colour')
//     PRINT, NCDF_TYPEINQ(id, NCDF_VARTYPEID(id, v)).NAMES     # red green
//
// A type id is the library's own, as dimension and variable ids are; a type
// may be named instead of numbered wherever a type id is taken.
#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "routines.h"
#include "user_types.h"

namespace {

// Names of the classes as TYPEINQ's CLASS gives them and messages quote them.
const char *class_name(int cls) {
    // The default covers class 0, which inquire_type sets for an atomic type, so TYPEINQ reports
    // "ATOMIC" without a case of its own.
    switch (cls) {
    case NC_ENUM: return "ENUM";
    case NC_COMPOUND: return "COMPOUND";
    case NC_OPAQUE: return "OPAQUE";
    case NC_VLEN: return "VLEN";
    default: return "ATOMIC";
    }
}

// The same classes worded to sit inside a sentence; ncdf_refuse_user_type puts this word before
// the type's name in its message.
const char *class_word(int cls) {
    switch (cls) {
    case NC_ENUM: return "enum";
    case NC_COMPOUND: return "compound";
    case NC_OPAQUE: return "opaque";
    case NC_VLEN: return "variable-length";
    default: return "atomic";
    }
}

// CHAR is left out although it is one byte wide, so define_enum refuses it as a base. A
// user-defined type id matches nothing here either.
bool is_integer_type(nc_type t) {
    return t == NC_BYTE || t == NC_SHORT || t == NC_INT || t == NC_UBYTE || t == NC_USHORT || t == NC_UINT ||
           t == NC_INT64 || t == NC_UINT64;
}

// The integer range of an atomic integer type.
void integer_range(nc_type t, long long *lo, unsigned long long *hi) {
    // The upper bound is unsigned because UINT64's maximum does not fit a long long. The default
    // is meant for INT64 but also catches whatever is not listed, so a caller holding CHAR must
    // pass NC_UBYTE, or it would get the INT64 range.
    switch (t) {
    case NC_BYTE: *lo = SCHAR_MIN; *hi = SCHAR_MAX; return;
    case NC_UBYTE: *lo = 0; *hi = UCHAR_MAX; return;
    case NC_SHORT: *lo = SHRT_MIN; *hi = SHRT_MAX; return;
    case NC_USHORT: *lo = 0; *hi = USHRT_MAX; return;
    case NC_INT: *lo = INT_MIN; *hi = INT_MAX; return;
    case NC_UINT: *lo = 0; *hi = UINT_MAX; return;
    case NC_UINT64: *lo = 0; *hi = ULLONG_MAX; return;
    default: *lo = LLONG_MIN; *hi = LLONG_MAX; return;
    }
}

// Stores the integer n into ext as type t (already range checked).
void store_integer(nc_type t, long long n, ncdf_external *ext) {
    // The member written must match the type's width, as the library reads the value from the
    // union's first bytes. UINT64 arrives here as a long long, so n must already be known not to
    // be negative.
    switch (t) {
    case NC_BYTE: ext->b = static_cast<signed char>(n); return;
    case NC_UBYTE: ext->ub = static_cast<unsigned char>(n); return;
    case NC_SHORT: ext->s = static_cast<short>(n); return;
    case NC_USHORT: ext->us = static_cast<unsigned short>(n); return;
    case NC_INT: ext->i = static_cast<int>(n); return;
    case NC_UINT: ext->u = static_cast<unsigned>(n); return;
    case NC_UINT64: ext->u64 = static_cast<unsigned long long>(n); return;
    default: ext->i64 = n; return;
    }
}

// A type's library facts, asked once per use.
struct type_facts {
    char name[NC_MAX_NAME + 1];
    size_t size;
    // The element or value type of a variable-length type or an enum; zero for an atomic type, as
    // inquire_type clears the record first.
    nc_type base;
    size_t nfields;
    int cls;
};

// Fills f for either kind of type and returns the library's status, which the caller must test
// before relying on the facts. Clearing f first leaves base and nfields at zero for atomic types,
// for which only the name, size and class are set.
int inquire_type(int cdfid, nc_type type, type_facts *f) {
    *f = type_facts{};
    if (!ncdf_is_user_type(type)) {
        f->cls = 0;
        std::snprintf(f->name, sizeof f->name, "%s", dataname(type));
        // This call also validates the number: an id that is neither atomic nor user-defined gets
        // its error code here.
        return nc_inq_type(cdfid, type, nullptr, &f->size);
    }
    return nc_inq_user_type(cdfid, type, f->name, &f->size, &f->base, &f->nfields, &f->cls);
}

// A field of a record whose layout the host makes from tags: where each
// field starts, as the host lays them out (each aligned to its element's
// size, a string slot to 8).
void record_offsets(const VYR_STRUCT_TAG_DEF *tags, size_t *offsets) {
    // Walks the tags up to the one with a null name, keeping the next free byte in at. Every tag's
    // type must have a nonzero ncdf_slot_width, since the rounding divides by it. The offsets
    // array needs room for each tag before the terminator.
    size_t at = 0;
    for (int i = 0; tags[i].name; i++) {
        const size_t width = ncdf_slot_width(tags[i].type);
        const size_t align = tags[i].type == VYR_TYP_STRING ? 8 : width;
        // Rounds up to the next multiple of align: a string that follows a single LONG has at = 4,
        // and (4 + 7) / 8 * 8 puts it at 8.
        at = (at + align - 1) / align * align;
        offsets[i] = at;
        size_t n = 1;
        // The first entry of dims is the rank and the sizes follow it, so {1, 5} is a vector of
        // five elements; null dims mean a scalar, with n left at 1.
        if (tags[i].dims)
            for (VYR_MEMINT k = 1; k <= tags[i].dims[0]; k++) n *= static_cast<size_t>(tags[i].dims[k]);
        at += width * n;
    }
}

// The type id a TYPEINQ argument gives: a number, or a type's name.
nc_type type_argument(int cdfid, VYR_VPTR v, type_facts *f);

const ncdf_cause typeinq_causes[] = {
    {0, VYR_M_NCDF_TYPEINQ_FAILED, {ARG_NAME, ARG_NCERR}},
};
const ncdf_cause typedef_causes[] = {
    {0, VYR_M_NCDF_TYPEDEF_FAILED, {ARG_NAME, ARG_NCERR}},
};

// Resolves the argument and fills f in one go, so that the caller has the type's facts without
// asking again. The label keeps the argument as the user gave it, in quotes for a name, for use in
// either failure message.
nc_type type_argument(int cdfid, VYR_VPTR v, type_facts *f) {
    nc_type type = NC_NAT;
    char label[NC_MAX_NAME + 32];
    if (v->type == VYR_TYP_STRING) {
        const char *name = VYR_NCDFStringArg(v);
        std::snprintf(label, sizeof label, "\"%s\"", name);
        type = type_by_name(name);
        // Atomic names are tried first, so a type in the file that bears the name of an atomic one
        // can be reached only by its number. Only a name that is not atomic goes to the library.
        if (type == NC_NAT) {
            int code = nc_inq_typeid(cdfid, name, &type);
            if (code != NC_NOERR) ncdf_fail(typeinq_causes, code, {.name = label});
        }
    } else {
        type = static_cast<nc_type>(VYR_LongScalar(v));
        std::snprintf(label, sizeof label, "%d", type);
    }
    // A number has not been checked until this point; an id the dataset does not have fails here.
    int code = inquire_type(cdfid, type, f);
    if (code != NC_NOERR) ncdf_fail(typeinq_causes, code, {.name = label});
    return type;
}

} // namespace

// ---- Shared helpers ----------------------------------------------------------

ncdf_var_label ncdf_resolve_var(int cdfid, VYR_VPTR given) {
    // The id is resolved first, so that the label can fall back on it. A name given by the user is
    // used as it stands, and the library is asked for a name only when a number was given.
    ncdf_var_label v{get_varid(cdfid, given), {}};
    char name[NC_MAX_NAME + 1] = "";
    if (given->type == VYR_TYP_STRING)
        std::snprintf(v.label.text, sizeof v.label.text, "%s", VYR_NCDFStringArg(given));
    else if (nc_inq_varname(cdfid, v.varid, name) == NC_NOERR)
        std::snprintf(v.label.text, sizeof v.label.text, "%s", name);
    else
        std::snprintf(v.label.text, sizeof v.label.text, "%d", v.varid);
    return v;
}

// These widths drive both record_offsets and the copying of enum values, so they must agree with
// the host's own layout. Zero marks a type that has no slot width here.
size_t ncdf_slot_width(int host) {
    switch (host) {
    case VYR_TYP_BYTE: return 1;
    case VYR_TYP_INT: return 2;
    case VYR_TYP_LONG: case VYR_TYP_FLOAT: return 4;
    case VYR_TYP_DOUBLE: case VYR_TYP_INT64: return 8;
    case VYR_TYP_STRING: return sizeof(VYR_STRING);
    default: return 0;
    }
}

// A failed inquiry and a user-defined type other than an enum give the same answer, host 0, so
// callers need to test only that field.
ncdf_scalar_type ncdf_scalar_type_of(int cdfid, nc_type type) {
    if (!ncdf_is_user_type(type)) return {type, host_type_of(type)};
    nc_type base = NC_NAT;
    int cls = 0;
    if (nc_inq_user_type(cdfid, type, nullptr, nullptr, &base, nullptr, &cls) != NC_NOERR || cls != NC_ENUM)
        return {NC_NAT, 0};
    return {base, host_type_of(base)};
}

void ncdf_external_to_host(nc_type atomic, const ncdf_external &ext, VYR_ALLTYPES *value) {
    // Unsigned types go to the next wider host type where the same width is signed: a USHORT of
    // 40000 would not fit a 16-bit INT, so it becomes a LONG, and a UINT of 3000000000 becomes an
    // INT64. The one-byte types share the unsigned byte, so a BYTE of -1 is passed on as 255.
    // STRING is not handled, and value is then left as it was.
    switch (atomic) {
    case NC_BYTE: case NC_CHAR: case NC_UBYTE: value->c = ext.ub; return;
    case NC_SHORT: value->i = ext.s; return;
    case NC_INT: value->l = ext.i; return;
    case NC_USHORT: value->l = ext.us; return;
    case NC_FLOAT: value->f = ext.f; return;
    case NC_DOUBLE: value->d = ext.d; return;
    case NC_UINT: value->l64 = ext.u; return;
    case NC_INT64: case NC_UINT64: value->l64 = ext.i64; return;
    default: return;
    }
}

void ncdf_type_label(int cdfid, nc_type type, char *name) {
    if (!ncdf_is_user_type(type)) {
        std::snprintf(name, NC_MAX_NAME + 1, "%s", dataname(type));
        return;
    }
    // A failed inquiry turns into a name instead of an error, so callers that are composing a
    // message or a listing always have a string to print.
    if (nc_inq_user_type(cdfid, type, name, nullptr, nullptr, nullptr, nullptr) != NC_NOERR)
        std::snprintf(name, NC_MAX_NAME + 1, "%s", dataname(NC_NAT));
}

void ncdf_refuse_user_type(int cdfid, nc_type type, const char *what, const char *use) {
    // inquire_type clears the facts before it asks, so the message has valid strings to print even
    // if the library does not know the type.
    type_facts f;
    inquire_type(cdfid, type, &f);
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_USERTYPE_UNSUPPORTED, VYR_MSG_ERROR, what,
                         class_word(f.cls), f.name, use);
    std::abort(); // an error never returns
}

// The checks run from shape to kind to range to enum membership, and ext is written only after the
// checks for its kind have passed. The type is needed beside atomic only for the membership test;
// everything else depends on atomic alone.
bool ncdf_host_to_external(int cdfid, nc_type type, nc_type atomic, VYR_VPTR v, ncdf_external *ext,
                           char *why, size_t why_size) {
    const bool array = v->flags & VYR_V_ARR;
    // A one-element array counts as a scalar, but a structure or an undefined variable is refused
    // before anything tries to convert it.
    if ((v->flags & VYR_V_STRUCT) || v->type == VYR_TYP_UNDEF || (array && v->value.arr->n_elts != 1)) {
        std::snprintf(why, why_size, "the value must be a single number%s",
                      atomic == NC_STRING ? " or string" : "");
        return false;
    }
    if (atomic == NC_STRING) {
        if (v->type != VYR_TYP_STRING) {
            std::snprintf(why, why_size, "a STRING variable takes a string");
            return false;
        }
        const VYR_STRING *s = array ? reinterpret_cast<const VYR_STRING *>(v->value.arr->data) : &v->value.str;
        // An empty string is given as "" and not through its own pointer, so the library gets a
        // terminated string. The text is borrowed from v, so ext must not be used after v is gone.
        ext->text = s->slen ? s->s : const_cast<char *>("");
        return true;
    }
    // Only a string takes this path. A number for a CHAR variable falls through to the integers,
    // where it is range checked as a character code from 0 to 255.
    if (atomic == NC_CHAR && v->type == VYR_TYP_STRING) {
        const VYR_STRING *s = array ? reinterpret_cast<const VYR_STRING *>(v->value.arr->data) : &v->value.str;
        if (s->slen != 1) {
            std::snprintf(why, why_size, "a CHAR variable takes one character");
            return false;
        }
        ext->ub = static_cast<unsigned char>(s->s[0]);
        return true;
    }
    if (atomic == NC_FLOAT || atomic == NC_DOUBLE) {
        VYR_VPTR c = VYR_VarTypeConvert(v, VYR_TYP_DOUBLE);
        // The number is copied out before the conversion's temporary is released. The conversion
        // can hand back v itself, which is not ours to release, hence the comparison.
        double d = *static_cast<const double *>(VYR_NCDFValueAddr(c));
        if (c != v) VYR_Deltmp(c);
        // The test has to come before the cast, as converting a double beyond float's range is
        // undefined in C++. An infinity is refused for FLOAT, while a NaN fails both comparisons
        // and is stored as a NaN.
        if (atomic == NC_FLOAT && (d > FLT_MAX || d < -FLT_MAX)) {
            std::snprintf(why, why_size, "%g is outside the range of FLOAT", d);
            return false;
        }
        if (atomic == NC_FLOAT) ext->f = static_cast<float>(d);
        else ext->d = d;
        return true;
    }
    // The integers, CHAR as its code.
    VYR_VPTR c = VYR_VarTypeConvert(v, VYR_TYP_INT64);
    // Going through the widest integer first lets the range test see the real value: 300 for a
    // UBYTE is refused, where a direct cast would have wrapped it to 44.
    long long n = *static_cast<const long long *>(VYR_NCDFValueAddr(c));
    if (c != v) VYR_Deltmp(c);
    long long lo = 0;
    unsigned long long hi = 0;
    integer_range(atomic == NC_CHAR ? NC_UBYTE : atomic, &lo, &hi);
    // The n > 0 test guards the cast to unsigned. For a BYTE, -5 passes the lower bound of -128,
    // but as an unsigned number it would be huge and would wrongly exceed the upper bound of 127.
    if (n < lo || (n > 0 && static_cast<unsigned long long>(n) > hi)) {
        std::snprintf(why, why_size, "%lld is outside the range of %s", n, dataname(atomic));
        return false;
    }
    // A user-defined type that gets here has to be an enum, as its base came in as atomic. A
    // number that fits the base is still refused unless the enum has a member with that value.
    if (ncdf_is_user_type(type)) {
        char member[NC_MAX_NAME + 1];
        if (nc_inq_enum_ident(cdfid, type, n, member) != NC_NOERR) {
            char tname[NC_MAX_NAME + 1];
            ncdf_type_label(cdfid, type, tname);
            std::snprintf(why, why_size, "%lld is no member of the enum \"%s\"", n, tname);
            return false;
        }
    }
    // CHAR is passed as UBYTE, here as in the range test, because store_integer has no case for it
    // and would write all eight bytes of an INT64.
    store_integer(atomic == NC_CHAR ? NC_UBYTE : atomic, n, ext);
    return true;
}

bool ncdf_host_element_to_external(int host, const char *elt, nc_type atomic, ncdf_external *ext, char *why,
                                   size_t why_size) {
    // A string is accepted only for STRING, and STRING accepts nothing else. Unlike
    // ncdf_host_to_external, this does not take a one-character string for CHAR, and it makes no
    // enum membership test, as it is given only the atomic type.
    if (atomic == NC_STRING || host == VYR_TYP_STRING) {
        if (atomic != NC_STRING || host != VYR_TYP_STRING) {
            std::snprintf(why, why_size, "%s", atomic == NC_STRING ? "a STRING takes strings" : "strings are no numbers");
            return false;
        }
        const auto *s = reinterpret_cast<const VYR_STRING *>(elt);
        ext->text = s->slen ? s->s : const_cast<char *>("");
        return true;
    }
    double d = 0;
    long long n = 0;
    // Tells which of the two holds the number: n for the integer host types, d for FLOAT and
    // DOUBLE. INT64 values thus stay exact on their way to an integer type, where a double would
    // round those beyond 2^53.
    bool integral = true;
    switch (host) {
    case VYR_TYP_BYTE: n = *reinterpret_cast<const uint8_t *>(elt); break;
    case VYR_TYP_INT: n = *reinterpret_cast<const int16_t *>(elt); break;
    case VYR_TYP_LONG: n = *reinterpret_cast<const int32_t *>(elt); break;
    case VYR_TYP_INT64: n = *reinterpret_cast<const int64_t *>(elt); break;
    case VYR_TYP_FLOAT: d = *reinterpret_cast<const float *>(elt); integral = false; break;
    case VYR_TYP_DOUBLE: d = *reinterpret_cast<const double *>(elt); integral = false; break;
    // Structures and other types without a scalar number end here, before anything is written to
    // ext.
    default: std::snprintf(why, why_size, "the value has no number"); return false;
    }
    if (atomic == NC_FLOAT || atomic == NC_DOUBLE) {
        if (integral) d = static_cast<double>(n);
        if (atomic == NC_FLOAT && (d > FLT_MAX || d < -FLT_MAX)) {
            std::snprintf(why, why_size, "%g is outside the range of FLOAT", d);
            return false;
        }
        if (atomic == NC_FLOAT) ext->f = static_cast<float>(d);
        else ext->d = d;
        return true;
    }
    if (!integral) {
        // The bounds are -2^63, which is allowed, and 2^63, which is not: the largest INT64 has no
        // exact double, so the limit is the first value beyond it. The condition is negated so
        // that a NaN, for which both comparisons are false, is refused too; the cast below would
        // be undefined for any of these.
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) {
            std::snprintf(why, why_size, "%g is outside the range of %s", d, dataname(atomic));
            return false;
        }
        // The cast drops the fraction before the narrower range test, so 255.9 becomes 255 and
        // fits a UBYTE, while 256.0 does not.
        n = static_cast<long long>(d);
    }
    long long lo = 0;
    unsigned long long hi = 0;
    // integer_range and store_integer have no case for CHAR and would treat it as INT64, so its
    // code is handled as a UBYTE in both.
    const nc_type as = atomic == NC_CHAR ? NC_UBYTE : atomic;
    integer_range(as, &lo, &hi);
    if (n < lo || (n > 0 && static_cast<unsigned long long>(n) > hi)) {
        std::snprintf(why, why_size, "%lld is outside the range of %s", n, dataname(atomic));
        return false;
    }
    store_integer(as, n, ext);
    return true;
}

// Looks for a user-defined type only when TYPE= is a string that is no atomic name and that the
// dataset knows. Everything else, an unknown name included, goes on to get_type, which sees the
// keywords unchanged.
int ncdf_type_from_keywords(int cdfid, const type_keys &keys, int default_type) {
    if (keys.type_name && keys.type_name->type == VYR_TYP_STRING) {
        const char *name = VYR_NCDFStringArg(keys.type_name);
        nc_type user = NC_NAT;
        if (type_by_name(name) == NC_NAT && nc_inq_typeid(cdfid, name, &user) == NC_NOERR &&
            ncdf_is_user_type(user)) {
            // get_type is bypassed on this path, so the conflict between a named type and a flag
            // such as /FLOAT has to be caught here. The flags are indexed by the atomic type's id.
            for (int t = NC_BYTE; t <= NCDF_LAST_TYPE; t++)
                if (keys.flag[t])
                    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TOOMANY_TYPES, VYR_MSG_ERROR);
            return user;
        }
    }
    return get_type(keys, default_type);
}

// ---- NCDF_VARTYPEID, NCDF_TYPEIDSINQ, NCDF_TYPEINQ -----------------------------

VYR_VPTR VYR_ncdf_vartypeid(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    int varid = get_varid(cdfid, argv[1]);
    nc_type type = NC_NAT;
    // ncvarinq belongs to the library's older interface, which returns -1 and leaves the reason in
    // the global ncerr. Clearing it first keeps an earlier call's code out of the message.
    ncerr = 0;
    if (ncvarinq(cdfid, varid, nullptr, &type, nullptr, nullptr, nullptr) == -1)
        error_varinq(ncerr, cdfid, varid);
    VYR_ALLTYPES v{};
    v.l = type;
    VYR_VPTR result = VYR_Gettmp();
    VYR_StoreScalar(result, VYR_TYP_LONG, &v);
    return result;
}

VYR_VPTR VYR_ncdf_typeidsinq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    int n = 0;
    // The library is asked twice: here for the count alone, then for the ids once a vector of that
    // length exists.
    int code = nc_inq_typeids(cdfid, &n, nullptr);
    if (code == NC_ENOTNC4) n = 0; // a classic file has no types of its own
    else if (code != NC_NOERR) ncdf_fail(typeinq_causes, code, {.name = "list"});
    VYR_VPTR result = nullptr;
    // A dataset without types gives a scalar -1 and not an empty vector, so callers must test for
    // -1 before using the result as a list of ids.
    if (n == 0) {
        VYR_ALLTYPES v{};
        v.l = -1;
        result = VYR_Gettmp();
        VYR_StoreScalar(result, VYR_TYP_LONG, &v);
        return result;
    }
    auto *ids = reinterpret_cast<int *>(VYR_MakeTempVector(VYR_TYP_LONG, n, VYR_ARR_INI_ZERO, &result));
    code = nc_inq_typeids(cdfid, nullptr, ids);
    if (code != NC_NOERR) ncdf_fail(typeinq_causes, code, {.name = "list"});
    return result;
}

namespace {

// TYPEINQ of an enum: NAMES and VALUES (in the base's host type) follow the
// common fields.
VYR_VPTR enum_inquiry(int cdfid, nc_type type, const type_facts &f, VYR_STRUCT_TAG_DEF *tags, int n_common) {
    // The values are returned in the host type of the base, so the VALUES tag, the slot width and
    // the copy in the loop all have to use this one type.
    const int host = host_type_of(f.base);
    VYR_MEMINT shape[2] = {1, static_cast<VYR_MEMINT>(f.nfields)};
    tags[n_common] = {"NAMES", shape, VYR_TYP_STRING, 0};
    tags[n_common + 1] = {"VALUES", shape, host, 0};
    tags[n_common + 2] = {nullptr, nullptr, 0, 0};
    size_t offsets[16];
    // Must run after the tags and their terminator are complete, and with the same tags that
    // VYR_MakeStruct gets, since the field pointers below are built from these offsets alone.
    record_offsets(tags, offsets);
    VYR_VPTR result = nullptr;
    char *rec = VYR_MakeTempStructVector(VYR_MakeStruct(nullptr, tags), 1, &result, 1);
    auto *names = reinterpret_cast<VYR_STRING *>(rec + offsets[n_common]);
    char *values = rec + offsets[n_common + 1];
    const size_t width = ncdf_slot_width(host);
    for (size_t i = 0; i < f.nfields; i++) {
        char name[NC_MAX_NAME + 1] = "";
        ncdf_external ext{};
        // The library writes the member's value in the base type's own width, which is why it is
        // read into the union and then converted according to f.base.
        int code = nc_inq_enum_member(cdfid, type, static_cast<int>(i), name, &ext);
        if (code != NC_NOERR) ncdf_fail(typeinq_causes, code, {.name = f.name});
        VYR_StrStore(&names[i], name);
        VYR_ALLTYPES v{};
        ncdf_external_to_host(f.base, ext, &v);
        // Copies only the bytes that the host type occupies. For a UBYTE base the width is 1 and
        // member 2 lands at byte 2 of VALUES; for an INT base the width is 4 and it lands at byte
        // 8.
        std::memcpy(values + i * width, &v, width);
    }
    return result;
}

// TYPEINQ of a compound: the members' NAMES, TYPES (as DATATYPE names them),
// OFFSETS, the rank of each (NDIMS) and all their dimensions joined, each
// member's in host order (DIMS; a scalar 0 when no member is an array).
VYR_VPTR compound_inquiry(int cdfid, nc_type type, const type_facts &f, VYR_STRUCT_TAG_DEF *tags,
                          int n_common) {
    const int n = static_cast<int>(f.nfields);
    // A first pass adds up the ranks, because the length of DIMS is part of the record's layout
    // and must be known before the record is made.
    int total_dims = 0;
    for (int i = 0; i < n; i++) {
        int nd = 0;
        int code = nc_inq_compound_fieldndims(cdfid, type, i, &nd);
        if (code != NC_NOERR) ncdf_fail(typeinq_causes, code, {.name = f.name});
        total_dims += nd;
    }
    VYR_MEMINT shape[2] = {1, n};
    VYR_MEMINT dims_shape[2] = {1, total_dims};
    tags[n_common] = {"NAMES", shape, VYR_TYP_STRING, 0};
    tags[n_common + 1] = {"TYPES", shape, VYR_TYP_STRING, 0};
    tags[n_common + 2] = {"OFFSETS", shape, VYR_TYP_LONG, 0};
    tags[n_common + 3] = {"NDIMS", shape, VYR_TYP_LONG, 0};
    tags[n_common + 4] = {"DIMS", total_dims ? dims_shape : nullptr, VYR_TYP_LONG, 0};
    tags[n_common + 5] = {nullptr, nullptr, 0, 0};
    size_t offsets[16];
    record_offsets(tags, offsets);
    VYR_VPTR result = nullptr;
    char *rec = VYR_MakeTempStructVector(VYR_MakeStruct(nullptr, tags), 1, &result, 1);
    auto *names = reinterpret_cast<VYR_STRING *>(rec + offsets[n_common]);
    auto *types = reinterpret_cast<VYR_STRING *>(rec + offsets[n_common + 1]);
    auto *offs = reinterpret_cast<int32_t *>(rec + offsets[n_common + 2]);
    auto *ndims = reinterpret_cast<int32_t *>(rec + offsets[n_common + 3]);
    auto *dims = reinterpret_cast<int32_t *>(rec + offsets[n_common + 4]);
    int at = 0;
    for (int i = 0; i < n; i++) {
        char name[NC_MAX_NAME + 1] = "";
        size_t offset = 0;
        nc_type ftype = NC_NAT;
        int nd = 0;
        // The library fills this without being told its length, so it has room for the largest
        // rank a variable may have.
        int sizes[NC_MAX_VAR_DIMS];
        int code = nc_inq_compound_field(cdfid, type, i, name, &offset, &ftype, &nd, sizes);
        if (code != NC_NOERR) ncdf_fail(typeinq_causes, code, {.name = f.name});
        char tname[NC_MAX_NAME + 1];
        ncdf_type_label(cdfid, ftype, tname);
        VYR_StrStore(&names[i], name);
        VYR_StrStore(&types[i], tname);
        offs[i] = static_cast<int32_t>(offset);
        ndims[i] = nd;
        // The library lists the slowest-varying dimension first and the host the fastest, so each
        // member's sizes are written backwards. Members of sizes [2, 3] and [4] give DIMS = 3, 2,
        // 4 with NDIMS = 2, 1, and a reader splits DIMS by stepping through NDIMS. The bound on at
        // keeps the writes within the length counted in the first pass.
        for (int k = nd - 1; k >= 0 && at < total_dims; k--) dims[at++] = sizes[k];
    }
    return result;
}

} // namespace

VYR_VPTR VYR_ncdf_typeinq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    type_facts f;
    nc_type type = type_argument(cdfid, argv[1], &f);

    char base[NC_MAX_NAME + 1] = "";
    // Only an enum and a variable-length type have a base to name; for the other classes BASE is
    // the empty string.
    if (f.cls == NC_ENUM || f.cls == NC_VLEN) ncdf_type_label(cdfid, f.base, base);
    // The twelve slots hold the longest list: five common tags, the five that compound_inquiry
    // adds and a terminator. A builder overwrites the terminator at n_common with its first tag
    // and sets a new one after its last, so new tags need this array enlarged and the builders'
    // offsets arrays checked.
    VYR_STRUCT_TAG_DEF tags[12] = {
        {"NAME",     nullptr, VYR_TYP_STRING, 0},
        {"CLASS",    nullptr, VYR_TYP_STRING, 0},
        {"SIZE",     nullptr, VYR_TYP_LONG,   0},
        {"BASE",     nullptr, VYR_TYP_STRING, 0},
        {"NMEMBERS", nullptr, VYR_TYP_LONG,   0},
        {nullptr,    nullptr, 0,              0},
    };
    constexpr int n_common = 5;
    VYR_VPTR result = nullptr;
    if (f.cls == NC_ENUM)
        result = enum_inquiry(cdfid, type, f, tags, n_common);
    else if (f.cls == NC_COMPOUND)
        result = compound_inquiry(cdfid, type, f, tags, n_common);
    else
        VYR_MakeTempStructVector(VYR_MakeStruct(nullptr, tags), 1, &result, 1);

    // The common fields open every layout (two strings, a LONG, a string, a
    // LONG), and lie where they lie whatever follows them; the tags after
    // them point into the builders' frames, which are gone.
    VYR_STRUCT_TAG_DEF common[n_common + 1];
    for (int i = 0; i < n_common; i++) common[i] = tags[i];
    common[n_common] = {nullptr, nullptr, 0, 0};
    size_t offsets[n_common];
    // With string slots of 16 bytes the offsets would be 0, 16, 32, 40 and 56: SIZE ends at 36,
    // and BASE is rounded up to 40.
    record_offsets(common, offsets);
    char *rec = result->value.arr->data;
    VYR_StrStore(reinterpret_cast<VYR_STRING *>(rec + offsets[0]), f.name);
    VYR_StrStore(reinterpret_cast<VYR_STRING *>(rec + offsets[1]), class_name(f.cls));
    *reinterpret_cast<int32_t *>(rec + offsets[2]) = static_cast<int32_t>(f.size);
    VYR_StrStore(reinterpret_cast<VYR_STRING *>(rec + offsets[3]), base);
    *reinterpret_cast<int32_t *>(rec + offsets[4]) = static_cast<int32_t>(f.nfields);
    return result;
}

// ---- NCDF_TYPEDEF ------------------------------------------------------------------

namespace {

// The keywords of NCDF_TYPEDEF: the type keywords (into types, so that
// get_type reads them) and the kinds of type. The host writes them here,
// as its keyword interface needs static targets; the routine copies them
// out at once.
struct typedef_keys {
    // The flag slots are indexed by library type, so the host's LONG keyword sets the flag of
    // NC_INT, the four-byte integer.
    type_keys types;
    VYR_VPTR names, values, compound, opaque; // null when absent
    int vlen;
};
// The keyword table below stores straight into this one object, so a new keyword needs both a
// field in typedef_keys and a row in the table, whose rows are in order of name.
typedef_keys typedef_box;

// clang-format off
const VYR_KW_PAR typedef_keywords[] = {
    {"BYTE",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_BYTE]},
    {"CHAR",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_CHAR]},
    {"COMPOUND", 0,            1, VYR_KW_F_IN,   nullptr, &typedef_box.compound},
    {"DOUBLE",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_DOUBLE]},
    {"FLOAT",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_FLOAT]},
    {"INT64",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_INT64]},
    {"LONG",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_INT]},
    {"NAMES",    0,            1, VYR_KW_F_IN,   nullptr, &typedef_box.names},
    {"OPAQUE",   0,            1, VYR_KW_F_IN,   nullptr, &typedef_box.opaque},
    {"SHORT",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_SHORT]},
    {"TYPE",     VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &typedef_box.types.type_name},
    {"UBYTE",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_UBYTE]},
    {"UINT",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_UINT]},
    {"UINT64",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_UINT64]},
    {"USHORT",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.types.flag[NC_USHORT]},
    {"VALUES",   0,            1, VYR_KW_F_IN,   nullptr, &typedef_box.values},
    {"VLEN",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &typedef_box.vlen},
    {nullptr,    0,            0, 0,             nullptr, nullptr},
};
// clang-format on

[[noreturn]] void bad_typedef(const char *name, const char *detail) {
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_TYPEDEF_BADKEY, VYR_MSG_ERROR, name, detail);
    std::abort();
}

// The caller has made sure that NAMES is present; VALUES is still to be checked. With no type
// keyword the base is INT.
nc_type define_enum(int cdfid, const char *name, const typedef_keys &k) {
    VYR_VPTR names_v = k.names, values_v = k.values;
    if (!values_v) bad_typedef(name, "an enum takes NAMES and VALUES");
    nc_type base = static_cast<nc_type>(ncdf_type_from_keywords(cdfid, k.types, NC_INT));
    // TYPE= may have named another user-defined type, and that is refused here as well, since only
    // atomic integer ids pass.
    if (!is_integer_type(base)) bad_typedef(name, "the base of an enum is an integer type");
    if (names_v->type != VYR_TYP_STRING) bad_typedef(name, "NAMES are strings");
    const bool names_array = names_v->flags & VYR_V_ARR;
    const VYR_MEMINT n = names_array ? names_v->value.arr->n_elts : 1;
    const VYR_MEMINT nv = (values_v->flags & VYR_V_ARR) ? values_v->value.arr->n_elts : 1;
    // One scalar name with one scalar value is a valid enum of a single member, as both counts are
    // then 1. Three names with two values are refused, so the loops can index both by i.
    if (nv != n || (values_v->flags & VYR_V_STRUCT) || values_v->type == VYR_TYP_STRING)
        bad_typedef(name, "VALUES are numbers, one for each of the NAMES");
    const VYR_STRING *names = names_array ? reinterpret_cast<const VYR_STRING *>(names_v->value.arr->data)
                                          : &names_v->value.str;

    // Every value is checked before the type exists: a refused one leaves
    // nothing half defined.
    VYR_VPTR c = VYR_VarTypeConvert(values_v, VYR_TYP_INT64);
    // This points into c, so the temporary has to stay until the last member has been inserted.
    const auto *values = static_cast<const long long *>(VYR_NCDFValueAddr(c));
    long long lo = 0;
    unsigned long long hi = 0;
    integer_range(base, &lo, &hi);
    for (VYR_MEMINT i = 0; i < n; i++) {
        if (values[i] < lo || (values[i] > 0 && static_cast<unsigned long long>(values[i]) > hi)) {
            char detail[128];
            std::snprintf(detail, sizeof detail, "value %lld is outside the range of %s", values[i],
                          dataname(base));
            bad_typedef(name, detail);
        }
    }
    nc_type type = NC_NAT;
    int code = nc_def_enum(cdfid, base, name, &type);
    // The loop's condition carries the status: if the definition failed, no insertion is tried,
    // and the first insertion to fail stops the rest and leaves its code for the message.
    for (VYR_MEMINT i = 0; code == NC_NOERR && i < n; i++) {
        ncdf_external ext{};
        store_integer(base, values[i], &ext);
        code = nc_insert_enum(cdfid, type, names[i].slen ? names[i].s : "", &ext);
    }
    // Released before the status is looked at, so that the failure path gives the temporary back
    // as well.
    if (c != values_v) VYR_Deltmp(c);
    if (code != NC_NOERR) ncdf_fail(typedef_causes, code, {.name = name});
    return type;
}

nc_type define_opaque(int cdfid, const char *name, const typedef_keys &k) {
    int64_t size = VYR_NCDFInt64Scalar(k.opaque);
    // The upper limit keeps the size within the 32-bit LONG in which NCDF_TYPEINQ reports SIZE.
    if (size < 1 || size > INT_MAX) bad_typedef(name, "OPAQUE is a size of 1 byte or more");
    nc_type type = NC_NAT;
    int code = nc_def_opaque(cdfid, static_cast<size_t>(size), name, &type);
    if (code != NC_NOERR) ncdf_fail(typedef_causes, code, {.name = name});
    return type;
}

nc_type define_vlen(int cdfid, const char *name, const typedef_keys &k) {
    nc_type base = static_cast<nc_type>(ncdf_type_from_keywords(cdfid, k.types, NC_INT));
    // Used only to test the base: host 0 refuses compound, opaque and nested variable-length
    // types. The type is still defined on base itself, so an enum base stays an enum and is not
    // reduced to its integer type.
    ncdf_scalar_type st = ncdf_scalar_type_of(cdfid, base);
    if (!st.host) bad_typedef(name, "the base of a vlen is an atomic or enum type");
    nc_type type = NC_NAT;
    int code = nc_def_vlen(cdfid, name, base, &type);
    if (code != NC_NOERR) ncdf_fail(typedef_causes, code, {.name = name});
    return type;
}

} // namespace

// user_data.cpp
nc_type ncdf_define_compound(int cdfid, const char *name, VYR_VPTR layout, VYR_VPTR names);

VYR_VPTR VYR_ncdf_typedef(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[2];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, typedef_keywords, args, 1, &kwfree);
    const typedef_keys k = typedef_box;
    int cdfid = get_cdfid(args[0]);
    const char *name = VYR_NCDFStringArg(args[1]);

    // NAMES counts as a kind only without COMPOUND, where it is passed along with the layout
    // instead of defining an enum. So COMPOUND with NAMES gives 1, NAMES with OPAQUE gives 2 and
    // is refused, and VALUES alone gives 0 and is refused too.
    const int kinds = (k.names && !k.compound) + (k.opaque != nullptr) + (k.vlen != 0) + (k.compound != nullptr);
    if (kinds != 1) bad_typedef(name, "give one of NAMES= (an enum), OPAQUE=, /VLEN or COMPOUND=");
    nc_type type = NC_NAT;
    // COMPOUND has to be tested before NAMES, since both may be present, and an enum would
    // otherwise be defined from a compound's names.
    if (k.compound) type = ncdf_define_compound(cdfid, name, k.compound, k.names);
    else if (k.names) type = define_enum(cdfid, name, k);
    else if (k.opaque) type = define_opaque(cdfid, name, k);
    else type = define_vlen(cdfid, name, k);

    VYR_ALLTYPES v{};
    v.l = type;
    VYR_VPTR result = VYR_Gettmp();
    VYR_StoreScalar(result, VYR_TYP_LONG, &v);
    // Left until the type is defined, as the pointers in k come from the keyword processing and
    // are in use up to then.
    if (kwfree) VYR_KWFree();
    return result;
}
