// The check NCDF_OPEN makes of a file the library has just opened, for
// what the library accepts in a header but cannot then hand over safely.
//
// netCDF 4.9.0 reads a classic header's names whole, whatever their length,
// and later copies them whole into the caller's NC_MAX_NAME + 1 bytes; and it
// takes an attribute's declared length on trust, copying past its own buffer
// when the file holds less. A file is refused before any routine can meet
// either (NC_EMAXNAME, NC_ENOTNC).
//
//     int code = ncdf_check_opened(cdfid, path);   // NC_NOERR: fine
//
// The names are read into a buffer as long as the file, since no name in a
// file is longer than the file: the buffer is mapped, and only the pages a
// name is written to are ever touched.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>

#include "ncdf.h"

namespace {

// One name the library hands over, checked into buf.
int check_name(int got, const char *buf) {
    if (got != NC_NOERR) return got;
    return std::strlen(buf) > NC_MAX_NAME ? NC_EMAXNAME : NC_NOERR;
}

// The attributes of varid (NC_GLOBAL too): names, and for a classic file
// their declared sizes, which cannot exceed the file.
int check_attributes(int cdfid, int varid, bool classic, size_t file_size, char *buf) {
    int natts = 0;
    int r = nc_inq_varnatts(cdfid, varid, &natts);
    for (int i = 0; r == NC_NOERR && i < natts; i++) {
        r = check_name(nc_inq_attname(cdfid, varid, i, buf), buf);
        if (r != NC_NOERR || !classic) continue;
        nc_type type = 0;
        size_t len = 0, size = 0;
        r = nc_inq_att(cdfid, varid, buf, &type, &len);
        if (r == NC_NOERR) r = nc_inq_type(cdfid, type, nullptr, &size);
        size_t bytes = 0;
        if (r == NC_NOERR && (__builtin_mul_overflow(len, size, &bytes) || bytes > file_size)) r = NC_ENOTNC;
    }
    return r;
}

int check_all(int cdfid, bool classic, size_t file_size, char *buf) {
    int ndims = 0, nvars = 0;
    int r = nc_inq_ndims(cdfid, &ndims);
    if (r == NC_NOERR) r = nc_inq_nvars(cdfid, &nvars);
    // The classic formats number dimensions and variables from 0; a
    // netCDF-4 root group does too.
    for (int d = 0; r == NC_NOERR && d < ndims; d++) r = check_name(nc_inq_dimname(cdfid, d, buf), buf);
    if (r == NC_NOERR) r = check_attributes(cdfid, NC_GLOBAL, classic, file_size, buf);
    for (int v = 0; r == NC_NOERR && v < nvars; v++) {
        r = check_name(nc_inq_varname(cdfid, v, buf), buf);
        if (r == NC_NOERR) r = check_attributes(cdfid, v, classic, file_size, buf);
    }
    return r;
}

} // namespace

int ncdf_check_opened(int cdfid, const char *path) {
    struct stat st {};
    int format = 0;
    if (stat(path, &st) != 0 || nc_inq_format(cdfid, &format) != NC_NOERR) return NC_NOERR;
    bool classic = format == NC_FORMAT_CLASSIC || format == NC_FORMAT_64BIT_OFFSET || format == NC_FORMAT_CDF5;
    size_t file_size = static_cast<size_t>(st.st_size);
    size_t room = (file_size > NC_MAX_NAME ? file_size : NC_MAX_NAME) + 1;
    void *map = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED) return NC_ENOMEM;
    int r = check_all(cdfid, classic, file_size, static_cast<char *>(map));
    munmap(map, room);
    return r;
}
