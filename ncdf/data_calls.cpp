// The library's data calls in the host's storage: the native call when the
// host storage is the variable's own type, else the typed call that
// converts with its range checks; and the rooms of string pointers that the
// string calls fill and read, held as host temporaries so that an abandoned
// call leaks none of them.
//
//     ncdf_get(cdfid, varid, ncdf_type_of(type)->memory, start, count, nullptr, data);
#include "data_calls.h"

#include <cstring>

#include "grow.h"

namespace {

// The library's calls by storage type, as they return their status.
int get_in(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
           const ptrdiff_t *stride, void *data) {
    switch (memory) {
    case NC_INT: {
        auto *d = static_cast<int *>(data);
        return stride ? nc_get_vars_int(cdfid, varid, start, count, stride, d)
                      : nc_get_vara_int(cdfid, varid, start, count, d);
    }
    case NC_INT64: {
        auto *d = static_cast<long long *>(data);
        return stride ? nc_get_vars_longlong(cdfid, varid, start, count, stride, d)
                      : nc_get_vara_longlong(cdfid, varid, start, count, d);
    }
    case NC_STRING: {
        auto *d = static_cast<char **>(data);
        return stride ? nc_get_vars_string(cdfid, varid, start, count, stride, d)
                      : nc_get_vara_string(cdfid, varid, start, count, d);
    }
    default: // the variable's own type
        return stride ? nc_get_vars(cdfid, varid, start, count, stride, data)
                      : nc_get_vara(cdfid, varid, start, count, data);
    }
}

int put_in(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
           const ptrdiff_t *stride, const void *data) {
    switch (memory) {
    case NC_INT: {
        const auto *d = static_cast<const int *>(data);
        return stride ? nc_put_vars_int(cdfid, varid, start, count, stride, d)
                      : nc_put_vara_int(cdfid, varid, start, count, d);
    }
    case NC_INT64: {
        const auto *d = static_cast<const long long *>(data);
        return stride ? nc_put_vars_longlong(cdfid, varid, start, count, stride, d)
                      : nc_put_vara_longlong(cdfid, varid, start, count, d);
    }
    case NC_STRING: {
        auto **d = const_cast<const char **>(static_cast<const char *const *>(data));
        return stride ? nc_put_vars_string(cdfid, varid, start, count, stride, d)
                      : nc_put_vara_string(cdfid, varid, start, count, d);
    }
    default:
        return stride ? nc_put_vars(cdfid, varid, start, count, stride, data)
                      : nc_put_vara(cdfid, varid, start, count, data);
    }
}

int get_att_in(int cdfid, int varid, const char *name, nc_type memory, void *data) {
    switch (memory) {
    case NC_INT: return nc_get_att_int(cdfid, varid, name, static_cast<int *>(data));
    case NC_INT64: return nc_get_att_longlong(cdfid, varid, name, static_cast<long long *>(data));
    case NC_STRING: return nc_get_att_string(cdfid, varid, name, static_cast<char **>(data));
    default: return nc_get_att(cdfid, varid, name, data);
    }
}

int put_att_in(int cdfid, int varid, const char *name, nc_type type, nc_type memory, size_t len,
               const void *data) {
    switch (memory) {
    case NC_INT: return nc_put_att_int(cdfid, varid, name, type, len, static_cast<const int *>(data));
    case NC_INT64:
        return nc_put_att_longlong(cdfid, varid, name, type, len, static_cast<const long long *>(data));
    case NC_STRING:
        return nc_put_att_string(cdfid, varid, name, len,
                                 const_cast<const char **>(static_cast<const char *const *>(data)));
    default: return nc_put_att(cdfid, varid, name, type, len, data);
    }
}

} // namespace

// The version-2 interface reports a system error (a positive errno) as
// NC_SYSERR, leaving the cause in errno; these calls report as it does.
int ncdf_get(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
             const ptrdiff_t *stride, void *data) {
    return ncdf_v2_code(get_in(cdfid, varid, memory, start, count, stride, data));
}

int ncdf_put(int cdfid, int varid, nc_type memory, const size_t *start, const size_t *count,
             const ptrdiff_t *stride, const void *data) {
    return ncdf_v2_code(put_in(cdfid, varid, memory, start, count, stride, data));
}

int ncdf_get_att(int cdfid, int varid, const char *name, nc_type memory, void *data) {
    return ncdf_v2_code(get_att_in(cdfid, varid, name, memory, data));
}

int ncdf_put_att(int cdfid, int varid, const char *name, nc_type type, nc_type memory, size_t len,
                 const void *data) {
    return ncdf_v2_code(put_att_in(cdfid, varid, name, type, memory, len, data));
}

namespace {

// The texts of the strings the library has handed over, copied here before
// any host call: the host may abandon the routine at any allocation, and
// the library's copies it still held would then be lost. Grown as needed
// and kept for the next call.
char *text_room = nullptr;
size_t text_room_size = 0;

} // namespace

int ncdf_take_strings(char **got, VYR_STRING *dst, VYR_MEMINT n) {
    size_t total = 0;
    for (VYR_MEMINT i = 0; i < n; i++) total += (got[i] ? std::strlen(got[i]) : 0) + 1;
    const bool room = ncdf_grow(text_room, text_room_size, total, 256);
    char *at = text_room;
    for (VYR_MEMINT i = 0; i < n; i++) {
        if (room) {
            size_t len = got[i] ? std::strlen(got[i]) : 0;
            if (len) std::memcpy(at, got[i], len);
            at[len] = '\0';
            at += len + 1;
        }
        nc_free_string(1, &got[i]);
        got[i] = nullptr;
    }
    if (!room) return NC_ENOMEM;
    // Only now the host, which may abandon the call at any store: nothing of
    // the library's is left to lose.
    at = text_room;
    for (VYR_MEMINT i = 0; i < n; i++) {
        VYR_StrStore(&dst[i], at);
        at += std::strlen(at) + 1;
    }
    return NC_NOERR;
}

// The pointer rooms are host LONG64 vectors: a pointer has their width, and a
// temporary of the call's frame is reclaimed when a message abandons it.
static_assert(sizeof(char *) == sizeof(int64_t));

char **ncdf_pointer_room(VYR_MEMINT n, VYR_VPTR *holder) {
    return reinterpret_cast<char **>(VYR_MakeTempVector(VYR_TYP_INT64, n, VYR_ARR_INI_ZERO, holder));
}

const char **ncdf_string_pointers(const VYR_STRING *src, VYR_MEMINT n, VYR_VPTR *holder) {
    auto **p = const_cast<const char **>(ncdf_pointer_room(n, holder));
    for (VYR_MEMINT i = 0; i < n; i++) p[i] = src[i].slen ? src[i].s : "";
    return p;
}
