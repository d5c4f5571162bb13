// The C side of cache_bench.sh and parallel_bench.sh: the library called
// directly.
//
//     readers_c slices FILE N [CACHE]   a loop of N time slices of t, the cache set first when given
//     readers_c read FILE               one read of the whole float variable v
#include <netcdf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static void check(int status) {
    if (status != NC_NOERR) {
        std::fprintf(stderr, "%s\n", nc_strerror(status));
        std::exit(1);
    }
}

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    int id, v;
    check(nc_open(argv[2], NC_NOWRITE, &id));
    if (std::strcmp(argv[1], "slices") == 0 && argc >= 4) {
        check(nc_inq_varid(id, "t", &v));
        if (argc > 4) check(nc_set_var_chunk_cache(id, v, std::strtoull(argv[4], nullptr, 10), 10007, 0.75f));
        long n = std::atol(argv[3]);
        std::vector<float> slice(180 * 360);
        double t0 = now();
        for (long i = 0; i < n; i++) {
            size_t start[3] = {size_t(i), 0, 0}, count[3] = {1, 180, 360};
            check(nc_get_vara_float(id, v, start, count, slice.data()));
        }
        std::printf("slices %.6f\n", now() - t0);
    } else if (std::strcmp(argv[1], "read") == 0) {
        check(nc_inq_varid(id, "v", &v));
        int ndims, dims[NC_MAX_VAR_DIMS];
        check(nc_inq_varndims(id, v, &ndims));
        check(nc_inq_vardimid(id, v, dims));
        size_t n = 1;
        for (int i = 0; i < ndims; i++) {
            size_t len;
            check(nc_inq_dimlen(id, dims[i], &len));
            n *= len;
        }
        double t0 = now();
        float *data = static_cast<float *>(std::malloc(n * sizeof(float)));
        check(nc_get_var_float(id, v, data));
        double t = now() - t0;
        double sum = 0;
        for (size_t i = 0; i < n; i++) sum += data[i];
        std::printf("read %.6f\nsum %.17g\n", t, sum);
        std::free(data);
    } else {
        return 2;
    }
    check(nc_close(id));
    return 0;
}
