// Reads on every core: a read of a filtered, chunked netCDF-4 variable large
// enough to pay for it is split among worker processes.
//
// Inflating is what such a read spends its time on, one chunk after
// another on one core. Here the rows of the result along the first
// dimension it spans are cut at chunk boundaries into one run per worker;
// each worker is a fork of this process that opens the file itself, reads
// its run a few MiB at a time (decoding them too under /DECODE) and writes
// them into a pipe, from which this process reads them straight into their
// place in the caller's array. A 256 MiB deflated variable reads in a third
// of the time of one process on 8 idle cores (bench/parallel_bench.sh).
//
// A worker shares nothing with this process but what fork copied and the
// pipe: it calls no host function, issues no message and ends by _exit, so
// nothing of this process (its open datasets, its exit handlers, its
// output) is touched twice. Anything that goes wrong in a worker (the file
// gone or replaced, a library error, a signal) shows here as a short pipe
// or a bad status: every worker is then ended and the caller reads the
// usual way, so that what the user sees is always the single read's.
//
//     if (!ncdf_parallel_read(cdfid, varid, var, sel, strided, nullptr, data, nullptr, ncdf_readers_here()))
//         read_slab(...);
#include "parallel_read.h"

#include <netcdf.h>
#include <netcdf_filter.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "chunk_cache.h"
#include "data_calls.h"
#include "dataset_table.h"
#include "types.h"

namespace {

constexpr int max_workers = 64;

// The output a worker reads and sends at a time.
constexpr size_t piece_bytes = size_t{4} << 20;

// The signals whose handlers of the host a worker must not run.
const int ended_by_default[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGALRM, SIGCHLD};

// A worker that sends nothing for this long is taken for stuck.
constexpr int stall_ms = 120 * 1000;

// What a read needs to be split: which dimension, the bytes of one row of
// the result along it, and the runs of rows of each worker.
struct split_plan {
    int dim;
    size_t row_bytes;      // result bytes of one index along dim
    size_t stored_bytes;   // stored bytes of one index along dim (decoding)
    int n_workers;
    long rows[max_workers + 1]; // worker w takes rows [rows[w], rows[w + 1])
};

// Where the file is and which it is, for the workers to find it again.
struct file_ref {
    char path[4096];
    char group[4096]; // full name of the variable's group, "/" for the root
    dev_t device;
    ino_t inode;
};

// The cores no runnable process holds now, this one aside (procs_running
// of /proc/stat counts this process too); all of them when that cannot be
// read. Not inlined: its buffer, inlined into a block of the caller, would
// give a sanitized build an unwinding cleanup.
__attribute__((noinline)) int idle_cores(int cores) {
    int fd = open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cores;
    char text[16384];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return cores;
    text[n] = '\0';
    const char *at = std::strstr(text, "\nprocs_running ");
    if (!at) return cores;
    long running = std::strtol(at + 15, nullptr, 10);
    long idle = cores - (running - 1);
    return idle < 0 ? 0 : idle > cores ? cores : static_cast<int>(idle);
}

int cores_here() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

// Whether the file behind cdfid may be read by workers; fills f.
bool file_for_workers(int cdfid, file_ref *f) {
    const ncdf_dataset *d = ncdf_table_find(cdfid);
    if (!d || d->dead || d->writable || !d->known) return false;
    if (ncdf_table_writer_of(d->device, d->inode)) return false;
    size_t length = 0;
    if (nc_inq_path(ncdf_root_of(cdfid), &length, nullptr) != NC_NOERR || length == 0 ||
        length >= sizeof f->path)
        return false;
    if (nc_inq_path(ncdf_root_of(cdfid), nullptr, f->path) != NC_NOERR) return false;
    if (std::strstr(f->path, "://")) return false; // a URL: remote, or an NCZarr store
    int formatx = 0, mode = 0;
    if (nc_inq_format_extended(cdfid, &formatx, &mode) != NC_NOERR || formatx != NC_FORMATX_NC4) return false;
    if (nc_inq_grpname_full(cdfid, &length, nullptr) != NC_NOERR || length >= sizeof f->group) return false;
    if (nc_inq_grpname_full(cdfid, nullptr, f->group) != NC_NOERR) return false;
    f->device = d->device;
    f->inode = d->inode;
    return true;
}

// The runs of the workers: the result's rows along plan->dim cut where the
// chunk changes, the cuts shared out so that each worker gets about as
// many rows. False when the variable is not chunked or gives fewer than
// two runs.
bool plan_split(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, int workers,
                size_t width, size_t stored_width, split_plan *p) {
    int storage = 0;
    size_t chunks[NC_MAX_VAR_DIMS];
    if (nc_inq_var_chunking(cdfid, varid, &storage, chunks) != NC_NOERR || storage != NC_CHUNKED) return false;
    size_t nfilters = 0;
    if (nc_inq_var_filter_ids(cdfid, varid, &nfilters, nullptr) != NC_NOERR || nfilters == 0) return false;
    int dim = 0;
    while (dim < var.rank - 1 && sel.count[dim] == 1) dim++;
    p->dim = dim;
    p->row_bytes = width;
    p->stored_bytes = stored_width;
    for (int i = dim + 1; i < var.rank; i++) {
        p->row_bytes *= static_cast<size_t>(sel.count[i]);
        p->stored_bytes *= static_cast<size_t>(sel.count[i]);
    }
    const long rows = sel.count[dim], c = static_cast<long>(chunks[dim]);
    // Cuts: the first row of each chunk the rows fall in.
    long cuts_in_all = 1;
    for (long k = 1; k < rows; k++)
        if ((sel.start[dim] + k * sel.stride[dim]) / c != (sel.start[dim] + (k - 1) * sel.stride[dim]) / c)
            cuts_in_all++;
    if (workers > cuts_in_all) workers = static_cast<int>(cuts_in_all);
    if (workers > max_workers) workers = max_workers;
    if (workers < 2) return false;
    p->n_workers = workers;
    p->rows[0] = 0;
    int w = 1;
    for (long k = 1; k < rows && w < workers; k++) {
        bool cut = (sel.start[dim] + k * sel.stride[dim]) / c != (sel.start[dim] + (k - 1) * sel.stride[dim]) / c;
        if (cut && k >= rows * w / workers) p->rows[w++] = k;
    }
    p->n_workers = w;
    p->rows[w] = rows;
    return w >= 2;
}

bool write_all(int fd, const void *data, size_t n) {
    const char *at = static_cast<const char *>(data);
    while (n > 0) {
        ssize_t done = write(fd, at, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        at += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// Whether path still names the file the parent opened.
bool same_file(const file_ref &f) {
    struct stat st;
    return stat(f.path, &st) == 0 && st.st_dev == f.device && st.st_ino == f.inode;
}

// A worker: reads rows [first, end) of sel and writes them to fd, then the
// missing count; its exit status says whether all went well.
[[noreturn]] void work(const file_ref &f, int varid, const ncdf_var &var, const ncdf_selection &sel, bool strided,
                       const split_plan &p, long first, long end, const ncdf_packing *pk, int fd) {
    int ncid = -1, gid = -1;
    if (!same_file(f) || nc_open(f.path, NC_NOWRITE, &ncid) != NC_NOERR || !same_file(f)) _exit(2);
    if (std::strcmp(f.group, "/") == 0)
        gid = ncid;
    else if (nc_inq_grp_full_ncid(ncid, f.group, &gid) != NC_NOERR)
        _exit(3);
    const nc_type memory = ncdf_type_of(var.type)->memory;
    const long rows_per_piece = p.row_bytes >= piece_bytes ? 1 : static_cast<long>(piece_bytes / p.row_bytes);
    char *out = static_cast<char *>(std::malloc(p.row_bytes * rows_per_piece));
    char *stored = pk ? static_cast<char *>(std::malloc(p.stored_bytes * rows_per_piece)) : nullptr;
    if (!out || (pk && !stored)) _exit(4);
    int64_t missing = 0;
    ncdf_selection piece = sel;
    ncdf_slab slab;
    for (long k = first; k < end; k += rows_per_piece) {
        const long n_rows = end - k < rows_per_piece ? end - k : rows_per_piece;
        piece.start[p.dim] = sel.start[p.dim] + k * sel.stride[p.dim];
        piece.count[p.dim] = n_rows;
        slab = slab_of(piece, var.rank);
        const ptrdiff_t *stride = strided ? slab.stride : nullptr;
        int status;
        if (pk) {
            status = nc_get_vars(gid, varid, slab.start, slab.count, stride, stored);
            const size_t n = p.stored_bytes / static_cast<size_t>(nctypelen(var.type)) * n_rows;
            if (status == NC_NOERR) missing += decode_values(*pk, stored, out, n);
        } else {
            status = ncdf_get(gid, varid, memory, slab.start, slab.count, stride, out);
        }
        if (status != NC_NOERR) _exit(5);
        if (!write_all(fd, out, p.row_bytes * n_rows)) _exit(6);
    }
    if (!write_all(fd, &missing, sizeof missing)) _exit(6);
    _exit(0);
}

struct worker {
    pid_t pid = -1;
    int fd = -1;
    char *at = nullptr; // where its next bytes go
    size_t left = 0;    // result bytes still to come
    int64_t missing = 0;
    size_t trailer_left = sizeof(int64_t);
};

// Forks the workers; false when one could not be made (those made are in
// ws, for the caller to end).
bool start_workers(const file_ref &f, int varid, const ncdf_var &var, const ncdf_selection &sel, bool strided,
                   const split_plan &p, const ncdf_packing *pk, char *data, worker *ws) {
    // Declared out here: locals of a narrower scope whose address is taken
    // would give a sanitized build unwinding cleanups.
    const pid_t parent = getpid();
    int fds[2];
    sigset_t all, old;
    for (int w = 0; w < p.n_workers; w++) {
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        fcntl(fds[0], F_SETPIPE_SZ, 1 << 20); // fewer wake-ups; the default size is fine too
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old);
        pid_t pid = fork();
        if (pid == 0) {
            // No handler of the host runs here: the signals that end a
            // program end the worker, and so does the end of its parent.
            for (int s : ended_by_default) signal(s, SIG_DFL);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(7);
            sigprocmask(SIG_SETMASK, &old, nullptr);
            close(fds[0]);
            for (int i = 0; i < w; i++) close(ws[i].fd);
            work(f, varid, var, sel, strided, p, p.rows[w], p.rows[w + 1], pk, fds[1]);
        }
        sigprocmask(SIG_SETMASK, &old, nullptr);
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return false;
        }
        ws[w].pid = pid;
        ws[w].fd = fds[0];
        ws[w].at = data + p.row_bytes * static_cast<size_t>(p.rows[w]);
        ws[w].left = p.row_bytes * static_cast<size_t>(p.rows[w + 1] - p.rows[w]);
    }
    return true;
}

// Reads every worker's bytes into place; false at the first worker that
// ends early, fails to read or stalls.
bool collect(worker *ws, int n) {
    pollfd fds[max_workers];
    int which[max_workers];
    int open = n;
    while (open > 0) {
        int k = 0;
        for (int w = 0; w < n; w++)
            if (ws[w].fd >= 0) {
                fds[k] = {ws[w].fd, POLLIN, 0};
                which[k++] = w;
            }
        int ready = poll(fds, k, stall_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        for (int i = 0; i < k; i++) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            worker &wk = ws[which[i]];
            ssize_t got;
            if (wk.left > 0) {
                got = read(wk.fd, wk.at, wk.left);
                if (got > 0) {
                    wk.at += got;
                    wk.left -= static_cast<size_t>(got);
                }
            } else {
                char *into = reinterpret_cast<char *>(&wk.missing) + (sizeof(int64_t) - wk.trailer_left);
                got = read(wk.fd, into, wk.trailer_left);
                if (got > 0) wk.trailer_left -= static_cast<size_t>(got);
            }
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false; // ended before all its bytes came
            if (wk.left == 0 && wk.trailer_left == 0) {
                close(wk.fd);
                wk.fd = -1;
                open--;
            }
        }
    }
    return true;
}

// Ends what is left of the workers; true when all of them exited well.
bool finish(worker *ws, int n, bool ended_well) {
    bool ok = ended_well;
    for (int w = 0; w < n; w++) {
        if (ws[w].pid < 0) continue;
        if (!ended_well) kill(ws[w].pid, SIGKILL);
        if (ws[w].fd >= 0) close(ws[w].fd);
        int status = 0;
        while (waitpid(ws[w].pid, &status, 0) < 0 && errno == EINTR) {}
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

} // namespace

ncdf_readers ncdf_readers_here() {
    static const ncdf_readers here = [] {
        int n = cores_here();
        if (const char *given = std::getenv("VYR_NCDF_READERS")) {
            char *end = nullptr;
            long cap = std::strtol(given, &end, 10);
            if (end != given && *end == '\0' && cap >= 0 && cap < n) n = cap < 1 ? 1 : static_cast<int>(cap);
        }
        return ncdf_readers{n, size_t{16} << 20, true};
    }();
    return here;
}

bool ncdf_parallel_read(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, bool strided,
                        const ncdf_packing *pk, void *data, int64_t *missing, const ncdf_readers &readers) {
    int workers = readers.workers;
    if (workers >= 2 && readers.idle_only) workers = std::min(workers, idle_cores(cores_here()));
    if (workers < 2 || var.rank == 0 || var.type == NC_STRING || var.type == NC_CHAR) return false;
    if (pk && !pk->numeric) return false;
    const nc_type memory = ncdf_type_of(var.type)->memory;
    const size_t stored_width = static_cast<size_t>(nctypelen(var.type));
    const size_t width = pk ? (pk->result == VYR_TYP_DOUBLE ? 8 : 4) : static_cast<size_t>(nctypelen(memory));
    size_t bytes = width;
    for (int i = 0; i < var.rank; i++) bytes *= static_cast<size_t>(sel.count[i]);
    if (bytes < readers.min_bytes) return false;

    file_ref f;
    split_plan p;
    if (!file_for_workers(cdfid, &f) ||
        !plan_split(cdfid, varid, var, sel, workers, width, stored_width, &p))
        return false;

    // The workers' pieces cut chunks, whose rest the next piece reads: the
    // cache must hold a piece's chunks. A worker's own open shares this
    // process's open dataset (HDF5 keeps one per file), and with it the
    // cache this process set before the fork; so it is set here, for the
    // workers, and put back after.
    size_t size = 0, slots = 0;
    float preemption = 0;
    bool raised = false;
    ncdf_selection piece = sel; // out here, as in start_workers
    if (nc_get_var_chunk_cache(cdfid, varid, &size, &slots, &preemption) == NC_NOERR) {
        const long rows_per_piece = p.row_bytes >= piece_bytes ? 1 : static_cast<long>(piece_bytes / p.row_bytes);
        piece.count[p.dim] = std::min(rows_per_piece, sel.count[p.dim]);
        const size_t needed = ncdf_chunk_bytes_touched(cdfid, varid, var, piece);
        raised = needed > size && needed <= ncdf_cache_cap() &&
                 nc_set_var_chunk_cache(cdfid, varid, needed, std::max(slots, ncdf_prime_at_least(needed / (1 << 16) * 10 + 1)),
                                        preemption) == NC_NOERR;
    }
    worker ws[max_workers];
    bool ok = start_workers(f, varid, var, sel, strided, p, pk, static_cast<char *>(data), ws);
    ok = ok && collect(ws, p.n_workers);
    ok = finish(ws, p.n_workers, ok);
    if (raised) nc_set_var_chunk_cache(cdfid, varid, size, slots, preemption);
    if (ok && missing) {
        *missing = 0;
        for (int w = 0; w < p.n_workers; w++) *missing += ws[w].missing;
    }
    return ok;
}
