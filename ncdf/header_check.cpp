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
// name is written to are ever touched. A name is measured by where the
// library stopped writing, not by its first null: a classic header declares
// a name's length, and the library copies that many bytes, nulls included
// ("ab\0..." declared 300 bytes long is 300 bytes to the caller's buffer). The attributes of a netCDF-4 file are
// loaded by the library only when first asked for, so their names are
// checked where the module asks for one (ncdf_attname), not at open.
#include "header_check.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "dataset_table.h"
#include "memory_datasets.h"

namespace {

// A buffer that any name of the file fits in.
struct name_room {
    char *buf = nullptr;
    size_t size = 0;      // of the buffer
    size_t file_size = 0; // of the file
};

// False when the file's size is unknown or no such buffer can be had: the
// check is then passed over, rather than refusing every large file in a
// process short of address space.
bool take_room_of_size(name_room &room, size_t file_size) {
    room.file_size = file_size;
    room.size = (room.file_size > NC_MAX_NAME + 1 ? room.file_size : NC_MAX_NAME + 1) + 1; // the marker's byte too
    void *map = mmap(nullptr, room.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
    room.buf = map == MAP_FAILED ? nullptr : static_cast<char *>(map);
    return room.buf != nullptr;
}

bool take_room(name_room &room, const char *path) {
    struct stat st {};
    if (stat(path, &st) != 0) return false;
    return take_room_of_size(room, static_cast<size_t>(st.st_size));
}

// A dataset in memory has no file to measure: its size is known instead.
bool take_room_for(name_room &room, int cdfid, const char *path) {
    if (size_t size = ncdf_memory_size(cdfid)) return take_room_of_size(room, size);
    return take_room(room, path);
}

void give_back(name_room &room) {
    if (room.buf) munmap(room.buf, room.size);
}

// The longest name that the library hands over safely. A netCDF-4 name of
// NC_MAX_NAME bytes or more is kept cut at NC_MAX_NAME without its end, so
// that what comes back runs on into whatever follows in memory (it changes
// from run to run): there only names shorter than that are whole.
size_t longest_name(bool classic) { return classic ? NC_MAX_NAME : NC_MAX_NAME - 1; }

// Whether the name that inquire puts in buf is too long: by its text, or
// because the library wrote the byte after the longest text and its null.
// That byte is set to a marker before the inquiry, and the inquiry made
// twice, with two markers, since a name may hold either one there. A
// failed inquiry is no finding: the library reports it again to whichever
// routine asks.
template <class Inquire> bool too_long(Inquire inquire, char *buf, size_t longest) {
    const unsigned char markers[] = {0xA5, 0x5A};
    for (unsigned char marker : markers) {
        buf[longest + 1] = static_cast<char>(marker);
        if (inquire() != NC_NOERR) return false;
        if (std::strlen(buf) > longest || static_cast<unsigned char>(buf[longest + 1]) != marker) return true;
    }
    return false;
}

// The attributes of varid (NC_GLOBAL too) of a classic file: names, and
// declared sizes, which cannot exceed the file. What is found is kept for
// NCDF_ATTINQ in keep (att_facts.h).
int check_attributes(int cdfid, int varid, const name_room &room, ncdf_att_cache &keep) {
    int natts = 0;
    ncdf_att_cache_var(keep, varid);
    if (nc_inq_varnatts(cdfid, varid, &natts) != NC_NOERR) {
        ncdf_att_cache_unknown(keep);
        return NC_NOERR;
    }
    for (int i = 0; i < natts; i++) {
        int got = NC_NOERR;
        auto name = [&] { return got = nc_inq_attname(cdfid, varid, i, room.buf); };
        if (too_long(name, room.buf, NC_MAX_NAME)) return NC_EMAXNAME;
        nc_type type = 0;
        size_t len = 0, size = 0, bytes = 0;
        if (got != NC_NOERR || nc_inq_att(cdfid, varid, room.buf, &type, &len) != NC_NOERR ||
            nc_inq_type(cdfid, type, nullptr, &size) != NC_NOERR) {
            ncdf_att_cache_unknown(keep);
            continue;
        }
        if (__builtin_mul_overflow(len, size, &bytes) || bytes > room.file_size) return NC_ENOTNC;
        ncdf_att_cache_add(keep, room.buf, type, len);
    }
    return NC_NOERR;
}

// The ids of one kind of a group's members (dimensions, variables or
// groups), by the library's inquiry for them; null when there are none or
// the list cannot be had. The caller frees it.
int *member_ids(int gid, int (*inquire)(int gid, int *n, int *ids), int *n) {
    *n = 0;
    if (inquire(gid, n, nullptr) != NC_NOERR || *n <= 0) return nullptr;
    int *ids = static_cast<int *>(std::malloc(static_cast<size_t>(*n) * sizeof(int)));
    if (ids && inquire(gid, n, ids) != NC_NOERR) {
        std::free(ids);
        ids = nullptr;
    }
    if (!ids) *n = 0;
    return ids;
}

int dimids(int gid, int *n, int *ids) { return nc_inq_dimids(gid, n, ids, 0); }

// The names of a group's dimensions and variables, and of its groups, whose
// contents are checked too. Only the library is called: nothing here may
// meet a host call.
int check_group(int gid, char *buf, size_t longest) {
    int n = 0, r = NC_NOERR;
    int *ids = member_ids(gid, dimids, &n);
    for (int i = 0; r == NC_NOERR && i < n; i++)
        if (too_long([&] { return nc_inq_dimname(gid, ids[i], buf); }, buf, longest)) r = NC_EMAXNAME;
    std::free(ids);
    if (r != NC_NOERR) return r;

    ids = member_ids(gid, nc_inq_varids, &n);
    for (int i = 0; r == NC_NOERR && i < n; i++)
        if (too_long([&] { return nc_inq_varname(gid, ids[i], buf); }, buf, longest)) r = NC_EMAXNAME;
    std::free(ids);
    if (r != NC_NOERR) return r;

    ids = member_ids(gid, nc_inq_grps, &n);
    for (int i = 0; r == NC_NOERR && i < n; i++)
        r = too_long([&] { return nc_inq_grpname(ids[i], buf); }, buf, longest) ? NC_EMAXNAME
                                                                                : check_group(ids[i], buf, longest);
    std::free(ids);
    return r;
}

bool classic_format(int cdfid) {
    int format = 0;
    if (nc_inq_format(cdfid, &format) != NC_NOERR) return false;
    return format == NC_FORMAT_CLASSIC || format == NC_FORMAT_64BIT_OFFSET || format == NC_FORMAT_CDF5;
}

} // namespace

int ncdf_check_opened(int cdfid, const char *path, ncdf_att_cache *keep) {
    ncdf_att_cache scratch{}; // what is found when nothing is kept, dropped at the end
    ncdf_att_cache &found = keep ? *keep : scratch;
    name_room room;
    if (!take_room_for(room, cdfid, path)) return NC_NOERR;
    const bool classic = classic_format(cdfid);
    int r = check_group(cdfid, room.buf, longest_name(classic));
    if (r == NC_NOERR && classic) {
        // A classic file has one group, variables numbered from 0, and all
        // its attributes in the header the library has read.
        int nvars = 0;
        if (nc_inq_nvars(cdfid, &nvars) != NC_NOERR) nvars = 0;
        ncdf_att_cache_begin(found);
        r = check_attributes(cdfid, NC_GLOBAL, room, found);
        for (int v = 0; r == NC_NOERR && v < nvars; v++) r = check_attributes(cdfid, v, room, found);
    }
    give_back(room);
    if (r != NC_NOERR || !keep) ncdf_att_cache_clear(found); // the file is refused, or nothing is kept
    return r;
}

int ncdf_attname(int cdfid, int varid, int attnum, char *name) {
    const ncdf_dataset *d = ncdf_table_find(cdfid);
    if (d && classic_format(cdfid)) return nc_inq_attname(cdfid, varid, attnum, name); // checked at open
    name_room room;
    if (!take_room_for(room, cdfid, d ? d->path : "")) return NC_ENOMEM;
    int r = NC_NOERR;
    if (too_long([&] { return r = nc_inq_attname(cdfid, varid, attnum, room.buf); }, room.buf, longest_name(false)))
        r = NC_EMAXNAME;
    if (r == NC_NOERR) std::memcpy(name, room.buf, std::strlen(room.buf) + 1);
    give_back(room);
    return r;
}
