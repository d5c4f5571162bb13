// Reads split among worker processes (ncdf/parallel_read.cpp) against the
// library's single read, element for element, over a table of shapes,
// types, chunkings and selections (offsets, strides, a single index in
// front); and the reads that must not use workers: a dataset open for
// writing, a file removed under the workers, an unfiltered or contiguous
// variable, a classic file, a read below the threshold.
#include <gtest/gtest.h>

#include <netcdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dataset_table.h"
#include "parallel_read.h"

namespace {

// One variable and one selection from it. All the vectors have one entry per dimension, and the
// fixed arrays of four in the fixture limit a case to four dimensions.
struct SplitCase {
    const char *what;
    nc_type type;
    std::vector<size_t> shape, chunks;
    std::vector<long> start, count, stride; // netCDF order
};

// clang-format off
const SplitCase cases[] = {
    {"whole 3-D float",            NC_FLOAT,  {40, 30, 20}, {4, 30, 20}, {0, 0, 0},  {40, 30, 20}, {1, 1, 1}},
    {"offset, rows off chunks",    NC_FLOAT,  {40, 30, 20}, {7, 10, 20}, {3, 2, 1},  {30, 20, 15}, {1, 1, 1}},
    {"strided along the split",    NC_DOUBLE, {50, 16},     {5, 16},     {1, 0},     {16, 16},     {3, 1}},
    {"stride past the chunk",      NC_INT,    {60, 8},      {4, 8},      {0, 1},     {10, 3},      {6, 3}},
    {"one index in front",         NC_SHORT,  {3, 40, 25},  {1, 8, 25},  {1, 0, 0},  {1, 40, 25},  {1, 1, 1}},
    {"ushort converted to long",   NC_USHORT, {32, 32},     {4, 32},     {0, 0},     {32, 32},     {1, 1}},
    {"uint64 into int64",          NC_UINT64, {24, 10},     {3, 5},      {0, 0},     {24, 10},     {1, 1}},
    {"bytes, 1-D",                 NC_UBYTE,  {5000},       {300},       {17},       {4000},       {1}},
};
// clang-format on

size_t width_of(nc_type t) {
    // Bytes per element in the result buffer, not in the file: a USHORT takes 2 bytes in the file
    // and 4 here. This must agree with memory_of, or the buffers would have the wrong size.
    switch (t) {
    case NC_USHORT: return 4; // read as LONG
    case NC_UINT64: return 8;
    default: return static_cast<size_t>(nctypelen(t));
    }
}
// The library type a value is read as: USHORT widens to NC_INT, UINT64 goes into NC_INT64, and the
// rest keep their own type.
nc_type memory_of(nc_type t) { return t == NC_USHORT ? NC_INT : t == NC_UINT64 ? NC_INT64 : t; }

class ParallelRead : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override {
        char tmpl[] = "/tmp/vyr-parallel-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override {
        // Closes what open() entered in the table, before the files are deleted.
        ncdf_table_close_all();
        std::string cmd = "rm -rf " + folder;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    // A file of one variable v of c's type, shape and chunks (deflated,
    // shuffled), holding distinct values.
    std::string make(const SplitCase &c, bool filtered = true, int format = NC_NETCDF4, const char *tag = "") {
        // The label contains spaces and commas, so its hash names the file; tag keeps apart
        // several files made from the same case.
        std::string path = folder + "/" + std::to_string(std::hash<std::string>{}(c.what)) + tag + ".nc";
        int id, dims[4], v;
        EXPECT_EQ(nc_create(path.c_str(), NC_CLOBBER | format, &id), NC_NOERR);
        for (size_t i = 0; i < c.shape.size(); i++)
            nc_def_dim(id, ("d" + std::to_string(i)).c_str(), c.shape[i], &dims[i]);
        EXPECT_EQ(nc_def_var(id, "v", c.type, int(c.shape.size()), dims, &v), NC_NOERR);
        // Chunking and deflate exist only in the netCDF-4 format, so a classic file gets neither,
        // whatever filtered says.
        if (format == NC_NETCDF4) {
            EXPECT_EQ(nc_def_var_chunking(id, v, NC_CHUNKED, c.chunks.data()), NC_NOERR);
            if (filtered) {
                EXPECT_EQ(nc_def_var_deflate(id, v, 1, 1, 1), NC_NOERR);
            }
        }
        EXPECT_EQ(nc_enddef(id), NC_NOERR);
        size_t n = 1;
        for (size_t s : c.shape) n *= s;
        std::vector<long long> values(n);
        // Values run from 0 to 254 (250 + 4 at most), so they fit even NC_UBYTE without a range
        // error. Element 0 is 0, element 1 is 138 and element 251 is 1, so data put in the wrong
        // place is likely to show.
        for (size_t i = 0; i < n; i++) values[i] = static_cast<long long>((i * 7919) % 251 + i / 251 % 5);
        EXPECT_EQ(nc_put_var_longlong(id, v, values.data()), NC_NOERR);
        EXPECT_EQ(nc_close(id), NC_NOERR);
        return path;
    }

    // Opens a file and enters it in the module's table with its device and inode, the identity
    // that tells whether two entries are the same file.
    int open(const std::string &path, bool writable) {
        int id = -1;
        EXPECT_EQ(nc_open(path.c_str(), writable ? NC_WRITE : NC_NOWRITE, &id), NC_NOERR);
        EXPECT_TRUE(ncdf_table_reserve());
        ncdf_dataset *d = ncdf_table_add(id, path.c_str(), writable);
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        d->known = true;
        d->device = st.st_dev;
        d->inode = st.st_ino;
        return id;
    }

    static ncdf_var var_of(int id, const SplitCase &c) {
        ncdf_var var{};
        var.type = c.type;
        var.rank = int(c.shape.size());
        int dimids[NC_MAX_VAR_DIMS];
        // Variable 0 is the only one that make() defines.
        nc_inq_vardimid(id, 0, dimids);
        for (int i = 0; i < var.rank; i++) var.dimids[i] = dimids[i];
        return var;
    }
    static ncdf_selection sel_of(const SplitCase &c) {
        // Starts from a full default selection, so that the dimensions past the rank also hold
        // usable values.
        ncdf_selection sel = whole_first_elements();
        for (size_t i = 0; i < c.shape.size(); i++) {
            sel.start[i] = c.start[i];
            sel.count[i] = c.count[i];
            sel.stride[i] = c.stride[i];
        }
        return sel;
    }
    static bool strided(const SplitCase &c) {
        for (long s : c.stride)
            if (s != 1) return true;
        return false;
    }
    // The library's own read of the selection, in the memory type.
    static std::vector<char> single(int id, const SplitCase &c, size_t n) {
        std::vector<char> out(n * width_of(c.type));
        size_t start[4], count[4];
        ptrdiff_t stride[4];
        for (size_t i = 0; i < c.shape.size(); i++) {
            start[i] = size_t(c.start[i]);
            count[i] = size_t(c.count[i]);
            stride[i] = c.stride[i];
        }
        // Reads in the file's own type. Where the memory type is wider this fills only part of
        // out, and the converting read below supplies the result instead.
        EXPECT_EQ(nc_get_vars(id, 0, start, count, stride, out.data()), NC_NOERR);
        if (memory_of(c.type) != c.type) {
            std::vector<char> converted(out.size());
            EXPECT_EQ(memory_of(c.type) == NC_INT
                          ? nc_get_vars_int(id, 0, start, count, stride, reinterpret_cast<int *>(converted.data()))
                          : nc_get_vars_longlong(id, 0, start, count, stride,
                                                 reinterpret_cast<long long *>(converted.data())),
                      NC_NOERR);
            return converted;
        }
        return out;
    }
    static size_t elements(const SplitCase &c) {
        size_t n = 1;
        for (long k : c.count) n *= size_t(k);
        return n;
    }
};

TEST_F(ParallelRead, EqualsTheSingleReadOverATable) {
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.what);
        int id = open(make(c), false);
        const size_t n = elements(c);
        std::vector<char> want = single(id, c, n);
        // Seven workers do not divide the selections evenly, so uneven shares are covered along
        // with the small counts.
        for (int workers : {2, 3, 7}) {
            SCOPED_TRACE(workers);
            // Filled with 0x55 so that bytes no worker wrote do not pass for zeros that were read.
            std::vector<char> got(want.size(), 0x55);
            int64_t missing = -1;
            // The 0 in ncdf_readers is the size threshold, set so that even these small reads are
            // split. missing starts at -1 to show that the call sets it.
            ASSERT_TRUE(ncdf_parallel_read(id, 0, var_of(id, c), sel_of(c), strided(c), nullptr, got.data(),
                                           &missing, ncdf_readers{workers, 0, false}));
            EXPECT_EQ(missing, 0);
            EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size()), 0);
        }
    }
}

TEST_F(ParallelRead, ReadsThatMustNotUseWorkers) {
    const SplitCase &c = cases[0];
    // Four workers and no threshold, so a row that uses it can be refused only for its own reason.
    const ncdf_readers four{4, 0, false};
    std::vector<char> got(elements(c) * 4);
    // Each row departs from a read that would be split. The threshold row reads 40 x 30 x 20
    // floats, 96000 bytes, against a limit of 2^30.
    struct Refusal {
        const char *what;
        bool writable, filtered, removed;
        int format;
        ncdf_readers readers;
    };
    const Refusal refusals[] = {
        {"open for writing",        true,  true,  false, NC_NETCDF4, four},
        {"file removed",            false, true,  true,  NC_NETCDF4, four},
        {"not filtered",            false, false, false, NC_NETCDF4, four},
        {"classic file",            false, true,  false, NC_64BIT_OFFSET, four},
        {"below the threshold",     false, true,  false, NC_NETCDF4, {4, size_t{1} << 30, false}},
        {"one worker",              false, true,  false, NC_NETCDF4, {1, 0, false}},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        std::string path = make(c, r.filtered, r.format, r.what);
        int id = open(path, r.writable);
        if (r.removed) {
            // Unlinked after the open: this process can still read through its open file, but the
            // path no longer leads to it.
            ASSERT_EQ(unlink(path.c_str()), 0);
        }
        // False tells the caller to do the read itself, as single() does next.
        EXPECT_FALSE(ncdf_parallel_read(id, 0, var_of(id, c), sel_of(c), false, nullptr, got.data(), nullptr,
                                        r.readers));
        // The single read still works, on the file this process holds open.
        std::vector<char> want = single(id, c, elements(c));
        EXPECT_EQ(want.size(), got.size());
    }
}

TEST_F(ParallelRead, AWriterOfTheSameFileKeepsReadersOff) {
    const SplitCase &c = cases[0];
    std::string path = make(c);
    int reader = open(path, false);
    std::vector<char> got(elements(c) * 4);
    // The same read must succeed first, so that the later refusal can come only from the writer's
    // entry.
    EXPECT_TRUE(ncdf_parallel_read(reader, 0, var_of(reader, c), sel_of(c), false, nullptr, got.data(), nullptr,
                                   ncdf_readers{4, 0, false}));
    // HDF5 itself refuses a second open for writing: the entry stands for
    // one made before this reader, by the table's own rules.
    ASSERT_TRUE(ncdf_table_reserve());
    ncdf_dataset *writer = ncdf_table_add(0x7fff0000, path.c_str(), true);
    // Looked up after the add, so no pointer into the table is kept across a change to it.
    const ncdf_dataset *r = ncdf_table_find(reader);
    writer->known = true;
    // Copying the reader's device and inode makes both entries stand for the same file.
    writer->device = r->device;
    writer->inode = r->inode;
    EXPECT_FALSE(ncdf_parallel_read(reader, 0, var_of(reader, c), sel_of(c), false, nullptr, got.data(), nullptr,
                                    ncdf_readers{4, 0, false}));
    // Must go before TearDown, where ncdf_table_close_all would otherwise meet an id that the
    // library did not give out.
    ncdf_table_remove(ncdf_table_find(0x7fff0000)); // no file to close
}

} // namespace
