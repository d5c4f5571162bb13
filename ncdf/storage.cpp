// How a variable of a netCDF-4 file is stored: chunked or contiguous, its
// filters (deflate, shuffle, Fletcher-32, Zstandard, bzip2, blosc, LZ4; the
// last four in filters.cpp), quantization and byte order. NCDF_VARSTORAGE sets them in define mode, after NCDF_VARDEF;
// NCDF_VARSTORAGEINQ tells them as the library reports them.
//
//     NCDF_VARSTORAGE, id, v, CHUNKS=[360, 180, 1], DEFLATE=1, /SHUFFLE
//     s = NCDF_VARSTORAGEINQ(id, v)         # s.CHUNKS is [360, 180, 1]
//
// Nothing is offered on trust: every setting is checked before the first
// library call (the file's format, the keywords, whether this library has
// the filter at all), and read back after the last. A library that accepts
// a filter it cannot apply would otherwise write the variable without it.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include <netcdf.h>
#include <netcdf_filter.h> // after netcdf.h, which it needs

#include "errors.h"
#include "filters.h"
#include "groups.h"
#include "ids.h"
#include "messages.h"
#include "routines.h"
#include "user_types.h"
#include "values.h"

namespace {

// NCDF_VARSTORAGE's keywords, the value and the presence of each. The host
// writes them into storage_box, as its keyword interface needs static
// targets; the routine copies them out at once.
struct storage_keys {
    VYR_VPTR blosc, chunks, qmode, endian; // null when absent
    int bzip2, contiguous, deflate, fletcher32, lz4, quantize, shuffle, zstd;
    int has_bzip2, has_contiguous, has_deflate, has_fletcher32, has_lz4, has_quantize, has_shuffle, has_zstd;
};
storage_keys storage_box;

// clang-format off
const VYR_KW_PAR storage_keywords[] = {
    {"BLOSC",      0,            1, VYR_KW_F_IN,   nullptr,                     &storage_box.blosc},
    {"BZIP2",      VYR_TYP_LONG, 1, VYR_KW_F_LONG, &storage_box.has_bzip2,      &storage_box.bzip2},
    {"CHUNKS",     VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr,                     &storage_box.chunks},
    {"CONTIGUOUS", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &storage_box.has_contiguous, &storage_box.contiguous},
    {"DEFLATE",    VYR_TYP_LONG, 1, VYR_KW_F_LONG, &storage_box.has_deflate,    &storage_box.deflate},
    {"ENDIAN",     0,            1, VYR_KW_F_IN,   nullptr,                     &storage_box.endian},
    {"FLETCHER32", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &storage_box.has_fletcher32, &storage_box.fletcher32},
    {"LZ4",        VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &storage_box.has_lz4,        &storage_box.lz4},
    {"QMODE",      0,            1, VYR_KW_F_IN,   nullptr,                     &storage_box.qmode},
    {"QUANTIZE",   VYR_TYP_LONG, 1, VYR_KW_F_LONG, &storage_box.has_quantize,   &storage_box.quantize},
    {"SHUFFLE",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, &storage_box.has_shuffle,    &storage_box.shuffle},
    {"ZSTD",       VYR_TYP_LONG, 1, VYR_KW_F_LONG, &storage_box.has_zstd,       &storage_box.zstd},
    {nullptr,      0,            0, 0,             nullptr,                     nullptr},
};

// A name a user gives and the library's number for it.
struct named_mode {
    const char *name;
    int mode;
};

const named_mode qmodes[] = {
    {"BITGROOM",   NC_QUANTIZE_BITGROOM},
    {"GRANULARBR", NC_QUANTIZE_GRANULARBR},
    {"BITROUND",   NC_QUANTIZE_BITROUND},
    {nullptr,      NC_NOQUANTIZE},
};

const named_mode endians[] = {
    {"NATIVE",     NC_ENDIAN_NATIVE},
    {"LITTLE",     NC_ENDIAN_LITTLE},
    {"BIG",        NC_ENDIAN_BIG},
    {nullptr,      0},
};

const named_mode storages[] = {
    {"CHUNKED",    NC_CHUNKED},
    {"CONTIGUOUS", NC_CONTIGUOUS},
    {"COMPACT",    NC_COMPACT},
    {nullptr,      0},
};

const ncdf_cause storage_causes[] = {
    {NC_ENOTNC4,   VYR_M_NCDF_STORAGE_NOTNC4,   {ARG_NAME, ARG_NCERR}},
    {0,            VYR_M_NCDF_STORAGE_FAILED,   {ARG_NAME, ARG_NAME2, ARG_NCERR}},
};
const ncdf_cause filter_causes[] = {
    {0,            VYR_M_NCDF_STORAGE_NOFILTER, {ARG_NAME, ARG_NAME2, ARG_NCERR}},
};
const ncdf_cause storageinq_causes[] = {
    {0,            VYR_M_NCDF_STORAGEINQ_FAILED, {ARG_NAME, ARG_NCERR}},
};
// clang-format on

const char *mode_name(const named_mode *table, int mode, const char *none) {
    for (; table->name; table++)
        if (table->mode == mode) return table->name;
    return none;
}

// What a variable is called in messages: the name the user gave, or the
// library's name for the id, or the id itself.
struct var_ref {
    int cdfid;
    int varid;
    ncdf_label label;
};

var_ref resolve_var(int cdfid, VYR_VPTR given) {
    const ncdf_var_label r = ncdf_resolve_var(cdfid, given);
    return {cdfid, r.varid, r.label};
}

// Ends the call: the module's own check of a keyword failed (detail says
// how).
[[noreturn]] void bad_setting(const var_ref &v, const char *detail) {
    ncdf_raise(VYR_M_NCDF_STORAGE_BADKEY, v.label.text, detail);
}

[[noreturn]] void library_refused(const ncdf_cause *causes, int code, const var_ref &v,
                                  const char *setting) {
    ncdf_fail(causes, code, {.name = v.label.text, .name2 = setting});
}

void check_call(int code, const var_ref &v, const char *setting) {
    if (code != NC_NOERR) library_refused(storage_causes, code, v, setting);
}

// The mode that a string keyword names, case-insensitively; the call ends
// for a name that is not in table, which the message lists.
int named(const var_ref &v, VYR_VPTR given, const named_mode *table, const char *keyword) {
    const char *text = VYR_NCDFStringArg(given);
    for (const named_mode *m = table; m->name; m++)
        if (strcasecmp(text, m->name) == 0) return m->mode;
    char detail[512];
    int at = std::snprintf(detail, sizeof detail, "%s '%.256s' is none of", keyword, text);
    for (const named_mode *m = table; m->name && at < static_cast<int>(sizeof detail); m++)
        at += std::snprintf(detail + at, sizeof detail - at, " '%s'", m->name);
    bad_setting(v, detail);
}

// What the call asks for, once the keywords are checked.
struct storage_request {
    bool chunks = false;       // CHUNKS given: chunked, with these sizes
    size_t sizes[NC_MAX_VAR_DIMS] = {};
    bool contiguous = false;   // /CONTIGUOUS
    bool deflate_given = false;
    int deflate = 0;           // level, 0 for none
    bool shuffle_given = false;
    bool shuffle = false;
    bool fletcher32_given = false;
    bool fletcher32 = false;
    ncdf_filter filters[4] = {}; // ZSTD, BZIP2, BLOSC, LZ4 as given, in this order
    int nfilters = 0;
    bool quantize = false;
    int qmode = NC_QUANTIZE_BITGROOM;
    int nsd = 0;
    bool endian = false;
    int endianness = NC_ENDIAN_NATIVE;
};

// ZSTD, BZIP2, BLOSC and LZ4 into r->filters, each checked.
void read_filters(const var_ref &v, const storage_keys &k, storage_request *r) {
    char detail[200];
    if (k.has_zstd) {
        if (k.zstd < 1 || k.zstd > 22) {
            std::snprintf(detail, sizeof detail, "ZSTD is a level from 1 to 22, not %d", k.zstd);
            bad_setting(v, detail);
        }
        r->filters[r->nfilters++] = {"ZSTD", H5Z_FILTER_ZSTD, 1, {static_cast<unsigned>(k.zstd)}};
    }
    if (k.has_bzip2) {
        if (k.bzip2 < 1 || k.bzip2 > 9) {
            std::snprintf(detail, sizeof detail, "BZIP2 is a level from 1 to 9, not %d", k.bzip2);
            bad_setting(v, detail);
        }
        r->filters[r->nfilters++] = {"BZIP2", H5Z_FILTER_BZIP2, 1, {static_cast<unsigned>(k.bzip2)}};
    }
    if (k.blosc) {
        if (!ncdf_blosc_filter(VYR_NCDFStringArg(k.blosc), &r->filters[r->nfilters], detail, sizeof detail))
            bad_setting(v, detail);
        r->nfilters++;
    }
    if (k.has_lz4 && k.lz4) r->filters[r->nfilters++] = {"LZ4", NCDF_FILTER_LZ4, 0, {}};
}

storage_request read_request(const var_ref &v, const storage_keys &k, int rank) {
    storage_request r;
    if (k.chunks) {
        VYR_VPTR longform = nullptr;
        int n = 0;
        long reversed[VYR_MAX_ARRAY_DIM];
        revdims(k.chunks, &longform, &n, reversed);
        if (longform != k.chunks) VYR_Deltmp(longform);
        char detail[160];
        if (n != rank) {
            std::snprintf(detail, sizeof detail, "CHUNKS has %d elements for %d dimensions", n, rank);
            bad_setting(v, detail);
        }
        for (int i = 0; i < n; i++) {
            if (reversed[i] <= 0) {
                std::snprintf(detail, sizeof detail, "CHUNKS must be positive, not %ld", reversed[i]);
                bad_setting(v, detail);
            }
            r.sizes[i] = static_cast<size_t>(reversed[i]);
        }
        r.chunks = true;
    }
    r.contiguous = k.contiguous;
    r.deflate_given = k.has_deflate;
    r.deflate = k.deflate;
    if (k.has_deflate && (k.deflate < 0 || k.deflate > 9)) {
        char detail[80];
        std::snprintf(detail, sizeof detail, "DEFLATE is a level from 0 to 9, not %d", k.deflate);
        bad_setting(v, detail);
    }
    r.shuffle_given = k.has_shuffle;
    r.shuffle = k.shuffle;
    r.fletcher32_given = k.has_fletcher32;
    r.fletcher32 = k.fletcher32;
    read_filters(v, k, &r);
    r.quantize = k.has_quantize;
    r.nsd = k.quantize;
    if (k.qmode) {
        if (!k.has_quantize) bad_setting(v, "QMODE needs QUANTIZE, the number of digits or bits kept");
        r.qmode = named(v, k.qmode, qmodes, "QMODE");
    }
    if (k.has_quantize && k.quantize == 0) r.qmode = NC_NOQUANTIZE; // QUANTIZE=0 turns it off
    if (k.endian) {
        r.endian = true;
        r.endianness = named(v, k.endian, endians, "ENDIAN");
    }
    if (r.contiguous && r.chunks) bad_setting(v, "CONTIGUOUS and CHUNKS exclude each other");
    // A compressor brings the shuffle filter, which makes most data compress
    // better and faster, unless SHUFFLE=0 says no (as Python's netCDF4 does;
    // blosc shuffles inside).
    bool compressed = r.deflate > 0 || k.has_zstd || k.has_bzip2 || (k.has_lz4 && k.lz4);
    if (compressed && !k.has_shuffle) {
        r.shuffle_given = true;
        r.shuffle = true;
    }
    bool filtered = r.deflate > 0 || r.shuffle || r.fletcher32 || r.nfilters > 0;
    if (r.contiguous && filtered)
        bad_setting(v, "a contiguous variable cannot be filtered (DEFLATE, SHUFFLE, FLETCHER32, ZSTD, BZIP2, BLOSC, "
                       "LZ4)");
    return r;
}

// Whether this library can apply filter; ends the call when it cannot.
void require_filter(const var_ref &v, unsigned filter, const char *keyword) {
    int code = nc_inq_filter_avail(v.cdfid, filter);
    if (code != NC_NOERR) library_refused(filter_causes, code, v, keyword);
}

void apply(const var_ref &v, const storage_request &r) {
    if (r.endian) check_call(nc_def_var_endian(v.cdfid, v.varid, r.endianness), v, "ENDIAN");
    if (r.contiguous) check_call(nc_def_var_chunking(v.cdfid, v.varid, NC_CONTIGUOUS, nullptr), v, "CONTIGUOUS");
    if (r.chunks) check_call(nc_def_var_chunking(v.cdfid, v.varid, NC_CHUNKED, r.sizes), v, "CHUNKS");
    if (r.deflate_given || r.shuffle_given) {
        // One call sets both; a setting not given keeps what the variable has.
        int shuffle = 0, deflate = 0, level = 0;
        check_call(nc_inq_var_deflate(v.cdfid, v.varid, &shuffle, &deflate, &level), v, "DEFLATE");
        if (r.shuffle_given) shuffle = r.shuffle;
        if (r.deflate_given) {
            deflate = r.deflate > 0;
            level = r.deflate;
        }
        check_call(nc_def_var_deflate(v.cdfid, v.varid, shuffle, deflate, level), v,
                   r.deflate_given ? "DEFLATE" : "SHUFFLE");
    }
    if (r.fletcher32_given)
        check_call(nc_def_var_fletcher32(v.cdfid, v.varid, r.fletcher32), v, "FLETCHER32");
    // By id: this library's own calls for these write nothing.
    for (int i = 0; i < r.nfilters; i++) {
        const ncdf_filter &f = r.filters[i];
        check_call(nc_def_var_filter(v.cdfid, v.varid, f.id, f.nparams, f.params), v, f.keyword);
    }
    if (r.quantize) check_call(nc_def_var_quantize(v.cdfid, v.varid, r.qmode, r.nsd), v, "QUANTIZE");
}

// The storage of a variable as the library reports it.
struct storage_report {
    int storage = NC_CONTIGUOUS;
    size_t sizes[NC_MAX_VAR_DIMS] = {};
    int shuffle = 0, deflate = 0, level = 0;
    int fletcher32 = 0;
    int qmode = NC_NOQUANTIZE, nsd = 0;
    int endianness = NC_ENDIAN_NATIVE;
    // Every filter, in the order the data passes them when written. HDF5
    // takes 32 at most.
    size_t nfilters = 0;
    unsigned ids[32] = {};
    size_t nparams[32] = {};
    unsigned params[32][16] = {}; // the first 16 of each

    // The filter id's index, or -1.
    int find(unsigned id) const {
        for (size_t i = 0; i < nfilters; i++)
            if (ids[i] == id) return static_cast<int>(i);
        return -1;
    }
    // Its first parameter, 0 when it has none or is not there.
    unsigned first_param(unsigned id) const {
        int i = find(id);
        return i >= 0 && nparams[i] > 0 ? params[i][0] : 0;
    }
};

// The report of a variable of rank, or the library's code of the inquiry
// that failed.
int inquire(int cdfid, int varid, int rank, storage_report *s) {
    int format = 0;
    int code = nc_inq_format(cdfid, &format);
    if (code != NC_NOERR) return code;
    bool nc4 = format == NC_FORMAT_NETCDF4 || format == NC_FORMAT_NETCDF4_CLASSIC;
    if (rank > NC_MAX_VAR_DIMS) return NC_EMAXDIMS;
    if ((code = nc_inq_var_chunking(cdfid, varid, &s->storage, s->sizes))) return code;
    if ((code = nc_inq_var_deflate(cdfid, varid, &s->shuffle, &s->deflate, &s->level))) return code;
    if ((code = nc_inq_var_fletcher32(cdfid, varid, &s->fletcher32))) return code;
    if (!s->deflate) s->level = 0;
    if (!nc4) {
        // The classic formats store every variable big-endian, unquantized;
        // the library has no netCDF-4 answer to give for them.
        s->endianness = NC_ENDIAN_BIG;
        return NC_NOERR;
    }
    if ((code = nc_inq_var_endian(cdfid, varid, &s->endianness))) return code;
    if ((code = nc_inq_var_quantize(cdfid, varid, &s->qmode, &s->nsd))) return code;
    if ((code = nc_inq_var_filter_ids(cdfid, varid, &s->nfilters, nullptr))) return code;
    if (s->nfilters > 32) return NC_EFILTER;
    if ((code = nc_inq_var_filter_ids(cdfid, varid, &s->nfilters, s->ids))) return code;
    for (size_t i = 0; i < s->nfilters; i++) {
        unsigned all[64];
        size_t n = 0;
        if ((code = nc_inq_var_filter_info(cdfid, varid, s->ids[i], &n, nullptr))) return code;
        if (n <= 64 && (code = nc_inq_var_filter_info(cdfid, varid, s->ids[i], &n, all))) return code;
        s->nparams[i] = std::min<size_t>(n, 16);
        std::copy(all, all + (n <= 64 ? s->nparams[i] : 0), s->params[i]);
    }
    return NC_NOERR;
}

// Ends the call when the library holds other settings than r asked for.
void verify(const var_ref &v, int rank, const storage_request &r) {
    storage_report s;
    int code = inquire(v.cdfid, v.varid, rank, &s);
    if (code != NC_NOERR) library_refused(storageinq_causes, code, v, "");
    const char *missing = nullptr;
    if (r.contiguous && s.storage != NC_CONTIGUOUS) missing = "CONTIGUOUS";
    if (r.chunks && (s.storage != NC_CHUNKED || !std::equal(r.sizes, r.sizes + rank, s.sizes)))
        missing = "CHUNKS";
    if (r.deflate_given && s.level != r.deflate) missing = "DEFLATE";
    if (r.shuffle_given && (s.shuffle != 0) != r.shuffle) missing = "SHUFFLE";
    if (r.fletcher32_given && (s.fletcher32 != 0) != r.fletcher32) missing = "FLETCHER32";
    for (int i = 0; i < r.nfilters; i++)
        if (s.find(r.filters[i].id) < 0) missing = r.filters[i].keyword;
    if (r.quantize && (s.qmode != r.qmode || s.nsd != r.nsd)) missing = "QUANTIZE";
    if (r.endian && r.endianness != NC_ENDIAN_NATIVE && s.endianness != r.endianness) missing = "ENDIAN";
    if (missing)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_STORAGE_NOTAPPLIED, VYR_MSG_IO_ERROR,
                             v.label.text, missing);
}

// NCDF_VARSTORAGEINQ's result as the host lays it out: strings aligned to
// 8, then the LONG fields, CHUNKS last (one per dimension, or one scalar).
struct storageinq_record {
    VYR_STRING storage;
    int32_t contiguous;
    int32_t deflate;
    int32_t shuffle;
    int32_t fletcher32;
    int32_t quantize;
    VYR_STRING qmode;
    VYR_STRING endian;
    int32_t chunks[1];
};
static_assert(offsetof(storageinq_record, quantize) == 32 && offsetof(storageinq_record, qmode) == 40 &&
              offsetof(storageinq_record, chunks) == 72);

// The fields after CHUNKS, which start where its nchunks LONGs end: the
// levels of ZSTD and BZIP2, LZ4, then BLOSC and FILTERS aligned to 8.
struct storageinq_tail {
    int32_t *zstd, *bzip2, *lz4;
    VYR_STRING *blosc, *filters;
};

storageinq_tail tail_of(storageinq_record *rec, int nchunks) {
    char *base = reinterpret_cast<char *>(rec->chunks + nchunks);
    size_t strings = (offsetof(storageinq_record, chunks) + 4 * nchunks + 12 + 7) / 8 * 8;
    char *at = reinterpret_cast<char *>(rec) + strings;
    return {reinterpret_cast<int32_t *>(base), reinterpret_cast<int32_t *>(base + 4),
            reinterpret_cast<int32_t *>(base + 8), reinterpret_cast<VYR_STRING *>(at),
            reinterpret_cast<VYR_STRING *>(at + sizeof(VYR_STRING))};
}

} // namespace

void VYR_ncdf_varstorage(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[2];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, storage_keywords, args, 1, &kwfree);
    const storage_keys keys = storage_box;
    int cdfid = get_cdfid(args[0]);
    var_ref v = resolve_var(cdfid, args[1]);

    int rank = 0;
    int code = nc_inq_varndims(cdfid, v.varid, &rank);
    if (code != NC_NOERR) library_refused(storage_causes, code, v, "the variable's inquiry");
    storage_request r = read_request(v, keys, rank);

    int format = 0;
    check_call(nc_inq_format(cdfid, &format), v, "the file's inquiry");
    if (format != NC_FORMAT_NETCDF4 && format != NC_FORMAT_NETCDF4_CLASSIC)
        library_refused(storage_causes, NC_ENOTNC4, v, "");
    // An NCZarr store would write every filter as "compressor": null.
    int formatx = 0, mode = 0;
    bool filtered = r.deflate > 0 || r.shuffle || r.fletcher32 || r.nfilters > 0;
    if (filtered && nc_inq_format_extended(cdfid, &formatx, &mode) == NC_NOERR && formatx == NC_FORMATX_NCZARR)
        bad_setting(v, "an NCZarr store keeps no filters (DEFLATE, SHUFFLE, FLETCHER32, ZSTD, BZIP2, BLOSC, LZ4)");
    if (r.deflate > 0) require_filter(v, H5Z_FILTER_DEFLATE, "DEFLATE");
    if (r.shuffle) require_filter(v, H5Z_FILTER_SHUFFLE, "SHUFFLE");
    if (r.fletcher32) require_filter(v, H5Z_FILTER_FLETCHER32, "FLETCHER32");
    for (int i = 0; i < r.nfilters; i++) require_filter(v, r.filters[i].id, r.filters[i].keyword);

    apply(v, r);
    verify(v, rank, r);
    if (kwfree) VYR_KWFree();
}

VYR_VPTR VYR_ncdf_varstorageinq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    var_ref v = resolve_var(cdfid, argv[1]);
    int rank = 0;
    int code = nc_inq_varndims(cdfid, v.varid, &rank);
    storage_report s;
    if (code == NC_NOERR) code = inquire(cdfid, v.varid, rank, &s);
    if (code != NC_NOERR) library_refused(storageinq_causes, code, v, "");

    bool chunked = s.storage == NC_CHUNKED && rank > 0;
    VYR_MEMINT chunk_shape[2] = {1, rank};
    VYR_MEMINT filter_shape[2] = {1, static_cast<VYR_MEMINT>(s.nfilters)};
    const VYR_STRUCT_TAG_DEF tags[] = {
        {"STORAGE",    nullptr,                         VYR_TYP_STRING, 0},
        {"CONTIGUOUS", nullptr,                         VYR_TYP_LONG,   0},
        {"DEFLATE",    nullptr,                         VYR_TYP_LONG,   0},
        {"SHUFFLE",    nullptr,                         VYR_TYP_LONG,   0},
        {"FLETCHER32", nullptr,                         VYR_TYP_LONG,   0},
        {"QUANTIZE",   nullptr,                         VYR_TYP_LONG,   0},
        {"QMODE",      nullptr,                         VYR_TYP_STRING, 0},
        {"ENDIAN",     nullptr,                         VYR_TYP_STRING, 0},
        {"CHUNKS",     chunked ? chunk_shape : nullptr, VYR_TYP_LONG,   0},
        {"ZSTD",       nullptr,                         VYR_TYP_LONG,   0},
        {"BZIP2",      nullptr,                         VYR_TYP_LONG,   0},
        {"LZ4",        nullptr,                         VYR_TYP_LONG,   0},
        {"BLOSC",      nullptr,                         VYR_TYP_STRING, 0},
        {"FILTERS",    s.nfilters > 1 ? filter_shape : nullptr, VYR_TYP_STRING, 0},
        {nullptr,      nullptr,                         0,              0},
    };
    VYR_StructDefPtr def = VYR_MakeStruct(nullptr, tags);
    VYR_VPTR result = nullptr;
    auto *rec = reinterpret_cast<storageinq_record *>(VYR_MakeTempStructVector(def, 1, &result, 1));
    VYR_StrStore(&rec->storage, mode_name(storages, s.storage, "UNKNOWN"));
    rec->contiguous = s.storage == NC_CONTIGUOUS;
    rec->deflate = s.level;
    rec->shuffle = s.shuffle != 0;
    rec->fletcher32 = s.fletcher32 != 0;
    rec->quantize = s.qmode == NC_NOQUANTIZE ? 0 : s.nsd;
    VYR_StrStore(&rec->qmode, mode_name(qmodes, s.qmode, "NONE"));
    VYR_StrStore(&rec->endian, mode_name(endians, s.endianness, "UNKNOWN"));
    if (chunked) {
        // Into host order; the chunk of a dimension never exceeds 2^32 - 1.
        for (int i = 0; i < rank; i++) rec->chunks[i] = static_cast<int32_t>(s.sizes[rank - 1 - i]);
    }
    storageinq_tail t = tail_of(rec, chunked ? rank : 1);
    *t.zstd = static_cast<int32_t>(s.first_param(H5Z_FILTER_ZSTD));
    *t.bzip2 = static_cast<int32_t>(s.first_param(H5Z_FILTER_BZIP2));
    *t.lz4 = s.find(NCDF_FILTER_LZ4) >= 0;
    char text[400] = "NONE";
    int blosc = s.find(H5Z_FILTER_BLOSC);
    if (blosc >= 0) ncdf_describe_blosc(s.nparams[blosc], s.params[blosc], text, sizeof text);
    VYR_StrStore(t.blosc, text);
    if (s.nfilters == 0) VYR_StrStore(t.filters, "NONE");
    for (size_t i = 0; i < s.nfilters; i++) {
        ncdf_describe_filter(s.ids[i], s.nparams[i], s.params[i], text, sizeof text);
        VYR_StrStore(t.filters + i, text);
    }
    return result;
}
