// The C baselines of bench/library_bench.sh: the places where the netCDF
// library itself is slow, done with the library directly. Each mode prints
// its time in seconds.
//
//     library_c make3d FILE NZ NY NX      float v(z, y, x), values 0, 1, 2, ... (mod 1000003)
//     library_c vars FILE S REPS          nc_get_vars_float of all of v by stride S in every
//                                         dimension, REPS times, into one warm buffer
//     library_c getnew FILE REPS          nc_get_var_float of all of v, each time into a new buffer
//     library_c put1 FILE N NVARS         N values appended one record at a time with
//                                         nc_put_var1_float, NVARS record variables in turn
//     library_c convput FILE N            N doubles written into a new float variable
//                                         (nc_put_vara_double; the library converts)
//     library_c makewide FILE NVARS       a file of NVARS variables with two attributes each
//     library_c describe FILE             open it, inquire every variable and attribute, close
#include <netcdf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile double sink; // keeps results from being optimised away

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void check(int status, const char *what) {
    if (status == NC_NOERR) return;
    std::fprintf(stderr, "library_c: %s: %s\n", what, nc_strerror(status));
    std::exit(1);
}

int make3d(const char *path, size_t nz, size_t ny, size_t nx) {
    int id, dims[3], varid;
    check(nc_create(path, NC_CLOBBER, &id), "nc_create");
    check(nc_set_fill(id, NC_NOFILL, nullptr), "nc_set_fill");
    check(nc_def_dim(id, "z", nz, &dims[0]), "nc_def_dim");
    check(nc_def_dim(id, "y", ny, &dims[1]), "nc_def_dim");
    check(nc_def_dim(id, "x", nx, &dims[2]), "nc_def_dim");
    check(nc_def_var(id, "v", NC_FLOAT, 3, dims, &varid), "nc_def_var");
    check(nc_enddef(id), "nc_enddef");
    std::vector<float> plane(ny * nx);
    for (size_t z = 0; z < nz; z++) {
        for (size_t i = 0; i < ny * nx; i++) plane[i] = static_cast<float>((z * ny * nx + i) % 1000003);
        size_t start[3] = {z, 0, 0}, count[3] = {1, ny, nx};
        check(nc_put_vara_float(id, varid, start, count, plane.data()), "nc_put_vara_float");
    }
    check(nc_close(id), "nc_close");
    return 0;
}

// The variable v of the file, its rank and its dimensions' lengths.
int open_v(const char *path, int *varid, int *rank, size_t *len) {
    int id, dimids[NC_MAX_VAR_DIMS];
    check(nc_open(path, NC_NOWRITE, &id), "nc_open");
    check(nc_inq_varid(id, "v", varid), "nc_inq_varid");
    check(nc_inq_varndims(id, *varid, rank), "nc_inq_varndims");
    check(nc_inq_vardimid(id, *varid, dimids), "nc_inq_vardimid");
    for (int i = 0; i < *rank; i++) check(nc_inq_dimlen(id, dimids[i], &len[i]), "nc_inq_dimlen");
    return id;
}

int vars(const char *path, long s, int reps) {
    int varid, rank;
    size_t len[NC_MAX_VAR_DIMS], start[NC_MAX_VAR_DIMS], count[NC_MAX_VAR_DIMS];
    ptrdiff_t stride[NC_MAX_VAR_DIMS];
    int id = open_v(path, &varid, &rank, len);
    size_t n = 1;
    for (int i = 0; i < rank; i++) {
        start[i] = 0;
        stride[i] = s;
        count[i] = (len[i] + s - 1) / s;
        n *= count[i];
    }
    std::vector<float> data(n);
    check(nc_get_vars_float(id, varid, start, count, stride, data.data()), "nc_get_vars_float");
    double t0 = now();
    for (int r = 0; r < reps; r++)
        check(nc_get_vars_float(id, varid, start, count, stride, data.data()), "nc_get_vars_float");
    std::printf("%.6f\n", (now() - t0) / reps);
    sink = data[n - 1];
    check(nc_close(id), "nc_close");
    return 0;
}

int getnew(const char *path, int reps) {
    int varid, rank;
    size_t len[NC_MAX_VAR_DIMS];
    int id = open_v(path, &varid, &rank, len);
    size_t n = 1;
    for (int i = 0; i < rank; i++) n *= len[i];
    // A first read warms the page cache, as in the vyr run.
    auto *warm = static_cast<float *>(std::malloc(n * sizeof(float)));
    check(nc_get_var_float(id, varid, warm), "nc_get_var_float");
    std::free(warm);
    double t0 = now();
    for (int r = 0; r < reps; r++) {
        auto *data = static_cast<float *>(std::malloc(n * sizeof(float)));
        check(nc_get_var_float(id, varid, data), "nc_get_var_float");
        sink = data[n - 1];
        std::free(data);
    }
    std::printf("%.6f\n", (now() - t0) / reps);
    check(nc_close(id), "nc_close");
    return 0;
}

int put1(const char *path, long n, int nvars) {
    double t0 = now();
    int id, dim;
    std::vector<int> varids(static_cast<size_t>(nvars));
    check(nc_create(path, NC_CLOBBER, &id), "nc_create");
    check(nc_set_fill(id, NC_NOFILL, nullptr), "nc_set_fill");
    check(nc_def_dim(id, "t", NC_UNLIMITED, &dim), "nc_def_dim");
    for (int k = 0; k < nvars; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "v%d", k);
        check(nc_def_var(id, name, NC_FLOAT, 1, &dim, &varids[k]), "nc_def_var");
    }
    check(nc_enddef(id), "nc_enddef");
    long recs = n / nvars;
    for (long r = 0; r < recs; r++) {
        size_t index = static_cast<size_t>(r);
        float x = static_cast<float>(r);
        for (int k = 0; k < nvars; k++) check(nc_put_var1_float(id, varids[k], &index, &x), "nc_put_var1_float");
    }
    check(nc_close(id), "nc_close");
    std::printf("%.6f\n", now() - t0);
    return 0;
}

int convput(const char *path, size_t n) {
    std::vector<double> data(n);
    for (size_t i = 0; i < n; i++) data[i] = static_cast<double>(i);
    double t0 = now();
    int id, dim, varid;
    check(nc_create(path, NC_CLOBBER, &id), "nc_create");
    check(nc_set_fill(id, NC_NOFILL, nullptr), "nc_set_fill");
    check(nc_def_dim(id, "n", n, &dim), "nc_def_dim");
    check(nc_def_var(id, "v", NC_FLOAT, 1, &dim, &varid), "nc_def_var");
    check(nc_enddef(id), "nc_enddef");
    size_t start = 0;
    check(nc_put_vara_double(id, varid, &start, &n, data.data()), "nc_put_vara_double");
    check(nc_close(id), "nc_close");
    std::printf("%.6f\n", now() - t0);
    return 0;
}

int makewide(const char *path, int nvars) {
    int id, dims[2], varid;
    check(nc_create(path, NC_CLOBBER, &id), "nc_create");
    check(nc_set_fill(id, NC_NOFILL, nullptr), "nc_set_fill");
    check(nc_def_dim(id, "t", NC_UNLIMITED, &dims[0]), "nc_def_dim");
    check(nc_def_dim(id, "x", 10, &dims[1]), "nc_def_dim");
    for (int k = 0; k < nvars; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "var%d", k);
        check(nc_def_var(id, name, k % 2 ? NC_FLOAT : NC_SHORT, 2, dims, &varid), "nc_def_var");
        check(nc_put_att_text(id, varid, "units", 1, "K"), "nc_put_att_text");
        float scale = 0.5f;
        check(nc_put_att_float(id, varid, "scale_factor", NC_FLOAT, 1, &scale), "nc_put_att_float");
    }
    check(nc_close(id), "nc_close");
    return 0;
}

// What a program describing the file asks: each variable's name, type,
// rank, dimension ids and attribute count, and each attribute's name, type
// and length.
int describe(const char *path) {
    double t0 = now();
    int id, ndims, nvars, ngatts, unlim;
    check(nc_open(path, NC_NOWRITE, &id), "nc_open");
    check(nc_inq(id, &ndims, &nvars, &ngatts, &unlim), "nc_inq");
    long total = 0;
    for (int v = 0; v < nvars; v++) {
        char name[NC_MAX_NAME + 1];
        nc_type type;
        int rank, natts, dimids[NC_MAX_VAR_DIMS];
        check(nc_inq_var(id, v, name, &type, &rank, dimids, &natts), "nc_inq_var");
        for (int a = 0; a < natts; a++) {
            char aname[NC_MAX_NAME + 1];
            nc_type atype;
            size_t alen;
            check(nc_inq_attname(id, v, a, aname), "nc_inq_attname");
            check(nc_inq_att(id, v, aname, &atype, &alen), "nc_inq_att");
            total += static_cast<long>(alen);
        }
        total += rank;
    }
    check(nc_close(id), "nc_close");
    std::printf("%.6f\n", now() - t0);
    sink = static_cast<double>(total);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: library_c MODE FILE [N ...] (see the head of library_c.cpp)\n");
        return 2;
    }
    const char *mode = argv[1], *path = argv[2];
    auto arg = [&](int i) { return i < argc ? std::atol(argv[i]) : 0L; };
    if (!std::strcmp(mode, "make3d")) return make3d(path, arg(3), arg(4), arg(5));
    if (!std::strcmp(mode, "vars")) return vars(path, arg(3), static_cast<int>(arg(4)));
    if (!std::strcmp(mode, "getnew")) return getnew(path, static_cast<int>(arg(3)));
    if (!std::strcmp(mode, "put1")) return put1(path, arg(3), static_cast<int>(arg(4)));
    if (!std::strcmp(mode, "convput")) return convput(path, static_cast<size_t>(arg(3)));
    if (!std::strcmp(mode, "makewide")) return makewide(path, static_cast<int>(arg(3)));
    if (!std::strcmp(mode, "describe")) return describe(path);
    std::fprintf(stderr, "library_c: unknown mode %s\n", mode);
    return 2;
}
