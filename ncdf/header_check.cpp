// The check NCDF_OPEN makes of a file the library has just opened, for
// what the library accepts in a file but cannot then hand over safely.
//
// netCDF 4.9.0 reads names whole, whatever their length (from a classic
// header, and the names of HDF5 objects in a netCDF-4 file), and later
// copies them whole into the caller's NC_MAX_NAME + 1 bytes; and it takes a
// classic attribute's declared length on trust, copying past its own buffer
// when the file holds less. A file is refused before any routine can meet
// either (NC_EMAXNAME, NC_ENOTNC).
//
//     int code = ncdf_check_opened(cdfid, path);   // NC_NOERR: fine
//     code = ncdf_attname(cdfid, varid, attnum, name);
//
// The names are read into a buffer as long as the file, since no name in a
// file is longer than the file: the buffer is mapped, and only the pages a
// name is written to are ever touched. The attributes of a netCDF-4 file are
// loaded by the library only when first asked for, so their names are
// checked where the module asks for one (ncdf_attname), not at open.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "dataset_table.h"
#include "ncdf.h"

namespace {

// A buffer that any name of the file fits in.
struct name_room {
    char *buf = nullptr;
    size_t size = 0;
};

bool take_room(name_room &room, const char *path) {
    struct stat st {};
    size_t file_size = stat(path, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    room.size = (file_size > NC_MAX_NAME ? file_size : NC_MAX_NAME) + 1;
    void *map = mmap(nullptr, room.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
    room.buf = map == MAP_FAILED ? nullptr : static_cast<char *>(map);
    return room.buf != nullptr;
}

void give_back(name_room &room) {
    if (room.buf) munmap(room.buf, room.size);
}

// One name the library hands over, checked in buf.
int check_name(int got, const char *buf) {
    if (got != NC_NOERR) return got;
    return std::strlen(buf) > NC_MAX_NAME ? NC_EMAXNAME : NC_NOERR;
}

// The attributes of varid (NC_GLOBAL too) of a classic file: names, and
// declared sizes, which cannot exceed the file.
int check_attributes(int cdfid, int varid, size_t file_size, char *buf) {
    int natts = 0;
    int r = nc_inq_varnatts(cdfid, varid, &natts);
    for (int i = 0; r == NC_NOERR && i < natts; i++) {
        r = check_name(nc_inq_attname(cdfid, varid, i, buf), buf);
        if (r != NC_NOERR) continue;
        nc_type type = 0;
        size_t len = 0, size = 0;
        r = nc_inq_att(cdfid, varid, buf, &type, &len);
        if (r == NC_NOERR) r = nc_inq_type(cdfid, type, nullptr, &size);
        size_t bytes = 0;
        if (r == NC_NOERR && (__builtin_mul_overflow(len, size, &bytes) || bytes > file_size)) r = NC_ENOTNC;
    }
    return r;
}

// A list of ids the library gives (dimensions, variables, groups of a group).
int *id_list(int n) { return static_cast<int *>(std::malloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(int))); }

// The names of a group's dimensions and variables, and of its groups, whose
// contents are checked too. Only the library is called: nothing here may
// meet a host call.
int check_group(int gid, char *buf) {
    int n = 0;
    int r = nc_inq_dimids(gid, &n, nullptr, 0);
    int *ids = r == NC_NOERR ? id_list(n) : nullptr;
    if (r == NC_NOERR && !ids) r = NC_ENOMEM;
    if (r == NC_NOERR) r = nc_inq_dimids(gid, &n, ids, 0);
    for (int i = 0; r == NC_NOERR && i < n; i++) r = check_name(nc_inq_dimname(gid, ids[i], buf), buf);
    std::free(ids);
    ids = nullptr;

    if (r == NC_NOERR) r = nc_inq_varids(gid, &n, nullptr);
    if (r == NC_NOERR && !(ids = id_list(n))) r = NC_ENOMEM;
    if (r == NC_NOERR) r = nc_inq_varids(gid, &n, ids);
    for (int i = 0; r == NC_NOERR && i < n; i++) r = check_name(nc_inq_varname(gid, ids[i], buf), buf);
    std::free(ids);
    ids = nullptr;

    if (r == NC_NOERR) r = nc_inq_grps(gid, &n, nullptr);
    if (r == NC_NOERR && !(ids = id_list(n))) r = NC_ENOMEM;
    if (r == NC_NOERR) r = nc_inq_grps(gid, &n, ids);
    for (int i = 0; r == NC_NOERR && i < n; i++) {
        r = check_name(nc_inq_grpname(ids[i], buf), buf);
        if (r == NC_NOERR) r = check_group(ids[i], buf);
    }
    std::free(ids);
    return r;
}

bool classic_format(int cdfid) {
    int format = 0;
    if (nc_inq_format(cdfid, &format) != NC_NOERR) return false;
    return format == NC_FORMAT_CLASSIC || format == NC_FORMAT_64BIT_OFFSET || format == NC_FORMAT_CDF5;
}

} // namespace

int ncdf_check_opened(int cdfid, const char *path) {
    name_room room;
    if (!take_room(room, path)) return NC_ENOMEM;
    int r = check_group(cdfid, room.buf);
    if (r == NC_NOERR && classic_format(cdfid)) {
        // A classic file has one group, variables numbered from 0, and all
        // its attributes in the header the library has read.
        size_t file_size = room.size - 1;
        int nvars = 0;
        r = nc_inq_nvars(cdfid, &nvars);
        if (r == NC_NOERR) r = check_attributes(cdfid, NC_GLOBAL, file_size, room.buf);
        for (int v = 0; r == NC_NOERR && v < nvars; v++) r = check_attributes(cdfid, v, file_size, room.buf);
    }
    give_back(room);
    return r;
}

int ncdf_attname(int cdfid, int varid, int attnum, char *name) {
    const ncdf_dataset *d = ncdf_table_find(cdfid);
    if (d && classic_format(cdfid)) return nc_inq_attname(cdfid, varid, attnum, name); // checked at open
    name_room room;
    if (!take_room(room, d ? d->path : "")) return NC_ENOMEM;
    int r = check_name(nc_inq_attname(cdfid, varid, attnum, room.buf), room.buf);
    if (r == NC_NOERR) std::memcpy(name, room.buf, std::strlen(room.buf) + 1);
    give_back(room);
    return r;
}
