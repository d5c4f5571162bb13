// The attributes kept from NCDF_OPEN's check (att_facts.h): the variables'
// runs of attributes, the attributes, and their names in one block of text.
// Plain data and malloc only, so nothing here has a destructor or calls the
// host; without memory the record is given up and answers for nothing.
#include "att_facts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "grow.h"

struct ncdf_kept_att {
    size_t name_at; // in text
    size_t name_len;
    nc_type type;
    size_t len;
};

struct ncdf_kept_run {
    size_t first; // in atts
    size_t count;
    bool whole; // every attribute of the variable is kept
};

namespace {

bool ascii(const char *s) {
    for (; *s; s++)
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
}

// Out of memory or out of order: the record answers for nothing from now on.
void give_up(ncdf_att_cache &c) {
    ncdf_att_cache_clear(c);
}

} // namespace

void ncdf_att_cache_begin(ncdf_att_cache &c) {
    ncdf_att_cache_clear(c);
    c.recording = true;
}

void ncdf_att_cache_var(ncdf_att_cache &c, int varid) {
    if (!c.recording) return;
    // In order from NC_GLOBAL: a variable out of turn is not kept.
    if (static_cast<size_t>(varid + 1) != c.n_runs || !ncdf_grow(c.runs, c.room_runs, c.n_runs + 1, 64))
        return give_up(c);
    c.runs[c.n_runs++] = ncdf_kept_run{c.n_atts, 0, true};
}

void ncdf_att_cache_add(ncdf_att_cache &c, const char *name, nc_type type, size_t len) {
    if (!c.recording || c.n_runs == 0) return;
    size_t n = std::strlen(name);
    if (!ncdf_grow(c.atts, c.room_atts, c.n_atts + 1, 64) || !ncdf_grow(c.text, c.room_text, c.n_text + n, 64))
        return give_up(c);
    if (n > 0) std::memcpy(c.text + c.n_text, name, n); // an empty name may find no text yet
    c.atts[c.n_atts++] = ncdf_kept_att{c.n_text, n, type, len};
    c.n_text += n;
    c.runs[c.n_runs - 1].count++;
}

void ncdf_att_cache_unknown(ncdf_att_cache &c) {
    if (c.recording && c.n_runs > 0) c.runs[c.n_runs - 1].whole = false;
}

bool ncdf_att_cache_find(const ncdf_att_cache &c, int varid, const char *name, nc_type *type, size_t *len) {
    // Compared before adding: varid + 1 would overflow for the largest id.
    if (!c.recording || varid < -1 || static_cast<int64_t>(varid) + 1 >= static_cast<int64_t>(c.n_runs))
        return false;
    const ncdf_kept_run &run = c.runs[static_cast<size_t>(static_cast<int64_t>(varid) + 1)];
    if (!run.whole || !ascii(name)) return false;
    size_t n = std::strlen(name);
    for (size_t i = run.first; i < run.first + run.count; i++) {
        const ncdf_kept_att &a = c.atts[i];
        if (a.name_len == n && (n == 0 || std::memcmp(c.text + a.name_at, name, n) == 0)) {
            *type = a.type;
            *len = a.len;
            return true;
        }
    }
    return false;
}

void ncdf_att_cache_clear(ncdf_att_cache &c) {
    std::free(c.runs);
    std::free(c.atts);
    std::free(c.text);
    c = ncdf_att_cache{};
}
