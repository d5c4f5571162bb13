// A chunk cache that sizes itself, and NCDF_VARCACHE, which sets and shows a
// variable's cache by hand.
//
// HDF5 keeps the chunks it inflated in a cache per variable (16 MiB in this
// library). A loop of time-slice reads of t(1000, 180, 360) chunked (100,
// 18, 36) touches 100 chunks of 253 KiB per slice, 25 MiB: they do not fit,
// so every slice inflates all 100 again, each holding 100 slices, and the
// loop takes a minute. Held in a cache of 26 MiB, each chunk is inflated
// once per 100 slices. So before a read the module works out the bytes of
// the chunks the selection touches, and raises the cache to hold them when
// they do not fit and the selection takes some of them only in part (a read
// that takes whole chunks uses each once, and a cache only costs memory).
//
//     c = NCDF_VARCACHE(id, 't', SIZE=32 * 2^20)   # c.SIZE, c.SLOTS, c.PREEMPTION
#include "chunk_cache.h"

#include <netcdf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset_table.h"
#include "errors.h"
#include "ids.h"
#include "messages.h"
#include "routines.h"

namespace {

// The variables whose cache NCDF_VARCACHE set, which the sizing leaves
// alone: by file (its identity, as an id may name another file after a
// close) and variable. The oldest mark goes when the table is full.
struct hand_mark {
    int root;
    int varid;
    dev_t device;
    ino_t inode;
};
hand_mark hand_marks[64];
int n_marks = 0, next_mark = 0;

bool identity_of(int root, dev_t *device, ino_t *inode) {
    const ncdf_dataset *d = ncdf_table_find(root);
    if (!d || !d->known) return false;
    *device = d->device;
    *inode = d->inode;
    return true;
}

bool hand_set(int cdfid, int varid) {
    int root = ncdf_root_of(cdfid);
    dev_t device;
    ino_t inode;
    if (n_marks == 0 || !identity_of(root, &device, &inode)) return false;
    for (int i = 0; i < n_marks; i++) {
        const hand_mark &m = hand_marks[i];
        if (m.root == root && m.varid == varid && m.device == device && m.inode == inode) return true;
    }
    return false;
}

void mark_hand_set(int cdfid, int varid) {
    int root = ncdf_root_of(cdfid);
    hand_mark m{root, varid, 0, 0};
    if (hand_set(cdfid, varid) || !identity_of(root, &m.device, &m.inode)) return;
    hand_marks[next_mark] = m;
    next_mark = (next_mark + 1) % 64;
    if (n_marks < 64) n_marks++;
}

// A product that stops at limit instead of overflowing.
size_t capped_product(size_t a, size_t b, size_t limit) {
    if (a != 0 && b > limit / a) return limit;
    return a * b > limit ? limit : a * b;
}

} // namespace

size_t ncdf_prime_at_least(size_t n) {
    if (n <= 2) return 2;
    for (size_t p = n | 1;; p += 2) {
        bool prime = true;
        for (size_t d = 3; d * d <= p && prime; d += 2) prime = p % d != 0;
        if (prime) return p;
    }
}

size_t ncdf_cache_cap() {
    static size_t cap = [] {
        if (const char *given = std::getenv("VYR_NCDF_CACHE_MAX")) {
            char *end = nullptr;
            unsigned long long n = std::strtoull(given, &end, 10);
            if (end != given && *end == '\0') return static_cast<size_t>(n);
        }
        size_t cap = size_t{256} << 20;
        long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        if (pages > 0 && page > 0) {
            size_t eighth = static_cast<size_t>(pages) / 8 * static_cast<size_t>(page);
            if (eighth < cap) cap = eighth;
        }
        return cap;
    }();
    return cap;
}

size_t ncdf_chunk_bytes_touched(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel) {
    const size_t cap = ncdf_cache_cap();
    int storage = 0;
    size_t chunks[NC_MAX_VAR_DIMS];
    if (var.rank == 0 || var.type == NC_STRING) return 0;
    if (nc_inq_var_chunking(cdfid, varid, &storage, chunks) != NC_NOERR || storage != NC_CHUNKED) return 0;
    size_t bytes = 0;
    if (nc_inq_type(cdfid, var.type, nullptr, &bytes) != NC_NOERR) return 0;
    size_t n_chunks = 1;
    for (int i = 0; i < var.rank; i++) {
        const size_t c = chunks[i], start = sel.start[i], count = sel.count[i], stride = sel.stride[i];
        const size_t last = start + (count - 1) * stride;
        n_chunks = capped_product(n_chunks, stride >= c ? count : last / c - start / c + 1, cap + 1);
        bytes = capped_product(bytes, c, cap + 1);
    }
    return capped_product(n_chunks, bytes, cap + 1);
}

void ncdf_fit_chunk_cache(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel) {
    const size_t cap = ncdf_cache_cap();
    if (cap == 0 || var.rank == 0 || var.type == NC_STRING) return;
    int storage = 0;
    size_t chunks[NC_MAX_VAR_DIMS];
    if (nc_inq_var_chunking(cdfid, varid, &storage, chunks) != NC_NOERR || storage != NC_CHUNKED) return;
    size_t bytes = 0;
    if (nc_inq_type(cdfid, var.type, nullptr, &bytes) != NC_NOERR || bytes == 0) return;

    // Along each dimension: the chunks from the first element's to the
    // last's, every one of them when the stride is below the chunk, else one
    // per element; and whether an end of the selection cuts a chunk.
    size_t n_chunks = 1;
    bool in_part = false;
    for (int i = 0; i < var.rank; i++) {
        const size_t c = chunks[i], start = sel.start[i], count = sel.count[i], stride = sel.stride[i];
        const size_t last = start + (count - 1) * stride;
        const size_t along = stride >= c ? count : last / c - start / c + 1;
        n_chunks = capped_product(n_chunks, along, cap);
        bytes = capped_product(bytes, c, cap + 1);
        size_t length = 0;
        nc_inq_dimlen(cdfid, var.dimids[i], &length);
        const bool cut_end = (last + 1) % c != 0 && last + 1 < length;
        in_part = in_part || start % c != 0 || cut_end || (stride > 1 && count > 1);
    }
    const size_t needed = capped_product(n_chunks, bytes, cap + 1);
    if (!in_part || needed > cap) return;

    size_t size = 0, slots = 0;
    float preemption = 0;
    if (nc_get_var_chunk_cache(cdfid, varid, &size, &slots, &preemption) != NC_NOERR || needed <= size) return;
    if (hand_set(cdfid, varid)) return;
    // Hash slots well above the chunks held, a prime as HDF5 advises.
    size_t want_slots = ncdf_prime_at_least(n_chunks * 10);
    nc_set_var_chunk_cache(cdfid, varid, needed, want_slots > slots ? want_slots : slots, preemption);
}

namespace {

// NCDF_VARCACHE's keywords; the host writes them into cache_box.
struct cache_keys {
    VYR_VPTR size, preemption; // null when absent
    int slots, has_slots;
};
cache_keys cache_box;

// clang-format off
const VYR_KW_PAR cache_keywords[] = {
    {"PREEMPTION", 0,            1, VYR_KW_F_IN,   nullptr,             &cache_box.preemption},
    {"SIZE",       0,            1, VYR_KW_F_IN,   nullptr,             &cache_box.size},
    {"SLOTS",      VYR_TYP_LONG, 1, VYR_KW_F_LONG, &cache_box.has_slots, &cache_box.slots},
    {nullptr,      0,            0, 0,             nullptr,             nullptr},
};

const ncdf_cause cache_causes[] = {
    {0,            VYR_M_NCDF_CACHE_FAILED, {ARG_NAME, ARG_NAME2, ARG_NCERR}},
};
// clang-format on

// NCDF_VARCACHE's result as the host lays it out.
struct cache_record {
    int64_t size;
    int32_t slots;
    double preemption;
};

[[noreturn]] void bad_cache_key(const char *var, const char *detail) {
    ncdf_raise(VYR_M_NCDF_CACHE_BADKEY, var, detail);
}

// A keyword's value as a DOUBLE scalar.
double number_of(VYR_VPTR v) {
    VYR_VarEnsureSimple(v);
    VYR_VPTR d = VYR_VarTypeConvert(v, VYR_TYP_DOUBLE);
    double x = d->value.d;
    if (d != v) VYR_Deltmp(d);
    return x;
}

} // namespace

VYR_VPTR VYR_ncdf_varcache(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[2];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, cache_keywords, args, 1, &kwfree);
    const cache_keys k = cache_box;
    int cdfid = get_cdfid(args[0]);
    int varid = get_varid(cdfid, args[1]);
    char name[NC_MAX_NAME + 1] = "";
    if (args[1]->type == VYR_TYP_STRING)
        std::snprintf(name, sizeof name, "%s", VYR_NCDFStringArg(args[1]));
    else if (nc_inq_varname(cdfid, varid, name) != NC_NOERR)
        std::snprintf(name, sizeof name, "%d", varid);

    size_t size = 0, slots = 0;
    float preemption = 0;
    int code = nc_get_var_chunk_cache(cdfid, varid, &size, &slots, &preemption);
    if (code != NC_NOERR) ncdf_fail(cache_causes, code, {.name = name, .name2 = "reading it"});
    if (k.size || k.has_slots || k.preemption) {
        char detail[120];
        if (k.size) {
            double s = number_of(k.size);
            if (!(s >= 0 && s <= 1e15)) {
                std::snprintf(detail, sizeof detail, "SIZE is a number of bytes, not %g", s);
                bad_cache_key(name, detail);
            }
            size = static_cast<size_t>(s);
        }
        if (k.has_slots) {
            if (k.slots < 1) {
                std::snprintf(detail, sizeof detail, "SLOTS must be positive, not %d", k.slots);
                bad_cache_key(name, detail);
            }
            slots = static_cast<size_t>(k.slots);
        }
        if (k.preemption) {
            double p = number_of(k.preemption);
            if (!(p >= 0 && p <= 1)) {
                std::snprintf(detail, sizeof detail, "PREEMPTION is from 0 to 1, not %g", p);
                bad_cache_key(name, detail);
            }
            preemption = static_cast<float>(p);
        }
        code = nc_set_var_chunk_cache(cdfid, varid, size, slots, preemption);
        if (code != NC_NOERR) ncdf_fail(cache_causes, code, {.name = name, .name2 = "setting it"});
        mark_hand_set(cdfid, varid);
        code = nc_get_var_chunk_cache(cdfid, varid, &size, &slots, &preemption);
        if (code != NC_NOERR) ncdf_fail(cache_causes, code, {.name = name, .name2 = "reading it"});
    }

    const VYR_STRUCT_TAG_DEF tags[] = {
        {"SIZE",       nullptr, VYR_TYP_INT64,  0},
        {"SLOTS",      nullptr, VYR_TYP_LONG,   0},
        {"PREEMPTION", nullptr, VYR_TYP_DOUBLE, 0},
        {nullptr,      nullptr, 0,              0},
    };
    VYR_VPTR result = nullptr;
    auto *rec = reinterpret_cast<cache_record *>(
        VYR_MakeTempStructVector(VYR_MakeStruct(nullptr, tags), 1, &result, 1));
    rec->size = static_cast<int64_t>(size);
    rec->slots = static_cast<int32_t>(slots > 0x7fffffff ? 0x7fffffff : slots);
    rec->preemption = static_cast<double>(preemption);
    if (kwfree) VYR_KWFree();
    return result;
}
