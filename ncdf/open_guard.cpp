// The trial open of NCDF_OPEN in a child process (open_guard.h). The child
// calls the library alone, never the host, and ends with _exit: it writes
// nothing of the parent's (no stdio buffers, no exit handlers, no dataset
// closed or synced), and the datasets it inherits are left as they are.
#include "open_guard.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <netcdf.h>

#include "dataset_table.h"
#include "header_check.h"

namespace {

bool guard_on() {
    const char *v = std::getenv("VYR_NCDF_GUARD");
    return !(v && std::strcmp(v, "0") == 0);
}

// The attribute names of one owner (a variable or NC_GLOBAL), which a
// netCDF-4 file reads only when first asked: through ncdf_attname, which
// takes names of any length.
void inquire_attributes(int gid, int varid) {
    int natts = 0;
    if (nc_inq_varnatts(gid, varid, &natts) != NC_NOERR) return;
    for (int i = 0; i < natts; i++) {
        char name[NC_MAX_NAME + 1];
        if (ncdf_attname(gid, varid, i, name) != NC_NOERR) continue;
        nc_type type = 0;
        size_t len = 0;
        nc_inq_att(gid, varid, name, &type, &len);
    }
}

// Every group's global and variable attributes, below gid too.
void inquire_group(int gid, int depth) {
    inquire_attributes(gid, NC_GLOBAL);
    int nvars = 0;
    if (nc_inq_varids(gid, &nvars, nullptr) == NC_NOERR && nvars > 0) {
        int *ids = static_cast<int *>(std::malloc(static_cast<size_t>(nvars) * sizeof(int)));
        if (ids && nc_inq_varids(gid, &nvars, ids) == NC_NOERR)
            for (int i = 0; i < nvars; i++) inquire_attributes(gid, ids[i]);
        std::free(ids);
    }
    int ngrps = 0;
    if (depth > 1000 || nc_inq_grps(gid, &ngrps, nullptr) != NC_NOERR || ngrps <= 0) return;
    int *grps = static_cast<int *>(std::malloc(static_cast<size_t>(ngrps) * sizeof(int)));
    if (grps && nc_inq_grps(gid, &ngrps, grps) == NC_NOERR)
        for (int i = 0; i < ngrps; i++) inquire_group(grps[i], depth + 1);
    std::free(grps);
}

// The child: the open, the open check's inquiries of the names, then the
// attributes. Its status says nothing; only a death does.
[[noreturn]] void trial(const char *path) {
    int id = -1;
    if (nc_open(path, NC_NOWRITE, &id) == NC_NOERR) {
        ncdf_check_opened(id, path, nullptr);
        inquire_group(id, 0);
    }
    _exit(0);
}

// The datasets open for writing, synced: a crash in what follows keeps
// what they hold now. One in define mode has nothing to sync yet.
void sync_writers() {
    ncdf_table_each_writer([](int root) { nc_sync(root); });
}

} // namespace

bool ncdf_guard_open(const char *path, int *how, int *status) {
    *how = 0;
    *status = 0;
    if (!guard_on()) return true;
    sync_writers();
    pid_t child = fork();
    if (child < 0) return true;
    if (child == 0) trial(path);
    int st = 0;
    while (waitpid(child, &st, 0) < 0)
        if (errno != EINTR) return true;
    if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return true;
    if (WIFSIGNALED(st)) *how = WTERMSIG(st);
    else *status = WEXITSTATUS(st);
    return false;
}
