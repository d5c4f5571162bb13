// Host values: array shapes and storage, structure layout as a module
// mirrors it with a C struct, definitions freed with their last value, and
// deep copies.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include "unit_support.h"

using namespace unit;
using vyr::rt::memory_stats;

namespace {

TEST(Arrays, ShapesAreChecked) {
    Var v;
    // Each row is tried twice, as a temporary and as the storage of v. Eight dimensions pass and
    // nine are refused. In the fifth row 2^40 * 2^30 is 2^70 elements, more than 64 bits can
    // count, so the size calculation has to notice the overflow rather than wrap to a small
    // number.
    struct {
        std::vector<VYR_MEMINT> dims;
        // The string "none" is the name error_of returns when nothing is thrown, so accepted
        // shapes go through the same comparison as refused ones.
        const char *error;
    } cases[] = {
        {{3, 0}, "VYR_M_BADDIM"},
        {{-1}, "VYR_M_BADDIM"},
        {{}, "VYR_M_BADARRDNUM"},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, "VYR_M_BADARRDNUM"},
        {{VYR_MEMINT(1) << 40, VYR_MEMINT(1) << 30}, "VYR_M_NOMEM"},
        {{1, 1, 1, 1, 1, 1, 1, 2}, "none"},
    };
    int64_t temps = memory_stats().live_temps;
    for (auto &c : cases) {
        // Null before each call, so a refused shape leaves nothing to inspect or delete below.
        VYR_VPTR r = nullptr;
        vyr::rt::Error e = error_of([&] {
            VYR_MakeTempArray(VYR_TYP_LONG, int(c.dims.size()), c.dims.data(), VYR_ARR_INI_ZERO, &r);
        });
        EXPECT_EQ(e.name, c.error) << c.dims.size() << " dimensions";
        if (r) {
            EXPECT_EQ(r->value.arr->n_dim, c.dims.size()); // every dimension kept, 1 included
            VYR_Deltmp(r);
        }
        // The same v serves every row; the array it gets from the accepted shape is freed by its
        // destructor.
        EXPECT_EQ(error_of([&] { vyr::rt::make_array(v.v, VYR_TYP_BYTE, int(c.dims.size()), c.dims.data(), 0); }).name,
                  c.error);
    }
    EXPECT_EQ(memory_stats().live_temps, temps); // no temporary made for a refused shape
}

// An array beyond what the address-space limit leaves is refused before it
// is mapped, in a child whose limit is set just above what it uses.
TEST(Arrays, BeyondTheAddressSpaceLimitIsRefused) {
    // The pipe carries the child's error text back, since a failed expectation in the child would
    // not reach the parent's test results.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it neither runs the remaining tests nor flushes stdio
    // buffers copied from the parent.
    if (pid == 0) {
        long page = sysconf(_SC_PAGESIZE);
        unsigned long long pages = 0;
        // The first field of statm is the total size of the address space in pages, the quantity
        // RLIMIT_AS restricts.
        FILE *f = std::fopen("/proc/self/statm", "r");
        if (!f || std::fscanf(f, "%llu", &pages) != 1) _exit(2);
        std::fclose(f);
        struct rlimit rl {};
        // Read first so that the hard limit is passed back unchanged; only the soft limit is
        // lowered.
        getrlimit(RLIMIT_AS, &rl);
        // 256 MiB of headroom leaves room for small allocations such as the error text, but not
        // for the 512 MiB array requested below.
        rl.rlim_cur = pages * page + (VYR_MEMINT(256) << 20);
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(2);
        VYR_VPTR r = nullptr;
        vyr::rt::Error e = error_of([&] { VYR_MakeTempVector(VYR_TYP_BYTE, VYR_MEMINT(512) << 20, 0, &r); });
        std::string got = e.name + " " + e.text;
        if (write(fds[1], got.data(), got.size()) < 0) _exit(2);
        _exit(0);
    }
    // The parent must drop its own write end, or the read loop would never see end of file after
    // the child exits.
    close(fds[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // 512 << 20 is the 536870912 bytes named in the message.
    EXPECT_EQ(got, "VYR_M_NOMEM an array of 536870912 bytes is more than the address-space limit of this "
                   "process leaves.");
}

TEST(Arrays, LargeArraysAreMappedAndNotTouched) {
    VYR_MEMINT n = VYR_MEMINT(64) << 20; // 256 MiB of LONG
    int64_t mapped = memory_stats().mapped_arrays;
    for (int init : {VYR_ARR_INI_NOP, VYR_ARR_INI_ZERO}) {
        VYR_VPTR r;
        char *data = VYR_MakeTempVector(VYR_TYP_LONG, n, init, &r);
        // The 2 MiB boundary also meets the need of mincore for a page-aligned address.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % (2 << 20), 0u);
        EXPECT_EQ(memory_stats().mapped_arrays, mapped + 1);
        EXPECT_EQ(r->value.arr->arr_len, n * 4);
        // Not one page resident: making the array wrote nothing into it.
        size_t page = size_t(sysconf(_SC_PAGESIZE));
        // mincore fills one byte per page: with 4 KiB pages, 256 MiB gives 65536 entries.
        std::vector<unsigned char> resident(size_t(n * 4) / page);
        ASSERT_EQ(mincore(data, size_t(n * 4), resident.data()), 0);
        size_t touched = 0;
        // Only the lowest bit of each entry tells whether the page is resident.
        for (unsigned char p : resident) touched += p & 1;
        EXPECT_EQ(touched, 0u) << "init " << init;
        // This has to follow the residency count, because the read itself brings a page in.
        EXPECT_EQ(reinterpret_cast<int32_t *>(data)[n - 1], 0); // fresh pages read as zero
        // Deleted within the loop, so the second pass again expects exactly one array above the
        // starting count.
        VYR_Deltmp(r);
    }
    EXPECT_EQ(memory_stats().mapped_arrays, mapped);

    VYR_VPTR small;
    // One byte short of 1 MiB, and so still not counted as mapped.
    VYR_MakeTempVector(VYR_TYP_BYTE, (1 << 20) - 1, VYR_ARR_INI_NOP, &small);
    EXPECT_EQ(memory_stats().mapped_arrays, mapped);
    VYR_Deltmp(small);
}

void layout_checks();

// The layout NCDF_VARINQ-like routines rely on.
struct VarInfo {
    // Order and types must match the tags in layout_checks, which writes through this struct
    // straight into the record's data.
    VYR_STRING NAME;
    VYR_STRING DATATYPE;
    int32_t NDIMS;
    int32_t NATTS;
    int32_t DIM[3];
};

// Small and large members alternate to force padding: with 8-byte alignment B sits at 0, D at 8, S
// at 16 to 21 and T at 24.
struct Mixed {
    uint8_t B;
    double D;
    int16_t S[3];
    VYR_STRING T;
    float F;
};

// Probe's SetUp registers TEST_PRO afresh, through which these tests run code inside a routine
// call.
class Structs : public Probe {};

TEST_F(Structs, LayoutMatchesACStruct) {
    // Counted outside run, because definitions made by the routine may still be live until the
    // call has ended.
    int64_t defs = memory_stats().live_struct_defs;
    run([&](int, VYR_VPTR *, VYR_KW_ARGS *) { layout_checks(); });
    EXPECT_EQ(memory_stats().live_struct_defs, defs); // both definitions went with their values
}

void layout_checks() {
    // The first entry is the number of dimensions and the extents follow, so {1, 3} is a vector of
    // three.
    VYR_MEMINT dim3[] = {1, 3};
    VYR_STRUCT_TAG_DEF tags[] = {
        {"NAME", nullptr, VYR_TYP_STRING, 0}, {"DATATYPE", nullptr, VYR_TYP_STRING, 0},
        {"NDIMS", nullptr, VYR_TYP_LONG, 0},  {"NATTS", nullptr, VYR_TYP_LONG, 0},
        {"DIM", dim3, VYR_TYP_LONG, 0},       {nullptr, nullptr, 0, 0},
    };
    // Declared outside the block so that the copied record can be examined without r.
    Var out{"OUT"};
    {
        VYR_VPTR r;
        VYR_StructDefPtr d = VYR_MakeStruct(nullptr, tags);
        auto *info = reinterpret_cast<VarInfo *>(VYR_MakeTempStructVector(d, 1, &r, 1));
        // The element length must include the compiler's padding, or the writes through info would
        // miss their fields.
        EXPECT_EQ(r->value.s.arr->elt_len, VYR_MEMINT(sizeof(VarInfo)));
        EXPECT_EQ(r->type, VYR_TYP_STRUCT);
        EXPECT_EQ(r->flags & (VYR_V_ARR | VYR_V_STRUCT), VYR_V_ARR | VYR_V_STRUCT);
        VYR_StrStore(&info->NAME, "temp");
        VYR_StrStore(&info->DATATYPE, "FLOAT");
        info->NDIMS = 3;
        info->NATTS = 1;
        info->DIM[0] = 2, info->DIM[1] = 1, info->DIM[2] = 0;
        VYR_VarCopy(r, out.p());
    }
    // Taken from the copy, so the checks below also show that the definition came along with the
    // value.
    VYR_StructDefPtr d = out.v.value.s.sdef;
    ASSERT_EQ(vyr::rt::struct_field_count(d), 5);
    EXPECT_EQ(vyr::rt::struct_field_name(d, 4), "DIM");
    EXPECT_EQ(vyr::rt::struct_field_index(d, "NATTS"), 3);
    EXPECT_EQ(vyr::rt::struct_field_index(d, "NOPE"), -1);
    const char *expect[] = {"STRING 'temp'", "STRING 'FLOAT'", "LONG 3", "LONG 1", "LONG[3] 2 1 0"};
    for (int i = 0; i < 5; i++) {
        Var f;
        vyr::rt::struct_get_field(f.v, out.v, i);
        EXPECT_EQ(show(f.v), expect[i]);
    }

    VYR_MEMINT dim[] = {1, 3};
    VYR_STRUCT_TAG_DEF mixed[] = {
        {"B", nullptr, VYR_TYP_BYTE, 0}, {"D", nullptr, VYR_TYP_DOUBLE, 0}, {"S", dim, VYR_TYP_INT, 0},
        {"T", nullptr, VYR_TYP_STRING, 0}, {"F", nullptr, VYR_TYP_FLOAT, 0}, {nullptr, nullptr, 0, 0},
    };
    VYR_VPTR m;
    auto *mx = reinterpret_cast<Mixed *>(VYR_MakeTempStruct(VYR_MakeStruct(nullptr, mixed), 1, nullptr, &m, 0));
    EXPECT_EQ(m->value.s.arr->elt_len, VYR_MEMINT(sizeof(Mixed)));
    EXPECT_EQ(m->value.s.arr->n_elts, 1);
    EXPECT_EQ(mx->T.s, nullptr); // zeroed even when not asked: string slots must be valid
    mx->F = 2.5f;
    // Only the last element is set; the two zeros expected before it below come from the zeroed
    // storage.
    mx->S[2] = -7;
    Var f;
    vyr::rt::struct_get_field(f.v, *m, 4);
    EXPECT_EQ(show(f.v), "FLOAT 2.5");
    vyr::rt::struct_get_field(f.v, *m, 2);
    EXPECT_EQ(show(f.v), "SHORT[3] 0 0 -7");
    VYR_Deltmp(m);
}

TEST_F(Structs, DefinitionGoesWithItsLastValue) {
    int64_t defs = memory_stats().live_struct_defs;
    std::string names[] = {"NAME", "CODE", "TEXT"};
    Var values[3];
    values[0].str("VYR_M_X");
    values[1].lng(-2);
    values[2].vec<int32_t>(VYR_TYP_LONG, {1, 2, 3});
    {
        Var a, b{"B"};
        // make_struct reads three consecutive variables from this pointer. That works because v is
        // the only member of Var; another member would change the stride of the array.
        vyr::rt::make_struct(a.v, names, &values[0].v, 3);
        EXPECT_EQ(memory_stats().live_struct_defs, defs + 1);
        vyr::rt::copy_value(b.v, a.v);
        vyr::rt::clear_value(a.v);
        EXPECT_EQ(memory_stats().live_struct_defs, defs + 1); // b still uses it
        Var t;
        vyr::rt::struct_get_field(t.v, b.v, 0);
        EXPECT_EQ(show(t.v), "STRING 'VYR_M_X'");
        vyr::rt::struct_get_field(t.v, b.v, 2);
        EXPECT_EQ(show(t.v), "LONG[3] 1 2 3");
    }
    EXPECT_EQ(memory_stats().live_struct_defs, defs);
}

// A routine making its anonymous definition on every call gets the live one
// again for the same tags (in any case), a new one for other tags; all go
// with the call and the last value.
TEST_F(Structs, SameAnonymousTagsShareALiveDefinition) {
    int64_t defs = memory_stats().live_struct_defs;
    run([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
        VYR_MEMINT two[] = {1, 2}, three[] = {1, 3};
        // The empty last entry has a null name, which ends the tag list.
        VYR_STRUCT_TAG_DEF a[] = {{"LENGTH", nullptr, VYR_TYP_LONG, 0}, {"DIM", two, VYR_TYP_LONG, 0}, {}};
        VYR_STRUCT_TAG_DEF lower[] = {{"length", nullptr, VYR_TYP_LONG, 0}, {"Dim", two, VYR_TYP_LONG, 0}, {}};
        VYR_STRUCT_TAG_DEF longer[] = {{"LENGTH", nullptr, VYR_TYP_LONG, 0}, {"DIM", three, VYR_TYP_LONG, 0}, {}};
        VYR_STRUCT_TAG_DEF typed[] = {{"LENGTH", nullptr, VYR_TYP_INT64, 0}, {"DIM", two, VYR_TYP_LONG, 0}, {}};
        VYR_STRUCT_TAG_DEF fewer[] = {{"LENGTH", nullptr, VYR_TYP_LONG, 0}, {}};
        VYR_STRUCT_TAG_DEF prefix[] = {{"LENGT", nullptr, VYR_TYP_LONG, 0}, {"DIM", two, VYR_TYP_LONG, 0}, {}};
        VYR_StructDefPtr d = VYR_MakeStruct(nullptr, a);
        EXPECT_EQ(VYR_MakeStruct(nullptr, a), d);
        EXPECT_EQ(VYR_MakeStruct(nullptr, lower), d);
        // Each list differs from a in one respect: an extent of 3 instead of 2, INT64 instead of
        // LONG, a missing tag, or LENGT for LENGTH.
        for (auto *other : {longer, typed, fewer, prefix}) EXPECT_NE(VYR_MakeStruct(nullptr, other), d);
        VYR_VPTR r;
        // LENGTH is the first field, so the start of the record can be written as an int32_t; DIM
        // must still read as zeros afterwards.
        auto *len = reinterpret_cast<int32_t *>(VYR_MakeTempStructVector(VYR_MakeStruct(nullptr, a), 1, &r, 1));
        *len = 7;
        Var f;
        vyr::rt::struct_get_field(f.v, *r, 1);
        EXPECT_EQ(show(f.v), "LONG[2] 0 0");
    });
    EXPECT_EQ(memory_stats().live_struct_defs, defs); // all went with the call and the value
}

TEST(Values, CopiesAreDeep) {
    Var a, b;
    a.strs({"one", "two"});
    vyr::rt::copy_value(b.v, a.v);
    // Changing b's first string would show up in a if the two shared either the array or the
    // string's storage.
    VYR_StrStore(reinterpret_cast<VYR_STRING *>(b.v.value.arr->data), "changed");
    EXPECT_EQ(show(a.v), "STRING[2] 'one' 'two'");
    EXPECT_EQ(show(b.v), "STRING[2] 'changed' 'two'");
    EXPECT_EQ(b.v.flags & VYR_V_CONST, VYR_V_CONST); // b keeps its own flags

    Var m;
    // Unlike the copy above, the move leaves its source undefined.
    vyr::rt::move_value(m.v, b.v);
    EXPECT_EQ(show(m.v), "STRING[2] 'changed' 'two'");
    EXPECT_EQ(b.v.type, VYR_TYP_UNDEF);
}

TEST(Values, NamesForMessages) {
    Var named{"ALPHA"}, constant;
    EXPECT_STREQ(VYR_VarName(named.p()), "ALPHA");
    EXPECT_STREQ(VYR_VarName(constant.p()), "<Expression>");
    // This makes a temporary, which the test has to delete itself.
    VYR_VPTR t = VYR_StrToSTRING("x");
    EXPECT_STREQ(VYR_VarName(t), "<Expression>");
    VYR_Deltmp(t);
}

} // namespace
