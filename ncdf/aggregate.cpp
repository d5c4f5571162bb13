// Many files as one dataset (aggregate.h): NCDF_OPEN of a list of files,
// NCDF_AGGINQ, and the reads that split a selection across the files.
//
//     id = NCDF_OPEN(FILES('tas_*.nc'))             ; joined along the unlimited dimension
//     id = NCDF_OPEN(['a.nc', 'b.nc'], AGGDIM='time')
//     PRINT, NCDF_AGGINQ(id)                         ; {FILES, DIM, LENGTHS}
//
// The first file is the dataset: it is opened read-only under the id that
// NCDF_OPEN returns, so every inquiry and every refusal of a write is its
// own. Each other file is opened once at open, to check it (the joined
// dimension, and each joined variable with the same type, rank and lengths
// of its other dimensions), and then kept open while fewer than the limit
// are (64, or VYR_NCDF_MAX_OPEN); a read that reaches a closed file opens it
// again, closing the least recently used. Everything here is plain data
// from malloc: nothing with a destructor lives across a host call.
#include "aggregate.h"

#include <netcdf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data_calls.h"
#include "dataset_table.h"
#include "errors.h"
#include "header_check.h"
#include "ids.h"
#include "messages.h"
#include "options.h"
#include "routines.h"
#include "types.h"
#include "time_units.h"
#include "values.h"

namespace {

// The joined files of the dataset that cdfid (its root or a group) names;
// null for a dataset of one file.
ncdf_joined *find(int cdfid) {
    ncdf_dataset *d = ncdf_table_find(cdfid);
    return d ? d->joined : nullptr;
}

int max_open() {
    const char *e = std::getenv("VYR_NCDF_MAX_OPEN");
    const long n = e ? std::strtol(e, nullptr, 10) : 64;
    return n >= 2 ? static_cast<int>(n > 100000 ? 100000 : n) : 64;
}

// A joined variable of the first file, as the others must have it.
struct joined_var {
    char path[512]; // its group's, "/" for the root group
    int group;      // its group in the first file
    char name[NC_MAX_NAME + 1];
    nc_type type;
    int rank;
    int k; // the joined dimension's position
    size_t lengths[VYR_MAX_ARRAY_DIM]; // of the first dimensions (no more are read)
};

// What went wrong at open, for the message issued once everything is freed.
struct open_fault {
    int code = 0;           // the message; 0 for none
    int status = NC_NOERR;  // the library's code, for VYR_M_NCDF_OPEN_DEFAULT
    const char *path = "";
    char what[1024] = "";
    char detail[2 * NC_MAX_NAME + 64] = "";
};

// Adds the joined variables of group gid and of the groups inside it to
// *vars (*n of them, room for *room; malloc'd); false when out of memory.
bool collect_joined(int gid, int dimid, joined_var **vars, int *n, int *room) {
    char path[512] = "/";
    size_t len = 0;
    if (nc_inq_grpname_full(gid, &len, nullptr) == NC_NOERR && len < sizeof path)
        nc_inq_grpname_full(gid, nullptr, path);
    int nvars = 0;
    nc_inq_nvars(gid, &nvars);
    for (int v = 0; v < nvars; v++) {
        if (*n == *room) {
            const int more = *room ? 2 * *room : 16;
            auto *grown = static_cast<joined_var *>(std::realloc(*vars, sizeof(joined_var) * static_cast<size_t>(more)));
            if (!grown) return false;
            *vars = grown;
            *room = more;
        }
        joined_var &j = (*vars)[*n];
        j = joined_var{};
        int dimids[NC_MAX_VAR_DIMS];
        if (nc_inq_var(gid, v, j.name, &j.type, &j.rank, dimids, nullptr) != NC_NOERR) continue;
        std::memcpy(j.path, path, sizeof path);
        j.group = gid;
        j.k = -1;
        for (int d = 0; d < j.rank; d++) {
            if (dimids[d] == dimid) j.k = d;
            if (d < VYR_MAX_ARRAY_DIM) nc_inq_dimlen(gid, dimids[d], &j.lengths[d]);
        }
        if (j.k >= 0) (*n)++;
    }
    int ngroups = 0;
    if (nc_inq_grps(gid, &ngroups, nullptr) != NC_NOERR || ngroups <= 0) return true;
    int *groups = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(ngroups)));
    if (!groups) return false;
    bool ok = nc_inq_grps(gid, nullptr, groups) == NC_NOERR;
    for (int g = 0; ok && g < ngroups; g++) ok = collect_joined(groups[g], dimid, vars, n, room);
    std::free(groups);
    return ok;
}

// The joined variables of the first file, every group's, into a malloc'd
// array (*n of them); null when there are none or no memory.
joined_var *joined_of(int root, int dimid, int *n) {
    joined_var *vars = nullptr;
    int room = 0;
    *n = 0;
    collect_joined(root, dimid, &vars, n, &room);
    return vars;
}

// Whether an attribute is the same (or absent in both) on two variables.
bool same_attribute(int ncid_a, int varid_a, int ncid_b, int varid_b, const char *name) {
    nc_type ta = NC_NAT, tb = NC_NAT;
    size_t la = 0, lb = 0;
    const bool has_a = nc_inq_att(ncid_a, varid_a, name, &ta, &la) == NC_NOERR;
    const bool has_b = nc_inq_att(ncid_b, varid_b, name, &tb, &lb) == NC_NOERR;
    if (!has_a || !has_b) return has_a == has_b;
    if (ta != tb || la != lb || ta > NC_DOUBLE) return false; // strings and the newer types: compared at the read
    int size = 0;
    if (nc_inq_type(ncid_a, ta, nullptr, nullptr) != NC_NOERR) return false;
    size = nctypelen(ta);
    char a[512], b[512];
    if (la * static_cast<size_t>(size) > sizeof a) return false;
    return nc_get_att(ncid_a, varid_a, name, a) == NC_NOERR && nc_get_att(ncid_b, varid_b, name, b) == NC_NOERR &&
           std::memcmp(a, b, la * static_cast<size_t>(size)) == 0;
}

// The attributes that make a joined variable's values mean other things
// from file to file; when all are the same, reads need not look at them.
const char *const meaning_attributes[] = {"units", "calendar", "scale_factor", "add_offset", "_FillValue"};

// Checks file f (open as ncid) against the first: the joined dimension and
// every joined variable. Sets *length; returns false with fault filled.
bool check_file(int ncid, const ncdf_joined &r, const joined_var *vars, int n_vars, const char *path,
                ncdf_joined_file *file, open_fault *fault) {
    long *length = &file->length;
    file->plain = true;
    int dimid = -1;
    size_t len = 0;
    if (nc_inq_dimid(ncid, r.dim, &dimid) != NC_NOERR || nc_inq_dimlen(ncid, dimid, &len) != NC_NOERR) {
        fault->code = VYR_M_NCDF_AGG_NODIM;
        fault->path = path;
        std::strcpy(fault->what, r.dim);
        return false;
    }
    *length = static_cast<long>(len);
    for (int i = 0; i < n_vars; i++) {
        const joined_var &j = vars[i];
        int gid = ncid, varid, rank = 0, dimids[NC_MAX_VAR_DIMS];
        nc_type type = NC_NAT;
        const bool in_root = std::strcmp(j.path, "/") == 0;
        fault->path = path;
        if (in_root) std::snprintf(fault->what, sizeof fault->what, "%s", j.name);
        else std::snprintf(fault->what, sizeof fault->what, "%s/%s", j.path, j.name);
        if ((!in_root && nc_inq_grp_full_ncid(ncid, j.path, &gid) != NC_NOERR) ||
            nc_inq_varid(gid, j.name, &varid) != NC_NOERR ||
            nc_inq_var(gid, varid, nullptr, &type, &rank, dimids, nullptr) != NC_NOERR) {
            fault->code = VYR_M_NCDF_AGG_NOVAR;
            return false;
        }
        fault->code = VYR_M_NCDF_AGG_VARDIFFERS;
        if (type != j.type) {
            std::snprintf(fault->detail, sizeof fault->detail, "its type is %s, not %s", dataname(type),
                          dataname(j.type));
            return false;
        }
        if (rank != j.rank) {
            std::snprintf(fault->detail, sizeof fault->detail, "it has %d dimensions, not %d", rank, j.rank);
            return false;
        }
        if (dimids[j.k] != dimid) {
            std::snprintf(fault->detail, sizeof fault->detail, "dimension %d is not %s", j.k, r.dim);
            return false;
        }
        int first_varid = -1;
        nc_inq_varid(j.group, j.name, &first_varid);
        for (const char *att : meaning_attributes)
            file->plain = file->plain && same_attribute(j.group, first_varid, gid, varid, att);
        for (int d = 0; d < rank && d < VYR_MAX_ARRAY_DIM; d++) {
            size_t l = 0;
            nc_inq_dimlen(gid, dimids[d], &l);
            if (d != j.k && l != j.lengths[d]) {
                char name[NC_MAX_NAME + 1] = "";
                nc_inq_dimname(gid, dimids[d], name);
                std::snprintf(fault->detail, sizeof fault->detail, "its dimension %s has %zu elements, not %zu", name,
                              l, j.lengths[d]);
                return false;
            }
        }
    }
    fault->code = 0;
    return true;
}

// The open file of f, opened again (closing the least recently used other
// than the first) when it is closed; the library's status otherwise.
int ensure_open(ncdf_joined &r, int f, int *ncid) {
    ncdf_joined_file &file = r.files[f];
    file.used = ++r.clock;
    if (file.ncid >= 0) {
        *ncid = file.ncid;
        return NC_NOERR;
    }
    if (r.n_open >= max_open()) {
        int lru = -1;
        for (int i = 1; i < r.n; i++)
            if (r.files[i].ncid >= 0 && (lru < 0 || r.files[i].used < r.files[lru].used)) lru = i;
        if (lru > 0) {
            nc_close(r.files[lru].ncid);
            r.files[lru].ncid = -1;
            r.n_open--;
        }
    }
    int st = nc_open(file.path, NC_NOWRITE, &file.ncid);
    if (st != NC_NOERR) {
        file.ncid = -1;
        return st;
    }
    r.n_open++;
    *ncid = file.ncid;
    return NC_NOERR;
}

int agg_write = 0, agg_nowrite = 0;
VYR_VPTR agg_dim_v = nullptr;

// clang-format off
const VYR_KW_PAR agg_open_keywords[] = {
    {"AGGDIM",  VYR_TYP_LONG, 1, VYR_KW_F_IN,   nullptr, &agg_dim_v},
    {"NOWRITE", VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &agg_nowrite},
    {"WRITE",   VYR_TYP_LONG, 1, VYR_KW_F_FLAG, nullptr, &agg_write},
    {nullptr,   0,            0, 0,             nullptr, nullptr},
};
// clang-format on

char *copy_text(const char *s) {
    const size_t n = std::strlen(s);
    char *c = static_cast<char *>(std::malloc(n + 1));
    if (c) std::memcpy(c, s, n + 1);
    return c;
}

} // namespace

bool ncdf_agg_is_list(VYR_VPTR v) { return v->type == VYR_TYP_STRING && (v->flags & VYR_V_ARR); }

VYR_VPTR ncdf_agg_open(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    ncerr = 0;
    ncdf_setup_once();
    VYR_VPTR args[1];
    int kwfree = 0;
    VYR_KWProcessByAddr(argc, argv, argk, agg_open_keywords, args, 1, &kwfree);
    const VYR_ARRAY *list = args[0]->value.arr;
    const auto *paths = reinterpret_cast<const VYR_STRING *>(list->data);
    const int n = static_cast<int>(list->n_elts);
    if (agg_write && !agg_nowrite) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_AGG_WRITE, VYR_MSG_ERROR);
    const char *dim_name = agg_dim_v ? VYR_NCDFStringArg(agg_dim_v) : nullptr;
    const auto text = [&](int i) { return paths[i].s ? paths[i].s : ""; };
    if (!ncdf_table_reserve()) VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);

    // From here to the end of the checks, only the library is called; a
    // fault is issued once everything is closed and freed.
    open_fault fault;
    auto *r = static_cast<ncdf_joined *>(std::calloc(1, sizeof(ncdf_joined)));
    auto *files = static_cast<ncdf_joined_file *>(std::calloc(static_cast<size_t>(n), sizeof(ncdf_joined_file)));
    if (!r || !files) {
        std::free(r);
        std::free(files);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPFAILED, VYR_MSG_IO_ERROR);
    }
    r->files = files;
    r->n = n;
    r->dimid = -1;
    for (int i = 0; i < n; i++) {
        files[i].ncid = -1;
        files[i].path = copy_text(text(i));
    }
    int root = -1;
    int st = nc_open(text(0), NC_NOWRITE, &root);
    if (st == NC_NOERR && (st = ncdf_check_opened(root, text(0), nullptr)) != NC_NOERR) {
        nc_close(root);
        root = -1;
    }
    if (st != NC_NOERR) {
        fault.code = VYR_M_NCDF_OPEN_DEFAULT;
        fault.status = st;
        fault.path = text(0);
    } else if (dim_name) {
        if (nc_inq_dimid(root, dim_name, &r->dimid) != NC_NOERR) {
            fault.code = VYR_M_NCDF_AGG_NODIM;
            fault.path = text(0);
            std::snprintf(fault.what, sizeof fault.what, "%s", dim_name);
        }
    } else if (nc_inq_unlimdim(root, &r->dimid) != NC_NOERR || r->dimid < 0) {
        fault.code = VYR_M_NCDF_AGG_NORECDIM;
        fault.path = text(0);
    }
    files[0].ncid = root;
    r->n_open = 1;
    if (!fault.code) {
        nc_inq_dimname(root, r->dimid, r->dim);
        int n_vars = 0;
        joined_var *vars = joined_of(root, r->dimid, &n_vars);
        size_t len0 = 0;
        nc_inq_dimlen(root, r->dimid, &len0);
        files[0].length = static_cast<long>(len0);
        const int limit = max_open();
        for (int i = 1; i < n && !fault.code; i++) {
            int ncid = -1;
            if ((st = nc_open(text(i), NC_NOWRITE, &ncid)) != NC_NOERR) {
                fault.code = VYR_M_NCDF_OPEN_DEFAULT;
                fault.status = st;
                fault.path = text(i);
                break;
            }
            if (!check_file(ncid, *r, vars, n_vars, text(i), &files[i], &fault)) {
                nc_close(ncid);
                break;
            }
            if (r->n_open < limit) {
                files[i].ncid = ncid;
                r->n_open++;
            } else {
                nc_close(ncid);
            }
        }
        std::free(vars);
    }
    if (fault.code) {
        // What the message names, copied out: the paths go with the record.
        char path[4096], what[sizeof fault.what], detail[sizeof fault.detail];
        std::snprintf(path, sizeof path, "%s", fault.path);
        std::snprintf(what, sizeof what, "%s", fault.what);
        std::snprintf(detail, sizeof detail, "%s", fault.detail);
        if (root >= 0) nc_close(root);
        ncdf_joined_free(r);
        if (fault.code == VYR_M_NCDF_OPEN_DEFAULT) ncdf_note_system_error(fault.status);
        if (fault.code == VYR_M_NCDF_OPEN_DEFAULT)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, fault.code, VYR_MSG_IO_ERROR, path, ncdf_v2_code(fault.status));
        if (fault.code == VYR_M_NCDF_AGG_VARDIFFERS)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, fault.code, VYR_MSG_IO_ERROR, what, path, detail);
        if (fault.code == VYR_M_NCDF_AGG_NORECDIM)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, fault.code, VYR_MSG_IO_ERROR, path);
        VYR_MessageFromBlock(vyr_netcdf_msg_block, fault.code, VYR_MSG_IO_ERROR, path, what);
    }
    long total = 0;
    for (int i = 0; i < n; i++) {
        files[i].first = total;
        total += files[i].length;
    }
    r->total = total;
    ncdf_dataset *d = ncdf_table_add(root, text(0), false);
    d->joined = r;
    if (kwfree) VYR_KWFree();
    return ncdf_ok(root, 1);
}

bool ncdf_agg_joins(int cdfid, int, const ncdf_var &var, int *k) {
    const ncdf_joined *r = find(cdfid);
    if (!r || r->n < 2) return false;
    for (int d = 0; d < var.rank; d++)
        if (var.dimids[d] == r->dimid) {
            *k = d;
            return true;
        }
    return false;
}

namespace {

// A short text attribute of a variable into buf (size bytes); false when
// absent, not text, or longer.
bool short_text(int ncid, int varid, const char *name, char *buf, size_t size) {
    nc_type type = NC_NAT;
    size_t len = 0;
    if (nc_inq_att(ncid, varid, name, &type, &len) != NC_NOERR || type != NC_CHAR || len >= size) return false;
    if (nc_get_att_text(ncid, varid, name, buf) != NC_NOERR) return false;
    buf[len] = '\0';
    return true;
}

// A numeric attribute's first value; false when absent.
bool first_number(int ncid, int varid, const char *name, double *v) {
    size_t len = 0;
    return nc_inq_attlen(ncid, varid, name, &len) == NC_NOERR && len == 1 &&
           nc_get_att_double(ncid, varid, name, v) == NC_NOERR;
}

// Ends the call when the file's packing of a variable read without /DECODE
// differs from the first file's: its raw numbers do not mean the same.
void refuse_other_packing(int root_group, int varid, int ncid, int fvarid, const char *name, const char *path) {
    static const char *const packing[] = {"scale_factor", "add_offset", "_FillValue"};
    for (const char *att : packing) {
        double a = 0, b = 0;
        const bool has_a = first_number(root_group, varid, att, &a), has_b = first_number(ncid, fvarid, att, &b);
        if (has_a != has_b || (has_a && a != b && !(a != a && b != b)))
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_AGG_PACKING, VYR_MSG_ERROR, name, path, att);
    }
}

// The time units of a variable in a file, when it has units "U since D":
// false when it has none that parse (or no units at all).
bool time_units_of(int ncid, int varid, char *units, size_t size, const ncdf_calendar **cal, ncdf_time_units *u) {
    char calendar[64];
    if (!short_text(ncid, varid, "units", units, size)) return false;
    *cal = short_text(ncid, varid, "calendar", calendar, sizeof calendar) ? calendar_named(calendar)
                                                                          : &calendar_default();
    const char *why = nullptr;
    return *cal && time_units_parse(units, **cal, u, &why) == TIME_OK;
}

// Converts the n values at data (of a host type) from the file's time
// units to the first file's, when they differ: exactly, or the call ends.
void convert_times(int root_group, int varid, int ncid, int fvarid, const char *name, const char *path, int host,
                   void *data, size_t n) {
    char first_text[512], units_text[512];
    const ncdf_calendar *first_cal = nullptr, *cal = nullptr;
    ncdf_time_units first, u;
    if (!time_units_of(root_group, varid, first_text, sizeof first_text, &first_cal, &first)) return;
    const bool parsed = time_units_of(ncid, fvarid, units_text, sizeof units_text, &cal, &u);
    if (parsed && std::strcmp(units_text, first_text) == 0 && cal->id == first_cal->id) return;
    if (!parsed)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_AGG_UNITS, VYR_MSG_ERROR, name, path,
                             "has no time units that convert to the first file's");
    if (cal->id != first_cal->id)
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_AGG_UNITS, VYR_MSG_ERROR, name, path,
                             "is in another calendar than in the first file");
    for (size_t i = 0; i < n; i++) {
        time_fault f = TIME_OK;
        if (host == VYR_TYP_DOUBLE || host == VYR_TYP_FLOAT) {
            double v = host == VYR_TYP_DOUBLE ? static_cast<double *>(data)[i] : static_cast<float *>(data)[i];
            if (v != v) continue; // masked
            f = time_convert(v, u, first, &v);
            if (host == VYR_TYP_DOUBLE) static_cast<double *>(data)[i] = v;
            else static_cast<float *>(data)[i] = static_cast<float>(v);
        } else {
            int64_t v = 0;
            switch (host) {
            case VYR_TYP_BYTE: v = static_cast<uint8_t *>(data)[i]; break;
            case VYR_TYP_INT: v = static_cast<int16_t *>(data)[i]; break;
            case VYR_TYP_LONG: v = static_cast<int32_t *>(data)[i]; break;
            default: v = static_cast<int64_t *>(data)[i]; break;
            }
            int64_t us = 0, since = 0;
            f = time_offset_of_integer(v, u.unit_us, &us);
            if (f == TIME_OK && !time_between(first.reference, time_after(u.reference, us), &since)) f = TIME_BEYOND;
            if (f == TIME_OK && since % first.unit_us != 0)
                VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_AGG_UNITS, VYR_MSG_ERROR, name, path,
                                     "holds integer times that are no whole number of the first file's units "
                                     "(/DECODE reads them as numbers with fractions)");
            v = since / first.unit_us;
            switch (host) {
            case VYR_TYP_BYTE: static_cast<uint8_t *>(data)[i] = static_cast<uint8_t>(v); break;
            case VYR_TYP_INT: static_cast<int16_t *>(data)[i] = static_cast<int16_t>(v); break;
            case VYR_TYP_LONG: static_cast<int32_t *>(data)[i] = static_cast<int32_t>(v); break;
            default: static_cast<int64_t *>(data)[i] = v; break;
            }
        }
        if (f != TIME_OK)
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_AGG_UNITS, VYR_MSG_ERROR, name, path,
                                 "holds a time beyond what the first file's units count");
    }
}

size_t width_of(int host) {
    switch (host) {
    case VYR_TYP_BYTE: return 1;
    case VYR_TYP_INT: return 2;
    case VYR_TYP_LONG:
    case VYR_TYP_FLOAT: return 4;
    case VYR_TYP_STRING: return sizeof(VYR_STRING);
    default: return 8;
    }
}

} // namespace

int ncdf_agg_read(int cdfid, int varid, const ncdf_var &var, const ncdf_selection &sel, int k, int host,
                  bool decoded, void *data, ncdf_agg_reader read, void *context) {
    ncdf_joined &r = *find(cdfid);
    const size_t width = width_of(host);
    char name[NC_MAX_NAME + 1] = "";
    nc_inq_varname(cdfid, varid, name);
    // The group's path, to find the same group in every file.
    char group[4096] = "/";
    size_t group_len = 0;
    const bool in_root = cdfid == ncdf_root_of(cdfid);
    if (!in_root && (nc_inq_grpname_full(cdfid, &group_len, nullptr) != NC_NOERR || group_len >= sizeof group ||
                     nc_inq_grpname_full(cdfid, nullptr, group) != NC_NOERR))
        return NC_EBADGRPID;
    // The result is outer runs (the dimensions before k) of c indices of k,
    // each of inner elements (the dimensions after k).
    long outer = 1, inner = 1;
    for (int d = 0; d < k; d++) outer *= sel.count[d];
    for (int d = k + 1; d < var.rank; d++) inner *= sel.count[d];
    const long s = sel.start[k], c = sel.count[k], step = sel.stride[k];
    if (s >= r.total) return NC_EINVALCOORDS;
    char *out = static_cast<char *>(data);
    // From the file that holds index s (the files' first indices ascend) to
    // the one that holds the last index reached.
    int from = 0, to = r.n;
    while (to - from > 1) {
        const int mid = from + (to - from) / 2;
        if (r.files[mid].first <= s) from = mid;
        else to = mid;
    }
    const long last = s + (c - 1) * step;
    for (int f = from; f < r.n && r.files[f].first <= last; f++) {
        const ncdf_joined_file &file = r.files[f];
        if (file.length == 0) continue;
        // The j of the selection whose index s + j * step lies in the file.
        long lo = file.first <= s ? 0 : (file.first - s + step - 1) / step;
        long hi = file.first + file.length <= s ? 0 : (file.first + file.length - s + step - 1) / step;
        if (hi > c) hi = c;
        if (lo >= hi) continue;
        int ncid = -1, gid = -1, fvarid = -1;
        int st = ensure_open(r, f, &ncid);
        if (st != NC_NOERR) { // gone or changed since the open: named, as NCDF_OPEN names it
            ncdf_note_system_error(st);
            VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_OPEN_DEFAULT, VYR_MSG_IO_ERROR, file.path,
                                 ncdf_v2_code(st));
        }
        if (st == NC_NOERR) {
            gid = ncid;
            if (!in_root) st = f == 0 ? (gid = cdfid, NC_NOERR) : nc_inq_grp_full_ncid(ncid, group, &gid);
        }
        if (st == NC_NOERR) st = nc_inq_varid(gid, name, &fvarid);
        if (st != NC_NOERR) return st;
        const bool checked = file.plain; // nothing differs (found at open)
        if (f > 0 && !decoded && !checked) refuse_other_packing(cdfid, varid, gid, fvarid, name, file.path);
        ncdf_selection piece = sel;
        piece.start[k] = s + lo * step - file.first;
        piece.count[k] = hi - lo;
        const size_t n_piece = static_cast<size_t>((hi - lo) * inner * outer);
        const size_t run = static_cast<size_t>((hi - lo) * inner) * width;
        // Read into a temporary of the host's when the runs interleave, so
        // that an abandoned read leaks nothing, then each run into its place.
        VYR_VPTR tmp = nullptr;
        char *into = outer == 1 ? out + static_cast<size_t>(lo * inner) * width
                                : VYR_MakeTempVector(VYR_TYP_BYTE, static_cast<VYR_MEMINT>(run * outer),
                                                     VYR_ARR_INI_ZERO, &tmp);
        st = read(gid, fvarid, var, piece, into, context);
        if (st == NC_NOERR && f > 0 && !checked && host != VYR_TYP_STRING)
            convert_times(cdfid, varid, gid, fvarid, name, file.path, host, into, n_piece);
        if (st == NC_NOERR && outer > 1) {
            for (long o = 0; o < outer; o++) {
                char *to = out + (static_cast<size_t>(o * c + lo) * inner) * width;
                if (host == VYR_TYP_STRING) // the texts of an array refilled in place go first
                    for (size_t e = 0; e < run / width; e++) VYR_StrStore(reinterpret_cast<VYR_STRING *>(to) + e, nullptr);
                std::memcpy(to, into + static_cast<size_t>(o) * run, run);
            }
        }
        VYR_Deltmp(tmp);
        if (st != NC_NOERR) return st;
    }
    return NC_NOERR;
}

VYR_VPTR VYR_ncdf_agginq(int, VYR_VPTR argv[], VYR_KW_ARGS *) {
    const int cdfid = get_cdfid(argv[0]);
    const ncdf_dataset *d = ncdf_table_find(cdfid);
    const ncdf_joined *r = d ? d->joined : nullptr;
    const int n = r ? r->n : 1;
    VYR_MEMINT dims[2] = {1, n};
    const VYR_STRUCT_TAG_DEF tags[] = {
        {"FILES", n > 1 ? dims : nullptr, VYR_TYP_STRING, 0},
        {"DIM", nullptr, VYR_TYP_STRING, 0},
        {"LENGTHS", n > 1 ? dims : nullptr, VYR_TYP_INT64, 0},
        {nullptr, nullptr, 0, 0},
    };
    VYR_VPTR result = nullptr;
    char *base = VYR_MakeTempStruct(VYR_MakeStruct(nullptr, tags), 1, nullptr, &result, 1);
    auto *files = reinterpret_cast<VYR_STRING *>(base);
    auto *dim = files + n;
    auto *lengths = reinterpret_cast<int64_t *>(dim + 1);
    if (r) {
        for (int i = 0; i < n; i++) {
            VYR_StrStore(&files[i], r->files[i].path ? r->files[i].path : "");
            lengths[i] = r->files[i].length;
        }
        VYR_StrStore(dim, r->dim);
    } else {
        VYR_StrStore(&files[0], d && d->path ? d->path : "");
        char name[NC_MAX_NAME + 1] = "";
        int unlim = -1;
        size_t len = 0;
        if (nc_inq_unlimdim(ncdf_root_of(cdfid), &unlim) == NC_NOERR && unlim >= 0) {
            nc_inq_dimname(ncdf_root_of(cdfid), unlim, name);
            nc_inq_dimlen(ncdf_root_of(cdfid), unlim, &len);
        }
        VYR_StrStore(dim, name);
        lengths[0] = static_cast<int64_t>(len);
    }
    return result;
}
