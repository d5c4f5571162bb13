// The C baselines of the data benchmarks (bench/data_bench.sh): the same work
// as the vyr programs beside this file, done with the netCDF C library
// directly, each printing its time in seconds.
//
//     data_c make FILE N          a file with float v(N), values 0, 1, 2, ...
//     data_c get FILE REPS        nc_get_vara_float of all of v, REPS times, into one warm buffer
//     data_c get1 FILE N          nc_get_var1_float of elements 0 .. N-1 of v
//     data_c put FILE N           nc_put_vara_float of N floats into a new file
//     data_c append FILE RECS     RECS records of 100 floats, one nc_put_vara_float each
#include <netcdf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile float sink; // keeps the element loop from being optimised away

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void check(int status, const char *what) {
    if (status == NC_NOERR) return;
    std::fprintf(stderr, "data_c: %s: %s\n", what, nc_strerror(status));
    std::exit(1);
}

// A classic file without fill (as the vyr programs ask with /NOFILL) holding
// float v(n), or float v(t, n) over a record dimension t.
int create(const char *path, size_t n, int *varid, bool record) {
    int id, dims[2];
    check(nc_create(path, NC_CLOBBER, &id), "nc_create");
    check(nc_set_fill(id, NC_NOFILL, nullptr), "nc_set_fill");
    if (record) {
        check(nc_def_dim(id, "t", NC_UNLIMITED, &dims[0]), "nc_def_dim");
        check(nc_def_dim(id, "x", n, &dims[1]), "nc_def_dim");
        check(nc_def_var(id, "v", NC_FLOAT, 2, dims, varid), "nc_def_var");
    } else {
        check(nc_def_dim(id, "n", n, &dims[0]), "nc_def_dim");
        check(nc_def_var(id, "v", NC_FLOAT, 1, dims, varid), "nc_def_var");
    }
    check(nc_enddef(id), "nc_enddef");
    return id;
}

int make(const char *path, size_t n) {
    int varid, id = create(path, n, &varid, false);
    std::vector<float> data(n);
    for (size_t i = 0; i < n; i++) data[i] = static_cast<float>(i % 1000003);
    size_t start = 0;
    check(nc_put_vara_float(id, varid, &start, &n, data.data()), "nc_put_vara_float");
    check(nc_close(id), "nc_close");
    return 0;
}

int open_v(const char *path, int *varid, size_t *n) {
    int id, dimid;
    check(nc_open(path, NC_NOWRITE, &id), "nc_open");
    check(nc_inq_varid(id, "v", varid), "nc_inq_varid");
    check(nc_inq_vardimid(id, *varid, &dimid), "nc_inq_vardimid");
    check(nc_inq_dimlen(id, dimid, n), "nc_inq_dimlen");
    return id;
}

int get(const char *path, int reps) {
    int varid;
    size_t n, start = 0;
    int id = open_v(path, &varid, &n);
    std::vector<float> data(n);
    // The first read warms the page cache and the buffer, as in the vyr run.
    check(nc_get_vara_float(id, varid, &start, &n, data.data()), "nc_get_vara_float");
    double t0 = now();
    for (int r = 0; r < reps; r++)
        check(nc_get_vara_float(id, varid, &start, &n, data.data()), "nc_get_vara_float");
    std::printf("%.6f\n", (now() - t0) / reps);
    check(nc_close(id), "nc_close");
    return 0;
}

int get1(const char *path, long count) {
    int varid;
    size_t n;
    int id = open_v(path, &varid, &n);
    float x, sum = 0;
    double t0 = now();
    for (long i = 0; i < count; i++) {
        size_t index = static_cast<size_t>(i);
        check(nc_get_var1_float(id, varid, &index, &x), "nc_get_var1_float");
        sum += x;
    }
    std::printf("%.6f\n", now() - t0);
    sink = sum;
    check(nc_close(id), "nc_close");
    return 0;
}

int put(const char *path, size_t n) {
    std::vector<float> data(n);
    for (size_t i = 0; i < n; i++) data[i] = static_cast<float>(i % 1000003);
    double t0 = now();
    int varid, id = create(path, n, &varid, false);
    size_t start = 0;
    check(nc_put_vara_float(id, varid, &start, &n, data.data()), "nc_put_vara_float");
    check(nc_close(id), "nc_close");
    std::printf("%.6f\n", now() - t0);
    return 0;
}

int append(const char *path, long recs) {
    float data[100];
    for (int i = 0; i < 100; i++) data[i] = static_cast<float>(i);
    double t0 = now();
    int varid, id = create(path, 100, &varid, true);
    for (long r = 0; r < recs; r++) {
        size_t start[2] = {static_cast<size_t>(r), 0}, count[2] = {1, 100};
        check(nc_put_vara_float(id, varid, start, count, data), "nc_put_vara_float");
    }
    check(nc_close(id), "nc_close");
    std::printf("%.6f\n", now() - t0);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: data_c make|get|get1|put|append FILE N\n");
        return 2;
    }
    const char *mode = argv[1], *path = argv[2];
    long n = std::atol(argv[3]);
    if (!std::strcmp(mode, "make")) return make(path, static_cast<size_t>(n));
    if (!std::strcmp(mode, "get")) return get(path, static_cast<int>(n));
    if (!std::strcmp(mode, "get1")) return get1(path, n);
    if (!std::strcmp(mode, "put")) return put(path, static_cast<size_t>(n));
    if (!std::strcmp(mode, "append")) return append(path, n);
    std::fprintf(stderr, "data_c: unknown mode %s\n", mode);
    return 2;
}
