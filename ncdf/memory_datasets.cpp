// Datasets held in memory: opened from a BYTE array of a netCDF file's
// bytes, or created in memory and handed over as bytes when closed.
//
//     id = NCDF_OPEN(bytes, /MEMORY)        # bytes is undefined until the close
//     NCDF_CLOSE, id, BYTES=bytes           # ... which gives the array back
//     id = NCDF_CREATE('x.nc', /MEMORY, FORMAT='NETCDF4')
//     NCDF_CLOSE, id, BYTES=b               # its bytes; without BYTES, x.nc
//
// The library is fenced off from what this build of it gets wrong:
//
// - The array is lent with NC_MEMIO_LOCKED, read-only. Without that flag the
//   library owns the buffer it is given and may reallocate or free it (a
//   double free once the host frees the array); with it, a netCDF-4 write
//   fails and the process then crashes at exit. So /WRITE is refused.
// - The array is taken out of the caller's variable (VYR_ArrayTake), so
//   that nothing the program does can move or free it while the library
//   reads it; NCDF_CLOSE gives it back through BYTES= or frees it.
// - A classic open with NC_DISKLESS reads a file in time quadratic in its
//   size (32 MiB took 180 s); memory is opened with nc_open_memio, and a
//   created dataset is written to its path here, never through the
//   library's diskless files.
// - nc_create_mem makes a netCDF-4 file without HDF5's creation order, so
//   its variables, dimensions and attributes come back in the order of their
//   names. A netCDF-4 dataset in memory is an ordinary file of the library's
//   in shared memory instead (/dev/shm, removed at the close): the very
//   bytes it would write to disk. (The library refuses a memfd's path.)
// - nc_close_memio of a classic dataset returns its buffer whole, an
//   uninitialised tail after the data; the bytes given are cut at the end
//   of the file as its header lays it out (classic_extent).
#include "memory_datasets.h"

#include <netcdf.h>
#include <netcdf_mem.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data_calls.h"
#include "errors.h"
#include "header_check.h"
#include "ids.h"
#include "messages.h"
#include "values.h"

namespace {

// OPENED reads a taken array; CREATED is a classic dataset in the
// library's memory; IN_SHM a netCDF-4 one, an ordinary file of the
// library's in shared memory.
enum memory_kind { OPENED, CREATED, IN_SHM };

// What is kept of a dataset in memory: the array an opened one reads (null
// once given back), the memory file of a netCDF-4 one.
struct memory_entry {
    int root;
    memory_kind kind;
    VYR_ARRAY *taken;
    char *shm;  // IN_SHM: the file's path (malloc'd), removed when the entry goes
};

memory_entry *entries = nullptr;
int used = 0, room = 0;

bool reserve() {
    if (used < room) return true;
    int more = room ? room * 2 : 8;
    void *grown = std::realloc(entries, static_cast<size_t>(more) * sizeof *entries);
    if (!grown) return false;
    entries = static_cast<memory_entry *>(grown);
    room = more;
    return true;
}

memory_entry *find(int id) {
    const int root = ncdf_root_of(id);
    for (int i = 0; i < used; i++)
        if (entries[i].root == root) return &entries[i];
    return nullptr;
}

void drop(memory_entry *e) {
    if (e->kind == IN_SHM) {
        unlink(e->shm);
        std::free(e->shm);
    }
    *e = entries[--used];
    if (used == 0) {
        std::free(entries);
        entries = nullptr;
        room = 0;
    }
}

// ---- The extent of a classic file, from its header -------------------------------

// Reads the big-endian numbers of a classic header, as far as it goes.
struct header_reader {
    const unsigned char *p;
    size_t size;
    size_t at;
    bool ok;
    int version; // 1, 2 or 5
};

uint64_t get(header_reader &r, int n) {
    if (!r.ok || r.size - r.at < static_cast<size_t>(n) || r.at > r.size) {
        r.ok = false;
        return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; i++) v = v << 8 | r.p[r.at++];
    return v;
}

uint64_t get_count(header_reader &r) { return get(r, r.version == 5 ? 8 : 4); }

void skip(header_reader &r, uint64_t n) {
    n = (n + 3) / 4 * 4;
    if (!r.ok || n > r.size - r.at) {
        r.ok = false;
        return;
    }
    r.at += static_cast<size_t>(n);
}

void skip_name(header_reader &r) { skip(r, get_count(r)); }

int type_size(uint64_t type) {
    switch (type) {
    case NC_BYTE: case NC_CHAR: case NC_UBYTE: return 1;
    case NC_SHORT: case NC_USHORT: return 2;
    case NC_INT: case NC_UINT: case NC_FLOAT: return 4;
    case NC_DOUBLE: case NC_INT64: case NC_UINT64: return 8;
    default: return 0;
    }
}

void skip_attributes(header_reader &r) {
    get(r, 4); // NC_ATTRIBUTE, or 0 for none
    const uint64_t n = get_count(r);
    for (uint64_t i = 0; r.ok && i < n; i++) {
        skip_name(r);
        const int size = type_size(get(r, 4));
        const uint64_t len = get_count(r);
        if (size == 0 || len > r.size) r.ok = false;
        skip(r, len * static_cast<uint64_t>(size));
    }
}

// Where the file the header at p describes ends, as the library measures
// it: the end of the last fixed-size variable, or of the last record; the
// header's own end when there are no variables. size when the header cannot
// be read (the bytes are then given whole).
size_t classic_extent(const unsigned char *p, size_t size) {
    header_reader r{p, size, 0, true, 0};
    if (size < 4 || std::memcmp(p, "CDF", 3) != 0) return size;
    r.version = p[3];
    r.at = 4;
    const uint64_t numrecs = get_count(r);

    constexpr int most_dims = 1 << 16; // beyond any header this module writes
    static uint64_t lengths[most_dims];
    get(r, 4); // NC_DIMENSION, or 0
    const uint64_t ndims = get_count(r);
    if (ndims > most_dims) return size;
    for (uint64_t i = 0; r.ok && i < ndims; i++) {
        skip_name(r);
        lengths[i] = get_count(r);
    }
    skip_attributes(r);

    get(r, 4); // NC_VARIABLE, or 0
    const uint64_t nvars = get_count(r);
    uint64_t fixed_end = 0, rec_begin = 0, recsize = 0, first_rec_len = 0, first_rec_packed = 0;
    bool any_fixed = false, any_rec = false;
    for (uint64_t v = 0; r.ok && v < nvars; v++) {
        skip_name(r);
        const uint64_t nd = get_count(r);
        bool record = false;
        uint64_t product = 1;
        for (uint64_t k = 0; r.ok && k < nd; k++) {
            const uint64_t dimid = get_count(r);
            if (dimid >= ndims) return size;
            if (k == 0 && lengths[dimid] == 0) record = true;
            else product *= lengths[dimid];
        }
        skip_attributes(r);
        const int tsize = type_size(get(r, 4));
        get_count(r); // vsize, worked out below as the library works it out
        const uint64_t begin = get(r, r.version == 1 ? 4 : 8);
        const uint64_t packed = product * static_cast<uint64_t>(tsize);
        const uint64_t len = (packed + 3) / 4 * 4;
        if (record) {
            if (!any_rec) {
                rec_begin = begin;
                first_rec_len = len;
                first_rec_packed = packed;
            }
            any_rec = true;
            recsize += len;
        } else {
            any_fixed = true;
            fixed_end = begin + len;
        }
    }
    if (!r.ok) return size;
    uint64_t extent = r.at; // no variables: the header alone
    if (any_rec) {
        if (recsize == first_rec_len) recsize = first_rec_packed; // one record variable: no padding
        extent = rec_begin + numrecs * recsize;
    } else if (any_fixed) {
        extent = fixed_end;
    }
    return extent <= size ? static_cast<size_t>(extent) : size;
}

// clang-format off
const ncdf_cause open_causes[] = {
    {0, VYR_M_NCDF_MEMORY_OPEN,   {ARG_NUMBER, ARG_NCERR}},
};
const ncdf_cause create_causes[] = {
    {0, VYR_M_NCDF_MEMORY_CREATE, {ARG_NAME, ARG_NCERR}},
};
const ncdf_cause close_causes[] = {
    {0, VYR_M_NCDF_MEMORY_CLOSE,  {ARG_NAME, ARG_NCERR}},
};
// clang-format on

[[noreturn]] void refuse_bytes(const char *why) {
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_MEMORY_BADBYTES, VYR_MSG_ERROR, why);
    std::abort();
}

// Writes n bytes to path, whole; false (errno telling why) when it cannot.
bool write_file(const char *path, const void *data, size_t n) {
    FILE *f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, n, f) == n;
    int saved = errno;
    if (std::fclose(f) != 0 && ok) return false;
    errno = saved;
    return ok;
}

// The bytes of a created dataset once the library has closed it: the
// library's buffer (malloced) or the memory file mapped (mapped).
struct file_bytes {
    const void *data;
    size_t size;
    void *malloced;
    void *mapped;
    size_t map_len;
};

void release(file_bytes *b) {
    std::free(b->malloced);
    if (b->mapped) munmap(b->mapped, b->map_len);
    *b = file_bytes{};
}

// Closes the created dataset of e and gives its file's bytes; returns the
// library's code (NC_NOERR) or a system error's.
int close_created(const memory_entry *e, file_bytes *b) {
    *b = file_bytes{};
    if (e->kind == CREATED) {
        NC_memio info{};
        int code = nc_close_memio(e->root, &info);
        b->malloced = info.memory;
        if (code != NC_NOERR) {
            release(b);
            return code;
        }
        b->data = info.memory;
        b->size = classic_extent(static_cast<const unsigned char *>(info.memory), info.size);
        return NC_NOERR;
    }
    int code = nc_close(e->root);
    if (code != NC_NOERR) return code;
    int fd = open(e->shm, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        int why = errno;
        if (fd >= 0) close(fd);
        return why;
    }
    b->size = static_cast<size_t>(st.st_size);
    void *map = b->size ? mmap(nullptr, b->size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    int why = errno;
    close(fd);
    if (map == MAP_FAILED) return why;
    b->mapped = map;
    b->map_len = b->size;
    b->data = map;
    return NC_NOERR;
}

} // namespace

VYR_VPTR ncdf_memory_open(VYR_VPTR v, int mode) {
    if (mode & NC_WRITE)
        refuse_bytes("a dataset in memory opens for reading only, and /WRITE is refused");
    if (!(v->flags & VYR_V_ARR) || (v->flags & VYR_V_STRUCT) || v->type != VYR_TYP_BYTE)
        refuse_bytes("its bytes are given as a BYTE array");
    if (!ncdf_table_reserve() || !reserve())
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    VYR_ARRAY *a = VYR_ArrayTake(v);
    if (!a) refuse_bytes("its bytes are given as a BYTE array that a variable or an expression holds");

    NC_memio info{static_cast<size_t>(a->arr_len), a->data, NC_MEMIO_LOCKED};
    int id = -1;
    int code = nc_open_memio("memory", NC_NOWRITE, &info, &id);
    if (code == NC_NOERR) {
        entries[used++] = memory_entry{id, OPENED, a, nullptr};
        ncdf_dataset *d = ncdf_table_add(id, "(memory)", false);
        // The check measures names and attributes against the bytes
        // (ncdf_memory_size), before anything else can read them.
        code = ncdf_check_opened(id, "", &d->atts);
        if (code != NC_NOERR) {
            nc_close(id);
            drop(find(id)); // first: removing the table's entry would free the array
            ncdf_table_remove(d);
        }
    }
    if (code != NC_NOERR) {
        VYR_ArrayGive(v, VYR_TYP_BYTE, a); // the caller's again
        ncdf_fail(open_causes, ncdf_v2_code(code), {.number = message_int(a->arr_len)});
    }
    VYR_ALLTYPES r{};
    r.l = id;
    VYR_VPTR result = VYR_Gettmp();
    VYR_StoreScalar(result, VYR_TYP_LONG, &r);
    return result;
}

VYR_VPTR ncdf_memory_create(const char *path, int mode) {
    // NOCLOBBER means what it means for a file: the path is written at the
    // close, and must not hold a file now.
    struct stat st {};
    if ((mode & NC_NOCLOBBER) && stat(path, &st) == 0) ncdf_fail(create_causes, NC_EEXIST, {.name = path});
    if (!ncdf_table_reserve() || !reserve())
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    int id = -1;
    int code = NC_NOERR;
    memory_entry e{-1, CREATED, nullptr, nullptr};
    if (mode & NC_NETCDF4) {
        e.kind = IN_SHM;
        char shm[] = "/dev/shm/vyr-netcdf-XXXXXX";
        int fd = mkstemp(shm);
        code = fd < 0 ? errno : NC_NOERR;
        if (fd >= 0) close(fd);
        e.shm = fd < 0 ? nullptr : static_cast<char *>(std::malloc(sizeof shm));
        if (fd >= 0 && !e.shm) code = NC_ENOMEM;
        if (code == NC_NOERR) {
            std::memcpy(e.shm, shm, sizeof shm);
            code = nc_create(shm, (mode & ~NC_NOCLOBBER) | NC_CLOBBER, &id);
        }
        if (code != NC_NOERR && fd >= 0) {
            unlink(shm);
            std::free(e.shm);
        }
    } else {
        code = nc_create_mem(path, mode & ~(NC_NOCLOBBER | NC_CLOBBER), 0, &id);
    }
    if (code != NC_NOERR) ncdf_fail(create_causes, ncdf_v2_code(code), {.name = path});
    e.root = id;
    entries[used++] = e;
    ncdf_table_add(id, path, true);
    VYR_ALLTYPES r{};
    r.l = id;
    VYR_VPTR result = VYR_Gettmp();
    VYR_StoreScalar(result, VYR_TYP_LONG, &r);
    return result;
}

bool ncdf_memory_close(ncdf_dataset *d, VYR_VPTR out) {
    memory_entry *e = find(d->root);
    if (!e) return false;
    if (out && (out->flags & VYR_V_NOT_NAMED)) VYR_MessageVE_NOEXPR(out, VYR_MSG_ERROR);
    const int root = d->root;
    // The path outlives the table's entry, which goes before any host call
    // that may end this one: a dataset the library has closed must not stay
    // listed as open.
    char path[4096];
    std::snprintf(path, sizeof path, "%s", d->path);

    if (e->kind == OPENED) {
        int code = nc_close(root);
        if (code != NC_NOERR) {
            // The library may still hold the bytes: they stay taken.
            d->dead = true;
            ncdf_fail(close_causes, ncdf_v2_code(code), {.name = path});
        }
        VYR_ARRAY *a = e->taken;
        drop(e);
        ncdf_table_remove(d);
        if (out) VYR_ArrayGive(out, VYR_TYP_BYTE, a);
        else VYR_ArrayFree(a);
        return true;
    }

    file_bytes b{};
    int code = close_created(e, &b);
    if (code != NC_NOERR) {
        d->dead = true;
        ncdf_fail(close_causes, ncdf_v2_code(code), {.name = path});
    }
    drop(e);
    ncdf_table_remove(d);
    if (out) {
        // The bytes are copied into a host array and released; only a
        // failure to allocate that array could leave them behind.
        VYR_VPTR bytes = nullptr;
        char *data = VYR_MakeTempVector(VYR_TYP_BYTE, b.size ? static_cast<VYR_MEMINT>(b.size) : 1,
                                        VYR_ARR_INI_ZERO, &bytes);
        if (b.size) std::memcpy(data, b.data, b.size);
        release(&b);
        VYR_VarCopy(bytes, out);
        return true;
    }
    bool written = write_file(path, b.data, b.size);
    int saved = errno;
    release(&b);
    if (!written)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_MEMORY_WRITE, VYR_MSG_IO_ERROR, path,
                             std::strerror(saved));
    return true;
}

bool ncdf_memory_close_at_exit(ncdf_dataset *d) {
    memory_entry *e = find(d->root);
    if (!e) return false;
    const int root = d->root;
    file_bytes b{};
    int code = e->kind == OPENED ? nc_close(root) : close_created(e, &b);
    if (code != NC_NOERR) {
        std::fprintf(stderr, "%% NCDF: %s (cdfid %d) could not be closed at exit: %s (NC_ERROR=%d)\n", d->path,
                     root, nc_strerror(code), code);
        d->dead = true;
        return true;
    }
    if (e->kind != OPENED) {
        if (!write_file(d->path, b.data, b.size))
            std::fprintf(stderr, "%% NCDF: %s (cdfid %d) could not be written at exit: %s\n", d->path, root,
                         std::strerror(errno));
        release(&b);
    }
    ncdf_table_remove(d); // drops the entry, and frees an array still taken
    return true;
}

size_t ncdf_memory_size(int id) {
    const memory_entry *e = find(id);
    if (!e) return 0;
    return e->kind == OPENED && e->taken ? static_cast<size_t>(e->taken->arr_len) : NC_MAX_NAME + 1;
}

void ncdf_memory_forget(int root) {
    memory_entry *e = find(root);
    if (!e) return;
    VYR_ARRAY *a = e->taken;
    drop(e);
    if (a) VYR_ArrayFree(a);
}
