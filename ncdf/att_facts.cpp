// The attributes kept from NCDF_OPEN's check (att_facts.h): per file, the
// variables' runs of attributes, the attributes, and their names in one
// block of text. Plain data and malloc only, so nothing here has a
// destructor or calls the host; without memory a file's record is dropped.
#include "att_facts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dataset_table.h"

namespace {

struct kept_att {
    size_t name_at; // in text
    size_t name_len;
    nc_type type;
    size_t len;
};

struct kept_run {
    size_t first; // in atts
    size_t count;
    bool whole; // every attribute of the variable is kept
};

struct kept_file {
    int root;
    kept_run *runs; // runs[varid + 1]: NC_GLOBAL first
    size_t n_runs, room_runs;
    kept_att *atts;
    size_t n_atts, room_atts;
    char *text;
    size_t n_text, room_text;
    bool failed; // out of memory: never answers
};

constexpr int n_files = 8;
kept_file files[n_files];

kept_file *file_of(int root) {
    for (kept_file &f : files)
        if (f.runs && f.root == root) return &f;
    return nullptr;
}

void drop(kept_file &f) {
    std::free(f.runs);
    std::free(f.atts);
    std::free(f.text);
    f = kept_file{};
}

// Room for one more of n elements in *p (room of them); false without memory.
template <class T> bool room_for(T *&p, size_t n, size_t &room, size_t more = 1) {
    if (n + more <= room) return true;
    size_t grown = room ? room * 2 : 64;
    while (grown < n + more) grown *= 2;
    void *q = std::realloc(p, grown * sizeof(T));
    if (!q) return false;
    p = static_cast<T *>(q);
    room = grown;
    return true;
}

bool ascii(const char *s) {
    for (; *s; s++)
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
}

} // namespace

void ncdf_att_facts_begin(int root) {
    ncdf_att_facts_forget(root);
    for (kept_file &f : files)
        if (!f.runs) {
            f.root = root;
            f.runs = static_cast<kept_run *>(std::malloc(sizeof(kept_run)));
            f.room_runs = f.runs ? 1 : 0;
            return;
        }
    // Every slot taken: the oldest record gives way.
    drop(files[0]);
    std::memmove(&files[0], &files[1], sizeof(kept_file) * (n_files - 1));
    files[n_files - 1] = kept_file{};
    ncdf_att_facts_begin(root);
}

void ncdf_att_facts_var(int root, int varid) {
    kept_file *f = file_of(root);
    if (!f || f->failed) return;
    // In order from NC_GLOBAL: a variable out of turn is not kept.
    if (static_cast<size_t>(varid + 1) != f->n_runs || !room_for(f->runs, f->n_runs, f->room_runs)) {
        f->failed = true;
        return;
    }
    f->runs[f->n_runs++] = kept_run{f->n_atts, 0, true};
}

void ncdf_att_facts_add(int root, const char *name, nc_type type, size_t len) {
    kept_file *f = file_of(root);
    if (!f || f->failed || f->n_runs == 0) return;
    size_t n = std::strlen(name);
    if (!room_for(f->atts, f->n_atts, f->room_atts) || !room_for(f->text, f->n_text, f->room_text, n)) {
        f->failed = true;
        return;
    }
    if (n > 0) std::memcpy(f->text + f->n_text, name, n); // an empty name may find no text yet
    f->atts[f->n_atts++] = kept_att{f->n_text, n, type, len};
    f->n_text += n;
    f->runs[f->n_runs - 1].count++;
}

void ncdf_att_facts_unknown(int root) {
    kept_file *f = file_of(root);
    if (f && !f->failed && f->n_runs > 0) f->runs[f->n_runs - 1].whole = false;
}

bool ncdf_att_facts_find(int id, int varid, const char *name, nc_type *type, size_t *len) {
    const ncdf_dataset *d = ncdf_table_find(id);
    if (!d || d->dead || d->writable || d->root != id) return false;
    kept_file *f = file_of(id);
    // Compared before adding: varid + 1 would overflow for the largest id.
    if (!f || f->failed || varid < -1 || static_cast<int64_t>(varid) + 1 >= static_cast<int64_t>(f->n_runs))
        return false;
    const kept_run &run = f->runs[static_cast<size_t>(static_cast<int64_t>(varid) + 1)];
    if (!run.whole || !ascii(name)) return false;
    size_t n = std::strlen(name);
    for (size_t i = run.first; i < run.first + run.count; i++) {
        const kept_att &a = f->atts[i];
        if (a.name_len == n && (n == 0 || std::memcmp(f->text + a.name_at, name, n) == 0)) {
            *type = a.type;
            *len = a.len;
            return true;
        }
    }
    return false;
}

void ncdf_att_facts_forget(int root) {
    if (kept_file *f = file_of(root)) drop(*f);
}
