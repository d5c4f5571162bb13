// Strided reads (ncdf/strided.cpp) against the library's own strided call:
// for a table of shapes, strides, offsets and types, in every format, with
// record variables, edges and several scratch bounds (so that blocks are
// split into pieces), the elements must be those ncvargetg returns, byte
// for byte; and a selection the library refuses must fail with its code.
// Each read is made as the cost estimate chooses and again with our own
// plans only, so that small cases, where the library's call is cheaper,
// still test them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "strided.h"

int ncdf_get_strided_within(int cdfid, int varid, nc_type type, int rank, const long *start,
                            const long *count, const long *stride, void *data, size_t limit,
                            bool ours_only);

namespace {

struct Shape {
    const char *what;
    std::vector<size_t> dims; // netCDF order; a 0 first is the record dimension
    size_t records;           // records written when dims[0] is 0
};

// clang-format off
const Shape shapes[] = {
    {"vector",          {37},            0},
    {"matrix",          {13, 17},        0},
    {"cube",            {6, 9, 11},      0},
    {"records",         {0, 5, 7},       9},
    {"record vector",   {0},             23},
    {"four dimensions", {3, 4, 5, 6},    0},
    {"long rows",       {3, 400},        0},
};
// clang-format on

struct Selection {
    std::vector<long> start, stride; // innermost last; the counts reach as far as they can
};

// clang-format off
const Selection selections[] = {
    {{0, 0, 0, 0}, {1, 1, 1, 1}},
    {{0, 0, 0, 0}, {2, 2, 2, 2}},
    {{1, 2, 3, 1}, {2, 3, 2, 2}},
    {{0, 0, 0, 0}, {1, 1, 1, 3}},
    {{0, 0, 0, 0}, {3, 1, 1, 1}},
    {{2, 1, 0, 3}, {5, 4, 7, 1}},
    {{0, 0, 0, 0}, {10, 10, 10, 10}},
    {{0, 0, 0, 0}, {1000, 1000, 1000, 1000}},
    {{0, 0, 1, 0}, {1, 2, 1, 99}},
};
// clang-format on

struct Format {
    const char *what;
    int mode;
    std::vector<nc_type> types;
};

// clang-format off
const Format formats[] = {
    {"classic",   NC_CLOBBER,                  {NC_BYTE, NC_CHAR, NC_SHORT, NC_INT, NC_FLOAT, NC_DOUBLE}},
    {"64-bit offset", NC_CLOBBER | NC_64BIT_OFFSET, {NC_SHORT, NC_DOUBLE}},
    {"CDF-5",     NC_CLOBBER | NC_64BIT_DATA,  {NC_UBYTE, NC_USHORT, NC_UINT, NC_INT64, NC_UINT64, NC_FLOAT}},
    {"netCDF-4",  NC_CLOBBER | NC_NETCDF4,     {NC_SHORT, NC_FLOAT, NC_UINT64}},
};
// clang-format on

const size_t limits[] = {ncdf_strided_scratch_limit, 64, 8, 1};

class StridedRead : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/strided_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ncopts = 0;
    }
    void TearDown() override {
        std::string rm = "rm -rf " + dir;
        (void)std::system(rm.c_str());
    }
};

size_t width(int id, nc_type type) {
    size_t size = 0;
    EXPECT_EQ(nc_inq_type(id, type, nullptr, &size), NC_NOERR);
    return size;
}

// A file of the format with one variable per shape and type, element i
// holding the bytes of i * 2654435761 (so that every byte differs).
int make_file(const std::string &path, const Format &f) {
    int id;
    EXPECT_EQ(nc_create(path.c_str(), f.mode, &id), NC_NOERR);
    int rec = -1;
    EXPECT_EQ(nc_def_dim(id, "rec", NC_UNLIMITED, &rec), NC_NOERR);
    int s = 0;
    for (const Shape &shape : shapes) {
        std::vector<int> dimids;
        for (size_t k = 0; k < shape.dims.size(); k++) {
            if (shape.dims[k] == 0) {
                dimids.push_back(rec);
                continue;
            }
            char name[32];
            std::snprintf(name, sizeof name, "d%d_%zu", s, k);
            int d;
            EXPECT_EQ(nc_def_dim(id, name, shape.dims[k], &d), NC_NOERR);
            dimids.push_back(d);
        }
        for (nc_type t : f.types) {
            char name[32];
            std::snprintf(name, sizeof name, "v%d_%d", s, t);
            int v;
            EXPECT_EQ(nc_def_var(id, name, t, static_cast<int>(dimids.size()), dimids.data(), &v),
                      NC_NOERR);
        }
        s++;
    }
    EXPECT_EQ(nc_enddef(id), NC_NOERR);
    int nvars = 0;
    EXPECT_EQ(nc_inq_nvars(id, &nvars), NC_NOERR);
    for (int v = 0; v < nvars; v++) {
        nc_type t;
        int rank, dimids[NC_MAX_VAR_DIMS];
        EXPECT_EQ(nc_inq_var(id, v, nullptr, &t, &rank, dimids, nullptr), NC_NOERR);
        const Shape &shape = shapes[v / f.types.size()];
        std::vector<size_t> start(rank, 0), count(shape.dims);
        if (count[0] == 0) count[0] = shape.records;
        size_t n = 1;
        for (size_t c : count) n *= c;
        size_t w = width(id, t);
        std::vector<unsigned char> bytes(n * w);
        for (size_t i = 0; i < n; i++) {
            uint64_t x = i * 2654435761u;
            std::memcpy(&bytes[i * w], &x, w);
        }
        EXPECT_EQ(nc_put_vara(id, v, start.data(), count.data(), bytes.data()), NC_NOERR);
    }
    return id;
}

TEST_F(StridedRead, SameElementsAsTheLibrary) {
    for (const Format &f : formats) {
        std::string path = dir + "/" + f.what + ".nc";
        int id = make_file(path, f);
        int nvars = 0;
        ASSERT_EQ(nc_inq_nvars(id, &nvars), NC_NOERR);
        for (int v = 0; v < nvars; v++) {
            nc_type t;
            int rank, dimids[NC_MAX_VAR_DIMS];
            ASSERT_EQ(nc_inq_var(id, v, nullptr, &t, &rank, dimids, nullptr), NC_NOERR);
            for (const Selection &sel : selections) {
                // Each selection is used by its last `rank` entries.
                long start[NC_MAX_VAR_DIMS], count[NC_MAX_VAR_DIMS], stride[NC_MAX_VAR_DIMS];
                size_t n = 1;
                for (int i = 0; i < rank; i++) {
                    size_t len;
                    ASSERT_EQ(nc_inq_dimlen(id, dimids[i], &len), NC_NOERR);
                    start[i] = sel.start[4 - rank + i] % static_cast<long>(len);
                    stride[i] = sel.stride[4 - rank + i];
                    count[i] = (static_cast<long>(len) - start[i] + stride[i] - 1) / stride[i];
                    n *= static_cast<size_t>(count[i]);
                }
                size_t w = width(id, t);
                std::vector<unsigned char> want(n * w, 0xAB);
                ASSERT_EQ(ncvargetg(id, v, start, count, stride, nullptr, want.data()), 0);
                for (size_t limit : limits)
                    for (bool ours_only : {false, true}) {
                        char trace[200];
                        std::snprintf(trace, sizeof trace,
                                      "%s, %s, type %d, start %ld, stride %ld..%ld, limit %zu%s", f.what,
                                      shapes[v / f.types.size()].what, t, start[rank - 1], stride[0],
                                      stride[rank - 1], limit, ours_only ? ", our plans only" : "");
                        SCOPED_TRACE(trace);
                        std::vector<unsigned char> got(n * w, 0xCD);
                        ASSERT_EQ(ncdf_get_strided_within(id, v, t, rank, start, count, stride, got.data(),
                                                          limit, ours_only),
                                  0);
                        EXPECT_EQ(got, want);
                    }
            }
        }
        ASSERT_EQ(nc_close(id), NC_NOERR);
    }
}

// Selections the library refuses: the same status and the same code in ncerr.
TEST_F(StridedRead, SameFailuresAsTheLibrary) {
    int id = make_file(dir + "/f.nc", formats[0]);
    const int v = 2 * static_cast<int>(formats[0].types.size()) + 4; // the float cube, 6 x 9 x 11
    struct Case {
        const char *what;
        long start[3], count[3], stride[3];
    };
    // clang-format off
    const Case cases[] = {
        {"past the end",          {0, 0, 0},  {3, 5, 6},  {2, 2, 2}},
        {"start past the end",    {0, 9, 0},  {3, 1, 6},  {2, 2, 2}},
        {"a negative start",      {0, -1, 0}, {3, 1, 6},  {2, 2, 2}},
        {"a zero stride",         {0, 0, 0},  {3, 1, 6},  {2, 0, 2}},
        {"a negative stride",     {0, 0, 0},  {3, 1, 6},  {2, 2, -1}},
        {"a negative count",      {0, 0, 0},  {3, -1, 6}, {2, 2, 2}},
        {"a count of 0",          {0, 0, 0},  {3, 0, 6},  {2, 2, 2}},
        {"a stride past the int range, count 1", {0, 0, 0}, {3, 1, 6}, {2, 4294967296L, 2}},
        {"just inside",           {5, 8, 10}, {1, 1, 1},  {2, 2, 2}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float want[200], got[200];
        ncerr = 0;
        int want_status = ncvargetg(id, v, c.start, c.count, c.stride, nullptr, want);
        int want_code = ncerr;
        for (bool ours_only : {false, true}) {
            ncerr = 0;
            int got_status = ncdf_get_strided_within(id, v, NC_FLOAT, 3, c.start, c.count, c.stride, got,
                                                     ncdf_strided_scratch_limit, ours_only);
            EXPECT_EQ(got_status, want_status);
            EXPECT_EQ(ncerr, want_code);
        }
    }
    // A dataset in define mode, and a variable that does not exist.
    ASSERT_EQ(nc_redef(id), NC_NOERR);
    long start[3] = {0, 0, 0}, count[3] = {3, 5, 6}, stride[3] = {2, 2, 2};
    float buf[200];
    for (int varid : {v, 999}) {
        ncerr = 0;
        int want_status = ncvargetg(id, varid, start, count, stride, nullptr, buf);
        int want_code = ncerr;
        for (bool ours_only : {false, true}) {
            ncerr = 0;
            EXPECT_EQ(ncdf_get_strided_within(id, varid, NC_FLOAT, 3, start, count, stride, buf,
                                              ncdf_strided_scratch_limit, ours_only),
                      want_status);
            EXPECT_EQ(ncerr, want_code);
        }
    }
    ASSERT_EQ(nc_close(id), NC_NOERR);
}

} // namespace
