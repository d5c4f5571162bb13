// The HDF5 filters that NCDF_VARSTORAGE defines beyond deflate, shuffle and
// Fletcher-32, by the ids registered with the HDF Group: Zstandard (32015,
// the module's own plugin), bzip2 (307), blosc (32001) and LZ4 (32004, the
// last three Debian's plugins). netCDF 4.9.0 as Debian builds it has no
// calls of its own for them that work (nc_def_var_zstandard returns 0 and
// writes nothing), so each is defined through nc_def_var_filter with the
// parameters netCDF-C's own calls would give it; files interchange.
//
//     ncdf_filter f;
//     if (ncdf_blosc_filter("ZSTD:3", &f, why, sizeof why)) nc_def_var_filter(..., f.id, f.nparams, f.params);
#include "filters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <strings.h>

#include <H5PLpublic.h>

namespace {

struct filter_name {
    unsigned id;
    const char *name;
};

// clang-format off
const filter_name known_filters[] = {
    {1,     "DEFLATE"},
    {2,     "SHUFFLE"},
    {3,     "FLETCHER32"},
    {4,     "SZIP"},
    {5,     "NBIT"},
    {6,     "SCALEOFFSET"},
    {307,   "BZIP2"},
    {32001, "BLOSC"},
    {32004, "LZ4"},
    {32015, "ZSTD"},
    {0,     nullptr},
};

// Blosc's compressors by the code of its sixth parameter.
const filter_name blosc_compressors[] = {
    {0,     "BLOSCLZ"},
    {1,     "LZ4"},
    {2,     "LZ4HC"},
    {4,     "ZLIB"},
    {5,     "ZSTD"},
    {0,     nullptr},
};
// clang-format on

constexpr unsigned BLOSC_ID = 32001;
constexpr unsigned BLOSC_BYTE_SHUFFLE = 1;
constexpr unsigned BLOSC_DEFAULT_LEVEL = 5;

} // namespace

void ncdf_add_plugin_folder() {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&ncdf_add_plugin_folder), &info) || !info.dli_fname) return;
    char folder[4096];
    const char *slash = std::strrchr(info.dli_fname, '/');
    int length = slash ? static_cast<int>(slash - info.dli_fname) : 1;
    const char *base = slash ? info.dli_fname : ".";
    if (std::snprintf(folder, sizeof folder, "%.*s/plugins", length, base) >= static_cast<int>(sizeof folder))
        return;
    H5PLappend(folder);
}

bool ncdf_blosc_filter(const char *text, ncdf_filter *f, char *why, size_t why_size) {
    char name[32] = "";
    const char *colon = std::strchr(text, ':');
    size_t length = colon ? static_cast<size_t>(colon - text) : std::strlen(text);
    if (length < sizeof name) std::snprintf(name, sizeof name, "%.*s", static_cast<int>(length), text);
    const filter_name *c = blosc_compressors;
    while (c->name && strcasecmp(c->name, name) != 0) c++;
    long level = BLOSC_DEFAULT_LEVEL;
    char *end = nullptr;
    if (colon) level = std::strtol(colon + 1, &end, 10);
    if (!c->name || (colon && (end == colon + 1 || *end || level < 0 || level > 9))) {
        std::snprintf(why, why_size,
                      "BLOSC '%.64s' is none of 'BLOSCLZ' 'LZ4' 'LZ4HC' 'ZLIB' 'ZSTD', with a level from 0 to 9 "
                      "after a colon if any",
                      text);
        return false;
    }
    // The first four are blosc's to fill (its version, the type's size and
    // the chunk's), as nc_def_var_blosc leaves them.
    *f = {"BLOSC", BLOSC_ID, 7, {0, 0, 0, 0, static_cast<unsigned>(level), BLOSC_BYTE_SHUFFLE, c->id}};
    return true;
}

void ncdf_describe_filter(unsigned id, size_t nparams, const unsigned *params, char *text, size_t size) {
    const filter_name *f = known_filters;
    while (f->name && f->id != id) f++;
    int at = f->name ? std::snprintf(text, size, "%s %u", f->name, id) : std::snprintf(text, size, "%u", id);
    for (size_t i = 0; i < nparams && at >= 0 && static_cast<size_t>(at) < size; i++)
        at += std::snprintf(text + at, size - at, "%s%u", i == 0 ? " (" : ", ", params[i]);
    if (nparams > 0 && at >= 0 && static_cast<size_t>(at) < size) std::snprintf(text + at, size - at, ")");
}

void ncdf_describe_blosc(size_t nparams, const unsigned *params, char *text, size_t size) {
    const filter_name *c = blosc_compressors;
    while (nparams > 6 && c->name && c->id != params[6]) c++;
    if (nparams > 6 && c->name)
        std::snprintf(text, size, "%s:%u", c->name, params[4]);
    else
        std::snprintf(text, size, "UNKNOWN");
}
