// The dataset routines: NCDF_CREATE and NCDF_OPEN make dataset ids,
// NCDF_CLOSE ends one, NCDF_INQUIRE describes one and NCDF_FORMAT names its
// format.
//
//     id = NCDF_CREATE('x.nc', /CLOBBER, FORMAT='NETCDF4')   # in define mode
//     s = NCDF_INQUIRE(id)                    # {NDIMS, NVARS, NGATTS, RECDIM}
//     PRINT, NCDF_FORMAT(id)                  # NETCDF4
//     NCDF_CLOSE, id
//
// NCDF_CREATE and NCDF_OPEN are one procedure: each has a pair of keywords,
// one of which decides the mode unless the other is set too, a library call
// and its messages; NCDF_CREATE adds the format to the mode. NCDF_CLOSE,
// NCDF_INQUIRE and NCDF_FORMAT report every failure, verbose or not.
#include <strings.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "aggregate.h"
#include "dataset_table.h"
#include "errors.h"
#include "header_check.h"
#include "ids.h"
#include "memory_datasets.h"
#include "messages.h"
#include "open_guard.h"
#include "options.h"
#include "routines.h"

namespace {

// The keywords of NCDF_CREATE and NCDF_OPEN: the one that decides the mode
// unless the other, opposing one is set too, and NCDF_CREATE's FORMAT. The
// host writes them into each routine's mailbox, as its keyword interface
// needs static targets; make_dataset copies them out at once.
struct maker_keys {
    int deciding, opposing;
    VYR_VPTR format; // the caller's own value; null when absent
    int memory;      // MEMORY: the dataset is held in memory (memory_datasets.h)
};
maker_keys create_box, open_box;
VYR_VPTR close_bytes; // NCDF_CLOSE's BYTES, the caller's variable; null when absent

// FORMAT, not a name beginning with C or N: /C must stay CLOBBER's and /N
// NOCLOBBER's.
// clang-format off
const VYR_KW_PAR create_keywords[] = {
    {"CLOBBER",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &create_box.deciding},
    {"FORMAT",    VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &create_box.format},
    {"MEMORY",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &create_box.memory},
    {"NOCLOBBER", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &create_box.opposing},
    {nullptr,     0,            0, 0,             nullptr, nullptr},
};

const VYR_KW_PAR open_keywords[] = {
    {"MEMORY",    VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &open_box.memory},
    {"NOWRITE",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &open_box.opposing},
    {"WRITE",     VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &open_box.deciding},
    {nullptr,     0,            0, 0,             nullptr, nullptr},
};

const VYR_KW_PAR close_keywords[] = {
    {"BYTES",     0,            1, VYR_KW_F_OUT,  nullptr, &close_bytes},
    {nullptr,     0,            0, 0,             nullptr, nullptr},
};

const ncdf_cause create_causes[] = {
    {NC_ENFILE, VYR_M_NCDF_CREATE_NFILE,   {ARG_MAX_OPEN}},
    {0,         VYR_M_NCDF_CREATE_DEFAULT, {ARG_NAME, ARG_NCERR}},
};

const ncdf_cause open_causes[] = {
    {NC_ENFILE, VYR_M_NCDF_OPEN_NFILE,     {ARG_NAME, ARG_MAX_OPEN}},
    {0,         VYR_M_NCDF_OPEN_DEFAULT,   {ARG_NAME, ARG_NCERR}},
};
// clang-format on

// How one of the two routines gets its dataset.
struct dataset_maker {
    const VYR_KW_PAR *keywords;
    const maker_keys *box; // the keywords' mailbox: deciding sets decided_mode,
                           // unless opposing is set too; FORMAT adds its mode bits
    int decided_mode;
    int other_mode;
    int (*call)(const char *path, int mode);
    const ncdf_cause *causes;
    bool (*writes)(int mode); // whether the dataset is open for writing
    int (*check)(int cdfid, const char *path, ncdf_att_cache *keep); // of what was opened; null for none
    bool tells_reason; // a refusal by the library is told in its own words first
    VYR_VPTR (*in_memory)(VYR_VPTR arg, int mode); // the maker under MEMORY (memory_datasets.h)
    bool guarded;      // the file is first opened in a trial process (open_guard.h)
};

bool always(int) { return true; }
bool opened_writable(int mode) { return (mode & NC_WRITE) != 0; }

// Two writers of one file each keep their own header and record count, and
// the last to close wins: records of the other are lost without a word. So
// the file (same device and inode) may be open for writing once only; a
// clobbering create over it would truncate it under the first writer too.
void refuse_second_writer(const char *path, bool writes) {
    struct stat st {};
    if (!writes || stat(path, &st) != 0) return;
    if (const ncdf_dataset *held = ncdf_table_writer_of(st.st_dev, st.st_ino))
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_HELD_FOR_WRITING, VYR_MSG_IO_ERROR, path,
                             held->root);
}

// Enters a dataset just made into the table, with the identity of its file.
ncdf_dataset *remember(int cdfid, const char *path, bool writable) {
    ncdf_dataset *d = ncdf_table_add(cdfid, path, writable);
    struct stat st {};
    if (stat(path, &st) == 0) {
        d->known = true;
        d->device = st.st_dev;
        d->inode = st.st_ino;
    }
    return d;
}

// A dataset created in memory is written to its path at the close: the
// file there is as good as open for writing.
VYR_VPTR create_in_memory(VYR_VPTR arg, int mode) {
    const char *path = VYR_NCDFStringArg(arg);
    refuse_second_writer(path, (mode & NC_NOCLOBBER) == 0);
    VYR_VPTR id = ncdf_memory_create(path, mode);
    struct stat st {};
    ncdf_dataset *d = ncdf_table_find(id->value.l);
    if (d && stat(path, &st) == 0) {
        d->known = true;
        d->device = st.st_dev;
        d->inode = st.st_ino;
    }
    return id;
}

// clang-format off
const dataset_maker creator = {create_keywords, &create_box, NC_CLOBBER, NC_NOCLOBBER, nccreate, create_causes,
                               always,          nullptr,           false, create_in_memory, false};
const dataset_maker opener  = {open_keywords,   &open_box,   NC_WRITE,   NC_NOWRITE,   ncopen,   open_causes,
                               opened_writable, ncdf_check_opened, true,  ncdf_memory_open, true};

// The formats by the names Python's netCDF4 gives them: the mode bits that
// create one, and the library's code for it (nc_inq_format).
struct ncdf_format {
    const char *name;
    int mode;
    int code;
};

const ncdf_format formats[] = {
    {"NETCDF3_CLASSIC",      0,                               NC_FORMAT_CLASSIC},
    {"NETCDF3_64BIT_OFFSET", NC_64BIT_OFFSET,                 NC_FORMAT_64BIT_OFFSET},
    {"NETCDF3_64BIT_DATA",   NC_64BIT_DATA,                   NC_FORMAT_64BIT_DATA},
    {"NETCDF4_CLASSIC",      NC_NETCDF4 | NC_CLASSIC_MODEL,   NC_FORMAT_NETCDF4_CLASSIC},
    {"NETCDF4",              NC_NETCDF4,                      NC_FORMAT_NETCDF4},
};
// clang-format on

// The mode bits of the format named by the FORMAT value v; ends the call
// for a value that is no string or names no format.
int format_mode(VYR_VPTR v) {
    const char *name = VYR_NCDFStringArg(v);
    for (const ncdf_format &f : formats)
        if (strcasecmp(name, f.name) == 0) return f.mode;
    static char list[128]; // the accepted names, made once from the table
    if (!list[0]) {
        for (const ncdf_format &f : formats) {
            if (list[0]) std::strcat(list, ", ");
            std::strcat(list, f.name);
        }
    }
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_BADFORMAT, VYR_MSG_ERROR, name, list);
    return 0;
}

VYR_VPTR make_dataset(const dataset_maker &m, int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    ncerr = 0;
    ncdf_setup_once();
    VYR_VPTR args[1];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, m.keywords, args, 1, &kwfree);
    const maker_keys keys = *m.box;
    if (keys.memory) {
        int format = keys.format ? format_mode(keys.format) : 0;
        int mode = (keys.deciding && !keys.opposing) ? m.decided_mode : m.other_mode;
        VYR_VPTR id = m.in_memory(args[0], mode | format);
        if (kwfree) VYR_KWFree();
        return id;
    }

    const char *path = VYR_NCDFStringArg(args[0]);
    int format = keys.format ? format_mode(keys.format) : 0;
    ncerr = 0;
    int mode = (keys.deciding && !keys.opposing) ? m.decided_mode : m.other_mode;
    refuse_second_writer(path, m.writes(mode) && mode != NC_NOCLOBBER);
    // Room in the table first: a dataset the library has opened must never
    // go unrecorded.
    if (!ncdf_table_reserve()) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    mode |= format;
    int signal_number = 0, exit_status = 0;
    if (m.guarded && !ncdf_guard_open(path, &signal_number, &exit_status)) {
        char how[96];
        if (signal_number)
            std::snprintf(how, sizeof how, "signal %d, %s", signal_number, strsignal(signal_number));
        else
            std::snprintf(how, sizeof how, "exit status %d", exit_status);
        if (ncdf_verbose())
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPEN_CRASHED, VYR_MSG_IO_ERROR, path, how);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    }
    int r = m.call(path, mode);
    int code = ncerr;
    // The message of the default row gives the library's code alone ("not
    // netCDF" is -51 and nothing more); the library's own words go first. A
    // system error has its own note (ncdf_note_system_error).
    if (r == -1 && m.tells_reason && ncdf_verbose() && code < 0 && code != NC_SYSERR &&
        ncdf_find_cause(m.causes, code)->code == 0)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_LIBRARY_REASON, VYR_MSG_INFO, nc_strerror(code));
    ncdf_dataset *d = r != -1 ? remember(r, path, m.writes(mode)) : nullptr;
    if (d && m.check) {
        // A file the library takes but cannot serve safely is refused as if
        // the library had refused it, with the code of what is wrong. What
        // the check finds of the attributes serves a file open for reading
        // alone (att_facts.h).
        if (int why = m.check(r, path, m.writes(mode) ? nullptr : &d->atts); why != NC_NOERR) {
            ncdf_table_remove(d);
            nc_close(r);
            code = why;
            r = -1;
        }
    }
    if (r == -1 && ncdf_verbose()) ncdf_report_cause(m.causes, code, VYR_MSG_IO_ERROR, {.name = path});
    if (kwfree) VYR_KWFree();
    return ncdf_ok(r, 1);
}

// NCDF_INQUIRE's result, as the host lays out its four LONG fields.
struct inquire_record {
    int32_t ndims;
    int32_t nvars;
    int32_t ngatts;
    int32_t recdim;
};
static_assert(offsetof(inquire_record, recdim) == 12);

// clang-format off
const VYR_STRUCT_TAG_DEF inquire_tags[] = {
    {"NDIMS",  nullptr, VYR_TYP_LONG, 0},
    {"NVARS",  nullptr, VYR_TYP_LONG, 0},
    {"NGATTS", nullptr, VYR_TYP_LONG, 0},
    {"RECDIM", nullptr, VYR_TYP_LONG, 0},
    {nullptr,  nullptr, 0,            0},
};
// clang-format on

} // namespace

VYR_VPTR VYR_ncdf_create(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    return make_dataset(creator, argc, argv, argk);
}

VYR_VPTR VYR_ncdf_open(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    if (argc >= 1 && ncdf_agg_is_list(argv[0])) return ncdf_agg_open(argc, argv, argk); // many files as one
    return make_dataset(opener, argc, argv, argk);
}

void VYR_ncdf_close(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[1];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, close_keywords, args, 1, &kwfree);
    VYR_VPTR bytes = close_bytes;
    int cdfid = 0;
    ncdf_dataset *d = get_dataset(args[0], &cdfid);
    if (bytes && !ncdf_memory_size(cdfid))
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_CLOSE_NOTMEMORY, VYR_MSG_ERROR, cdfid);
    ncerr = 0;
    if (ncdf_memory_close(d, bytes)) {
        if (kwfree) VYR_KWFree();
        return;
    }
    if (ncclose(d->root) != 0) {
        // The library has freed part of its record but keeps the id listed:
        // any later call with it would crash inside the library.
        d->dead = true;
        ncdf_note_system_error(ncerr);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    }
    ncdf_table_remove(d);
    if (kwfree) VYR_KWFree();
}

VYR_VPTR VYR_ncdf_inquire(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    VYR_StructDefPtr def = VYR_MakeStruct(nullptr, inquire_tags);
    VYR_VPTR result = nullptr;
    auto *rec = reinterpret_cast<inquire_record *>(VYR_MakeTempStructVector(def, 1, &result, 0));
    ncerr = 0;
    if (ncinquire(cdfid, &rec->ndims, &rec->nvars, &rec->ngatts, &rec->recdim) == -1) {
        ncdf_note_system_error(ncerr);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILEDID, VYR_MSG_IO_ERROR);
    }
    return result;
}

VYR_VPTR VYR_ncdf_format(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    int cdfid = get_cdfid(argv[0]);
    int code = 0;
    if (nc_inq_format(cdfid, &code) != NC_NOERR)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILEDID, VYR_MSG_IO_ERROR);
    for (const ncdf_format &f : formats)
        if (f.code == code) return VYR_StrToSTRING(f.name);
    return VYR_StrToSTRING("UNKNOWN"); // a format this table does not know yet
}
