// The table of open datasets (dataset_table.h): a malloc'd array searched
// from the front, small since a program rarely holds more than a few files.
//
// The exit handler is registered after the library's first successful open,
// so that it runs before the handlers that the library registers at its own
// set-up (HDF5 ends itself, closing its files, in one): a netCDF-4 file is
// then still whole when it is closed here.
#include "dataset_table.h"

#include "memory_datasets.h"

#include <netcdf.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "grow.h"

namespace {

ncdf_dataset *entries = nullptr;
size_t used = 0;
size_t room = 0;
bool handler_registered = false;

char empty_path[] = "";

// Runs among the exit handlers, with the status the process ends with. A
// netCDF-4 file whose close failed leaves HDF5 objects half closed, and
// HDF5's own exit handler, which runs after this one, then crashes on them
// (SIGSEGV, after a program that ended well). So once a close has failed
// here, the process ends here, its output written and its status its own.
void close_at_exit(int status, void *) {
    if (ncdf_table_close_all()) return;
    std::fflush(nullptr);
    _exit(status);
}

} // namespace

bool ncdf_table_reserve() { return ncdf_grow(entries, room, used + 1); }

ncdf_dataset *ncdf_table_add(int root, const char *path, bool writable) {
    if (!handler_registered) {
        on_exit(close_at_exit, nullptr);
        handler_registered = true;
    }
    ncdf_dataset &d = entries[used++];
    d = ncdf_dataset{};
    d.root = root;
    d.writable = writable;
    char *copy = static_cast<char *>(std::malloc(std::strlen(path) + 1));
    d.path = copy ? std::strcpy(copy, path) : empty_path;
    return &d;
}

ncdf_dataset *ncdf_table_find(int id) {
    if (id < 0) return nullptr;
    int root = ncdf_root_of(id);
    for (size_t i = 0; i < used; i++)
        if (entries[i].root == root) return &entries[i];
    return nullptr;
}

void ncdf_table_each_writer(void (*each)(int root)) {
    for (size_t i = 0; i < used; i++)
        if (!entries[i].dead && entries[i].writable) each(entries[i].root);
}

ncdf_dataset *ncdf_table_writer_of(dev_t device, ino_t inode) {
    for (size_t i = 0; i < used; i++) {
        const ncdf_dataset &d = entries[i];
        if (!d.dead && d.writable && d.known && d.device == device && d.inode == inode)
            return &entries[i];
    }
    return nullptr;
}

void ncdf_joined_free(ncdf_joined *j) {
    if (!j) return;
    for (int i = 0; i < j->n; i++) {
        if (i > 0 && j->files[i].ncid >= 0) nc_close(j->files[i].ncid);
        std::free(j->files[i].path);
    }
    std::free(j->files);
    std::free(j);
}

void ncdf_table_remove(ncdf_dataset *d) {
    ncdf_dataset_changed(d);
    ncdf_joined_free(d->joined);
    ncdf_memory_forget(d->root);
    if (d->path != empty_path) std::free(d->path);
    *d = entries[--used];
    if (used == 0) {
        std::free(entries);
        entries = nullptr;
        room = 0;
    }
}

bool ncdf_table_close_all() {
    bool all_closed = true;
    // From the back: removing an entry moves the last one into its place.
    for (size_t i = used; i-- > 0;) {
        ncdf_dataset *d = &entries[i];
        if (d->dead) continue; // the library cannot take this id any more
        if (ncdf_memory_close_at_exit(d)) continue;
        int r = nc_close(d->root);
        if (r != NC_NOERR) {
            std::fprintf(stderr, "%% NCDF: %s (cdfid %d) could not be closed at exit: %s (NC_ERROR=%d)\n",
                         d->path, d->root, nc_strerror(r), r);
            d->dead = true;
            continue;
        }
        ncdf_table_remove(d);
    }
    // A close that failed earlier, in the program, leaves the same state.
    for (size_t i = 0; i < used; i++)
        if (entries[i].dead) all_closed = false;
    return all_closed;
}

void ncdf_dataset_changed(ncdf_dataset *d) {
    ncdf_var_cache_clear(d->vars);
    ncdf_att_cache_clear(d->atts);
}

const ncdf_var_facts *ncdf_kept_var(int id, int varid) {
    ncdf_dataset *d = ncdf_table_find(id);
    return d ? ncdf_var_cache_find(d->vars, id, varid) : nullptr;
}

void ncdf_keep_var(int id, int varid, const ncdf_var_facts &facts) {
    if (ncdf_dataset *d = ncdf_table_find(id)) ncdf_var_cache_store(d->vars, id, varid, facts);
}

bool ncdf_kept_att(int id, int varid, const char *name, nc_type *type, size_t *len) {
    const ncdf_dataset *d = ncdf_table_find(id);
    if (!d || d->dead || d->writable || d->root != id) return false;
    return ncdf_att_cache_find(d->atts, varid, name, type, len);
}
