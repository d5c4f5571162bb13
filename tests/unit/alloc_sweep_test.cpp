// Running out of memory inside a routine: the runtime's test hook fails the
// n-th allocation of array or string storage, swept over every n a call
// makes. For each, the call either succeeds or ends with VYR_M_NOMEM, the
// runtime's memory returns to what it was before the call, and the dataset
// still reads as before. The calls are those whose allocations are many or
// come in pieces: a converting read, a /DECODE read, a converting write in
// pieces, a STRING attribute, a group's full path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "interp.h"
#include "runtime.h"
#include "unit_support.h"

namespace vyr::interp {
namespace {

struct SweepCase {
    const char *what;
    const char *setup; // run once; makes the dataset in the folder named by folder
    const char *call;  // the call swept; leaves its result in x
    const char *check; // prints what the dataset reads as
};

// clang-format off
const SweepCase cases[] = {
    {"converting NCDF_VARGET",
     "id = NCDF_CREATE(folder + '/a.nc', /CLOBBER, FORMAT='NETCDF4')\n"
     "d = NCDF_DIMDEF(id, 'x', 300000)\nv = NCDF_VARDEF(id, 'u', d, /USHORT)\nNCDF_CONTROL, id, /ENDEF\n"
     "NCDF_VARPUT, id, v, RAMP(300000) MOD 60000\nNCDF_CLOSE, id\nid = NCDF_OPEN(folder + '/a.nc')",
     "NCDF_VARGET, id, 'u', x",
     "NCDF_VARGET, id, 'u', y\nPRINT, TYPENAME(y), SUM(y)"},
    {"NCDF_VARGET /DECODE",
     "id = NCDF_CREATE(folder + '/b.nc', /CLOBBER)\nd = NCDF_DIMDEF(id, 'x', 70000)\n"
     "v = NCDF_VARDEF(id, 's', d, /SHORT)\nNCDF_ATTPUT, id, v, 'scale_factor', 0.5\n"
     "NCDF_ATTPUT, id, v, '_FillValue', SHORT(-1)\nNCDF_CONTROL, id, /ENDEF\n"
     "NCDF_VARPUT, id, v, RAMP(70000) MOD 1000 - 1\nNCDF_CLOSE, id\nid = NCDF_OPEN(folder + '/b.nc')",
     "NCDF_VARGET, id, 's', x, /DECODE, MISSING=m",
     "NCDF_VARGET, id, 's', y, /DECODE, MISSING=m\nPRINT, TYPENAME(y), m"},
    {"converting NCDF_VARPUT in pieces",
     "id = NCDF_CREATE(folder + '/c.nc', /CLOBBER)\nd = NCDF_DIMDEF(id, 'x', 200000)\n"
     "v = NCDF_VARDEF(id, 'f', d, /FLOAT)\nNCDF_CONTROL, id, /ENDEF\nw = RAMP(200000, /DOUBLE)",
     "NCDF_VARPUT, id, 'f', w\nx = 0",
     "NCDF_VARGET, id, 'f', y\nPRINT, y[199999]"},
    {"NCDF_ATTGET of a STRING attribute",
     "id = NCDF_CREATE(folder + '/d.nc', /CLOBBER, FORMAT='NETCDF4')\n"
     "NCDF_ATTPUT, id, 'names', ['alpha', 'beta', 'gamma', 'delta'], /GLOBAL\nNCDF_CLOSE, id\n"
     "id = NCDF_OPEN(folder + '/d.nc')",
     "NCDF_ATTGET, id, 'names', x, /GLOBAL",
     "NCDF_ATTGET, id, 'names', y, /GLOBAL\nPRINT, y"},
    {"NCDF_GROUPNAME /FULL",
     "id = NCDF_CREATE(folder + '/e.nc', /CLOBBER, FORMAT='NETCDF4')\ng = NCDF_GROUPDEF(id, 'observations')\n"
     "h = NCDF_GROUPDEF(g, 'raw_counts')",
     "x = NCDF_GROUPNAME(h, /FULL)",
     "PRINT, NCDF_GROUPNAME(h, /FULL)"},
};
// clang-format on

class AllocationSweep : public unit::Probe {
protected:
    void SetUp() override {
        unit::Probe::SetUp();
        auto entry = unit::module_entry();
        ASSERT_TRUE(entry);
        ASSERT_EQ(entry(), 1);
        char dir[] = "/tmp/vyr_sweep_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
    }
    void TearDown() override {
        rt::fail_nth_allocation(0);
        rt::set_message_sink(nullptr);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // Runs text as an entry of the session; its standard output, and its
    // reported errors in *errors.
    std::string entry(Interpreter &in, const std::string &text, std::string *errors = nullptr) {
        std::string reported;
        rt::set_message_sink([&](std::string_view t) { reported += std::string(t) + "\n"; });
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = 0;
        in.run_entry(text, true, &status);
        std::string err = testing::internal::GetCapturedStderr();
        std::string out = testing::internal::GetCapturedStdout();
        rt::set_message_sink(nullptr);
        if (errors) *errors = reported + err;
        return out;
    }

    std::string folder;
};

bool same_memory(const rt::MemoryStats &a, const rt::MemoryStats &b) {
    return a.live_arrays == b.live_arrays && a.live_temps == b.live_temps &&
           a.live_array_bytes == b.live_array_bytes && a.live_strings == b.live_strings &&
           a.live_struct_defs == b.live_struct_defs;
}

TEST_F(AllocationSweep, EachCallSucceedsOrEndsWithNoMemory) {
    for (const SweepCase &c : cases) {
        SCOPED_TRACE(c.what);
        Interpreter in;
        std::string errors;
        entry(in, "folder = '" + folder + "'\n" + c.setup, &errors);
        ASSERT_EQ(errors, "");
        entry(in, c.call, &errors); // once whole: what it makes and keeps on
        ASSERT_EQ(errors, "");
        entry(in, "x = 0");
        const std::string reads = entry(in, c.check);
        entry(in, "y = 0");
        const rt::MemoryStats baseline = rt::memory_stats();

        int failures = 0;
        for (int64_t n = 1;; n++) {
            ASSERT_LT(n, 100000) << "the sweep does not end";
            rt::fail_nth_allocation(n);
            entry(in, c.call, &errors);
            const bool failed = rt::allocation_failure_spent();
            rt::fail_nth_allocation(0);
            if (!failed) {
                EXPECT_EQ(errors, "") << "n = " << n;
                break;
            }
            failures++;
            // Ended by the failure, or carried on past it: nothing else.
            EXPECT_TRUE(errors.empty() || errors.find("cannot allocate") != std::string::npos ||
                        errors.find("out of memory") != std::string::npos)
                << "n = " << n << ": " << errors;
            entry(in, "x = 0");
            EXPECT_TRUE(same_memory(rt::memory_stats(), baseline)) << "n = " << n;
            EXPECT_EQ(entry(in, c.check, &errors), reads) << "n = " << n << ": " << errors;
            entry(in, "y = 0");
        }
        EXPECT_GT(failures, 0) << "the call allocates nothing";
    }
}

} // namespace
} // namespace vyr::interp
