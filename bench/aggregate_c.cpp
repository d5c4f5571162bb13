// The C side of aggregate_bench.sh: what joining files costs at least.
//
//     aggregate_c open FILE...      opens, inquires and closes each file
//     aggregate_c point FILE...     opens each file, reads v at [0, 9, 17], closes it
//     aggregate_c step FILE         reads v's first time step (one record) of one file
//
// Prints the seconds taken.
#include <netcdf.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    const char *mode = argv[1];
    const auto t0 = std::chrono::steady_clock::now();
    double sum = 0;
    for (int i = 2; i < argc; i++) {
        int ncid, nd, nv, na, unlim, varid;
        if (nc_open(argv[i], NC_NOWRITE, &ncid) != NC_NOERR) return 1;
        if (std::strcmp(mode, "open") == 0) {
            nc_inq(ncid, &nd, &nv, &na, &unlim);
        } else if (std::strcmp(mode, "point") == 0) {
            float x = 0;
            const size_t at[3] = {0, 9, 17};
            nc_inq_varid(ncid, "v0", &varid);
            nc_get_var1_float(ncid, varid, at, &x);
            sum += x;
        } else {
            int dims[3];
            size_t lat = 0, lon = 0;
            nc_inq_varid(ncid, "v0", &varid);
            nc_inq_vardimid(ncid, varid, dims);
            nc_inq_dimlen(ncid, dims[1], &lat);
            nc_inq_dimlen(ncid, dims[2], &lon);
            std::vector<float> step(lat * lon);
            const size_t start[3] = {0, 0, 0}, count[3] = {1, lat, lon};
            nc_get_vara_float(ncid, varid, start, count, step.data());
            sum += step[0];
        }
        nc_close(ncid);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.6f\n", s + sum * 0);
    return 0;
}
