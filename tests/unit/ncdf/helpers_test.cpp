// The module's shared helpers, linked from the library the module is built
// from, and run inside test routines of the real runtime: the error
// translators for every library code, including the ones no dataset can be
// made to produce, the type and value helpers, and id resolution against
// real datasets.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data_calls.h"
#include "dataset_table.h"
#include "dim_inquiry.h"
#include "errors.h"
#include "ids.h"
#include "messages.h"
#include "options.h"
#include "type_keywords.h"
#include "types.h"
#include "unit_support.h"
#include "values.h"

namespace {

using unit::error_of;
using unit::Probe;
using unit::Var;

// Shared ground for the tests below: SetUp installs the message block and a sink, a test runs its
// code through run_body, and then checks both the returned error and the texts gathered in notes.
// A helper that only informs shows up in notes; one that ends the call shows up in the error.
class Helpers : public Probe {
protected:
    // Texts the runtime sent to the message sink, oldest first. A test that loops over a table
    // clears it for each row it counts.
    std::vector<std::string> notes;

    void SetUp() override {
        Probe::SetUp();
        // The block is a global of the module. A failed ASSERT here leaves SetUp early, and
        // GoogleTest then skips the test body.
        vyr_netcdf_msg_block = vyr_netcdf_msg_init();
        ASSERT_NE(vyr_netcdf_msg_block, nullptr);
        ncdf_setup_once();
        // Set again for each test, since some tests change this global and leave it changed.
        vyr_ncopts = NCDF_VERBOSE;
        // The lambda holds this, so the sink must not outlive the fixture. The view is copied into
        // a string, because notes are read after the call that produced them has ended.
        vyr::rt::set_message_sink([this](std::string_view t) { notes.emplace_back(t); });
    }
    // Drops the sink that points into this object before the object is destroyed.
    void TearDown() override { vyr::rt::set_message_sink(nullptr); }

    // Runs body as a routine call; the error it ended with, or "none".
    vyr::rt::Error run_body(Body body, std::vector<VYR_VPTR> args = {}) {
        // body and args are moved out inside the lambda, so it is good for one run only.
        return error_of([&] { run(std::move(body), std::move(args)); });
    }
};

// ---- Error translation -------------------------------------------------------

struct TranslatorCase {
    // The library code handed to the translator; it also labels the row in a failure trace.
    int code;
    // Left empty in attribute_cases, where the call is expected to end with no error, so there is
    // no name to compare.
    const char *name; // of the message; "" for an informational one
    const char *text;
};

// clang-format off
const TranslatorCase attribute_cases[] = {
    {NC_EBADID,       "", "TEST_PRO: Attribute rename failed, 65536 is not a valid cdfid."},
    {NC_EINVAL,       "", "TEST_PRO: Attribute rename failed, 3 is not a valid variable id."},
    {NC_EPERM,        "", "TEST_PRO: Attribute rename failed, file opened as read-only."},
    {NC_ENOTINDEFINE, "", "TEST_PRO: Attribute rename failed, not in define mode."},
    {NC_ENAMEINUSE,   "", "TEST_PRO: Attribute rename failed, name \"new\" already in use."},
    {NC_ENOTATT,      "", "TEST_PRO: Attribute rename failed, name \"old\" not found."},
    {NC_EMAXATTS,     "", "TEST_PRO: Attribute rename failed, maximum number of attributes exceeded (8192)."},
    {NC_EBADTYPE,     "", "TEST_PRO: Attribute rename failed, unknown type."},
    {NC_EGLOBAL,      "", "TEST_PRO: Attribute rename failed, action prohibited on NC_GLOBAL varid (3)."},
    {NC_EMAXNAME,     "", "TEST_PRO: Attribute rename failed, exceeds the maxmimum string length (256)."},
    {NC_ENFILE,       "", "TEST_PRO: Attribute rename failed. (NC_ERROR=-34)"},
    {NC_EEXIST,       "", "TEST_PRO: Attribute rename failed. (NC_ERROR=-35)"},
    {NC_EINDEFINE,    "", "TEST_PRO: Attribute rename failed. (NC_ERROR=-39)"},
    {NC_EINVALCOORDS, "", "TEST_PRO: Attribute rename failed. (NC_ERROR=-40)"},
    {NC_EMAXDIMS,     "", "TEST_PRO: Attribute rename failed. (NC_ERROR=-41)"},
};

// The texts carry the arguments expect_fatal passes, 65536 as file and 4 as dimension.
// NC_ENOTINDEFINE has no wording of its own here, so it stands for the codes that fall to the
// default message, which adds the number, -38.
const TranslatorCase diminq_cases[] = {
    {NC_EBADDIM,      "VYR_M_NCDF_DIMINQ_BADDIM",  "TEST_PRO: No Dimension with id = 4 found."},
    {NC_EBADID,       "VYR_M_NCDF_DIMINQ_BADID",   "TEST_PRO: 65536 is not a valid cdfid."},
    {NC_ENOTINDEFINE, "VYR_M_NCDF_DIMINQ_DEFAULT",
     "TEST_PRO: Dimension inquiry failed. Bad file (65536) or dimension id (4) ? (NC_ERROR=-38)"},
};

// NC_EBADDIM plays the unlisted code here: it has its own message in a dimension inquiry but gets
// the default one, with -46, in a variable inquiry.
const TranslatorCase varinq_cases[] = {
    {NC_EBADID,       "VYR_M_NCDF_VARINQ_BADID",   "TEST_PRO: Variable Inquiry failed, 65536 is not a valid cdfid."},
    {NC_ENOTVAR,      "VYR_M_NCDF_VARINQ_NOTVAR",  "TEST_PRO: Variable Inquiry failed, 4 is not a valid variable id."},
    {NC_EGLOBAL,      "VYR_M_NCDF_VARINQ_GLOBAL",  "TEST_PRO: Variable Inquiry failed, invalid use of GLOBAL variable."},
    {NC_EBADDIM,      "VYR_M_NCDF_VARINQ_DEFAULT", "TEST_PRO: Variable Inquiry failed. (NC_ERROR=-46)"},
};

// The same code can mean something else per translator: NC_EINVAL is a bad variable id for
// attributes and a bad stride here. Two codes share the default message, so the number in its text
// (-38, then -58) must come from the code passed in.
const TranslatorCase putget_cases[] = {
    {NC_EBADID,       "VYR_M_NCDF_PUTGET_BADID",    "TEST_PRO: 65536 is not a valid cdfid."},
    {NC_EINVAL,       "VYR_M_NCDF_PUTGET_INVAL",    "TEST_PRO: Non-positive stride not allowed."},
    {NC_EPERM,        "VYR_M_NCDF_PUTGET_PERM",     "TEST_PRO: Write permission not enabled."},
    {NC_EINDEFINE,    "VYR_M_NCDF_PUTGET_INDEFINE", "TEST_PRO: Cannot access data in DEFINE mode."},
    {NC_ENOTVAR,      "VYR_M_NCDF_PUTGET_NOTVAR",   "TEST_PRO: No variables defined, or invalid variable id."},
    {NC_EGLOBAL,      "VYR_M_NCDF_PUTGET_GLOBAL",   "TEST_PRO: Invalid use of GLOBAL variable."},
    {NC_ENOTINDEFINE, "VYR_M_NCDF_PUTGET_DEFAULT",
     "TEST_PRO: Operation Failed, bad file (65536) or variable (4) id ? (NC_ERROR=-38)"},
    {NC_ESTRIDE,      "VYR_M_NCDF_PUTGET_DEFAULT",
     "TEST_PRO: Operation Failed, bad file (65536) or variable (4) id ? (NC_ERROR=-58)"},
};
// clang-format on

TEST_F(Helpers, ErrorAttributeInformsAndReturns) {
    for (const TranslatorCase &c : attribute_cases) {
        SCOPED_TRACE(c.code);
        // Without this the size check below would count messages of earlier rows.
        notes.clear();
        // Turns true only if the translator returns; a translator that ended the call would skip
        // the assignment.
        bool went_on = false;
        auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
            ncerr = NC_ENOMEM; // the code is the argument, never ncerr
            error_attribute(c.code, 65536, 3, "rename", "old", "new");
            went_on = true;
            EXPECT_EQ(ncerr, NC_ENOMEM); // the translator leaves ncerr alone
        });
        EXPECT_EQ(e.name, "none");
        EXPECT_TRUE(went_on);
        // An ASSERT, because notes[0] must not be read when no message came.
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], c.text);
    }
}

// Runs one translator over its table and expects each code to end the call with the row's message
// name and text. It is a free function, so the fixture's notes come in as a parameter, and the
// calls go through Probe::run and error_of directly instead of run_body.
void expect_fatal(void (*translate)(int, int, int), const TranslatorCase *cases, size_t n,
                  const std::vector<std::string> &notes) {
    for (size_t i = 0; i < n; i++) {
        const TranslatorCase &c = cases[i];
        SCOPED_TRACE(c.code);
        bool went_on = false;
        vyr::rt::Error e = error_of([&] {
            Probe::run([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
                ncerr = NC_ENOMEM; // the code is the argument, never ncerr
                translate(c.code, 65536, 4);
                // Reached only if translate returns, which is the failure that the check on
                // went_on reports.
                went_on = true;
            });
        });
        EXPECT_FALSE(went_on);
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.text, c.text);
    }
    // Checked once after all rows: the text of a fatal message travels in the error, and nothing
    // may reach the sink as well.
    EXPECT_TRUE(notes.empty());
}

TEST_F(Helpers, ErrorDiminqEndsTheCall) {
    // A lambda without captures converts to the plain function pointer expect_fatal takes, which
    // gives the three translators one common signature.
    expect_fatal([](int code, int a, int b) { error_diminq(code, a, b); }, diminq_cases, std::size(diminq_cases), notes);
}

TEST_F(Helpers, ErrorVarinqEndsTheCall) {
    expect_fatal([](int code, int a, int b) { error_varinq(code, a, b); }, varinq_cases, std::size(varinq_cases), notes);
}

TEST_F(Helpers, ErrorPutgetEndsTheCall) {
    expect_fatal([](int code, int a, int b) { error_putget(code, a, b); }, putget_cases, std::size(putget_cases), notes);
}

TEST_F(Helpers, CauseTablesFallToTheirDefaultRow) {
    // clang-format off
    const ncdf_cause table[] = {
        {NC_EBADID, VYR_M_NCDF_DIMDEF_BADID,   {ARG_CDFID}},
        {0,         VYR_M_NCDF_DIMDEF_DEFAULT, {ARG_NCERR}},
    };
    // clang-format on
    EXPECT_EQ(ncdf_find_cause(table, NC_EBADID), &table[0]);
    // NC_EPERM has no row, so the search stops at the row with code 0, which closes the table.
    // Comparing addresses shows that the result points into the caller's table.
    EXPECT_EQ(ncdf_find_cause(table, NC_EPERM), &table[1]);
    // Zero is the default row's own code, so it ends up there too.
    EXPECT_EQ(ncdf_find_cause(table, 0), &table[1]);
}

// ---- Types and values ----------------------------------------------------------

TEST_F(Helpers, GetTypeCountsTheTypeKeywords) {
    // One column for each of the six type flags, in the order BYTE, CHAR, SHORT, LONG, FLOAT,
    // DOUBLE, then the expected type.
    struct Case {
        int b, c, s, l, f, d;
        int want; // -1: too many
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, NC_FLOAT},
        {1, 0, 0, 0, 0, 0, NC_BYTE},
        {0, 1, 0, 0, 0, 0, NC_CHAR},
        {0, 0, 1, 0, 0, 0, NC_SHORT},
        {0, 0, 0, 1, 0, 0, NC_LONG},
        {0, 0, 0, 0, 1, 0, NC_FLOAT},
        {0, 0, 0, 0, 0, 1, NC_DOUBLE},
        {1, 0, 0, 0, 0, 1, -1},
        {0, 1, 1, 1, 0, 0, -1},
    };
    // clang-format on
    for (const Case &c : cases) {
        int got = 0;
        type_keys keys{};
        // flag is indexed by the library's type code. The l column goes to NC_INT, and the row
        // that expects NC_LONG still matches because netcdf.h defines NC_LONG as NC_INT.
        keys.flag[NC_BYTE] = c.b, keys.flag[NC_CHAR] = c.c, keys.flag[NC_SHORT] = c.s;
        keys.flag[NC_INT] = c.l, keys.flag[NC_FLOAT] = c.f, keys.flag[NC_DOUBLE] = c.d;
        // NC_FLOAT is the fallback for a call without any type keyword, which the first row
        // checks. The last two rows set two and three flags, and both must be refused.
        auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { got = get_type(keys, NC_FLOAT); });
        if (c.want == -1) {
            EXPECT_EQ(e.name, "VYR_M_NCDF_TOOMANY_TYPES");
            // This text has no routine name in front, unlike the other messages checked here.
            EXPECT_EQ(e.text, "Too many data types specified.");
        } else {
            EXPECT_EQ(e.name, "none");
            EXPECT_EQ(got, c.want);
        }
    }
    // The fallback comes back as given, even 0, which is NC_NAT and not a type, so a caller can
    // use it to tell that no type was named.
    run_body([](int, VYR_VPTR *, VYR_KW_ARGS *) { EXPECT_EQ(get_type(type_keys{}, 0), 0); });
}

// A flag and TYPE= name one type between them; two that disagree are "too
// many", a name of no type is refused with the list of names.
TEST_F(Helpers, GetTypeTakesTypeNames) {
    // Expected results below zero are markers for the two errors; they are not library types. The
    // rows show that names match in any case ("ubyte", "String"), and that the module's word for
    // NC_INT is LONG, so "INT" is refused.
    struct Case {
        int flag;         // the type whose flag is set, or NC_NAT
        const char *name; // TYPE=, or null
        int want;         // -1: too many; -2: unknown name
    };
    // clang-format off
    const Case cases[] = {
        {NC_NAT,    "ubyte",  NC_UBYTE},
        {NC_NAT,    "String", NC_STRING},
        {NC_NAT,    "LONG",   NC_INT},
        {NC_UINT64, nullptr,  NC_UINT64},
        {NC_USHORT, "USHORT", NC_USHORT},
        {NC_UINT,   "UINT64", -1},
        {NC_BYTE,   "UBYTE",  -1},
        {NC_NAT,    "INT",    -2},
        {NC_NAT,    "",       -2},
    };
    // clang-format on
    for (const Case &c : cases) {
        // A null name must not reach SCOPED_TRACE as a C string, so that row gets a label instead.
        SCOPED_TRACE(c.name ? c.name : "(no name)");
        Var name;
        if (c.name) name.str(c.name);
        int got = 0;
        type_keys keys{};
        // For NC_NAT this writes false into slot 0, so no flag is set and the name alone decides.
        keys.flag[c.flag] = c.flag != NC_NAT;
        auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
            // A null type_name means that TYPE= was not given; the empty string is a name that was
            // given and is refused.
            keys.type_name = c.name ? name.p() : nullptr;
            got = get_type(keys, NC_FLOAT);
        });
        // NC_UINT with "UINT64" lands here, while NC_USHORT with "USHORT" does not: a flag and a
        // name for the same type count as one.
        if (c.want == -1) {
            EXPECT_EQ(e.name, "VYR_M_NCDF_TOOMANY_TYPES");
        } else if (c.want == -2) {
            EXPECT_EQ(e.name, "VYR_M_NCDF_BADTYPENAME");
            // The name is quoted as the caller wrote it, so the empty name shows as two quotes
            // with nothing between them.
            EXPECT_EQ(e.text, "TEST_PRO: Unknown type \"" + std::string(c.name) +
                                  "\"; the types are BYTE, CHAR, SHORT, LONG, FLOAT, DOUBLE, UBYTE, "
                                  "USHORT, UINT, INT64, UINT64, STRING.");
        } else {
            EXPECT_EQ(e.name, "none");
            EXPECT_EQ(got, c.want);
        }
    }
}

// Checks the one table of types through each function that reads it. host is the runtime's type
// for a value, memory the library type of the buffer read into or written from. They differ from
// the file type where the host lacks an unsigned type: USHORT reaches 65535, too large for a
// 16-bit INT, so it is held in a 32-bit LONG and moved as NC_INT.
TEST_F(Helpers, TypeTables) {
    struct Row {
        int type;
        const char *name;
        int host;
        nc_type memory;
    };
    // clang-format off
    const Row rows[] = {
        {NC_BYTE,   "BYTE",   VYR_TYP_BYTE,   NC_BYTE},
        {NC_CHAR,   "CHAR",   VYR_TYP_BYTE,   NC_CHAR},
        {NC_SHORT,  "SHORT",  VYR_TYP_INT,    NC_SHORT},
        {NC_INT,    "LONG",   VYR_TYP_LONG,   NC_INT},
        {NC_FLOAT,  "FLOAT",  VYR_TYP_FLOAT,  NC_FLOAT},
        {NC_DOUBLE, "DOUBLE", VYR_TYP_DOUBLE, NC_DOUBLE},
        {NC_UBYTE,  "UBYTE",  VYR_TYP_BYTE,   NC_UBYTE},
        {NC_USHORT, "USHORT", VYR_TYP_LONG,   NC_INT},
        {NC_UINT,   "UINT",   VYR_TYP_INT64,  NC_INT64},
        {NC_INT64,  "INT64",  VYR_TYP_INT64,  NC_INT64},
        {NC_UINT64, "UINT64", VYR_TYP_INT64,  NC_INT64},
        {NC_STRING, "STRING", VYR_TYP_STRING, NC_STRING},
    };
    // clang-format on
    for (const Row &r : rows) {
        const ncdf_type *t = ncdf_type_of(r.type);
        // Stops the test before the row is dereferenced.
        ASSERT_NE(t, nullptr) << r.name;
        EXPECT_STREQ(t->name, r.name);
        EXPECT_STREQ(dataname(r.type), r.name);
        EXPECT_EQ(t->host, r.host) << r.name;
        EXPECT_EQ(host_type_of(r.type), r.host) << r.name;
        EXPECT_EQ(t->memory, r.memory) << r.name;
        // The way back: the name that dataname gives must lead to the same type code.
        EXPECT_EQ(type_by_name(r.name), r.type);
    }
    // NC_NAT and the user-defined types (whose ids start after the atomic ones).
    for (int t : {-1, 0, 13, 32, 100}) {
        // 13 is one past NC_STRING (12), the last atomic type, and 32 is the first id the library
        // gives a user-defined type. All of these must give null, a printable name and host type
        // 0, so a caller can test for them.
        EXPECT_EQ(ncdf_type_of(t), nullptr) << t;
        EXPECT_STREQ(dataname(t), "UNKNOWN");
        EXPECT_EQ(host_type_of(t), 0);
    }
}

// revdims hands back two things: the vector as INT64 in form, still in host order, and its
// elements reversed in a plain buffer, since netCDF lists the slowest dimension first. When form
// is a new temporary, the caller has to delete it; when it is the argument itself, it must be left
// alone.
TEST_F(Helpers, RevdimsReversesInto64Bits) {
    Var scalar, three("V"), eight, nine, shorts, wide, doubles;
    scalar.lng(7);
    three.vec<int64_t>(VYR_TYP_INT64, {10, 20, 30});
    // Positions past 2^31 and 2^32 come through whole, from integers and floats.
    wide.vec<int32_t>(VYR_TYP_LONG, {-5, 2147483647});
    // 4294967299 is 2^32 + 3, so passing through 32 bits would leave 3; 3e9 lies between 2^31 and
    // 2^32 and would turn negative.
    doubles.vec<double>(VYR_TYP_DOUBLE, {4294967299.0, 3e9});
    eight.vec<int32_t>(VYR_TYP_LONG, {1, 2, 3, 4, 5, 6, 7, 8});
    nine.vec<int32_t>(VYR_TYP_LONG, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    shorts.vec<int16_t>(VYR_TYP_INT, {4, 5});

    auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
        VYR_VPTR form = nullptr;
        int n = 0;
        // Eight elements is the most that revdims accepts, so a caller's buffer of eight is
        // enough.
        long buffer[8] = {};
        long *out = revdims(scalar.p(), &form, &n, buffer);
        EXPECT_EQ(out, buffer);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(buffer[0], 7);
        // The scalar is a LONG, so it is converted into a new one-element INT64 vector.
        EXPECT_NE(form, scalar.p());
        EXPECT_EQ(unit::show(*form), "INT64[1] 7");
        VYR_Deltmp(form);

        out = revdims(three.p(), &form, &n, nullptr); // its own buffer
        EXPECT_NE(out, buffer);
        EXPECT_EQ(n, 3);
        EXPECT_EQ(out[0], 30);
        EXPECT_EQ(out[1], 20);
        EXPECT_EQ(out[2], 10);
        EXPECT_EQ(form, three.p()); // already INT64: used in place, host order kept
        EXPECT_EQ(unit::show(*form), "INT64[3] 10 20 30");

        revdims(wide.p(), &form, &n, buffer);
        EXPECT_EQ(buffer[0], 2147483647);
        EXPECT_EQ(buffer[1], -5);
        VYR_Deltmp(form);
        revdims(doubles.p(), &form, &n, buffer);
        EXPECT_EQ(buffer[0], 3000000000L);
        EXPECT_EQ(buffer[1], 4294967299L);
        VYR_Deltmp(form);

        // Exactly at the limit, which must still be accepted; the first and last elements show the
        // full reversal.
        out = revdims(eight.p(), &form, &n, buffer);
        EXPECT_EQ(n, 8);
        EXPECT_EQ(buffer[0], 8);
        EXPECT_EQ(buffer[7], 1);

        out = revdims(shorts.p(), &form, &n, buffer);
        EXPECT_NE(form, shorts.p());
        EXPECT_EQ(form->type, VYR_TYP_INT64);
        EXPECT_EQ(buffer[0], 5);
        EXPECT_EQ(buffer[1], 4);
        VYR_Deltmp(form);

        buffer[0] = -99;
        // One element over the limit: this call must not return, so the ADD_FAILURE after it is
        // reached only when the check is missing.
        revdims(nine.p(), &form, &n, buffer);
        ADD_FAILURE() << "nine elements were accepted";
    });
    EXPECT_EQ(e.name, "VYR_M_BADARRDNUM");
    // The temporary made for eight is not deleted by hand, and one made for nine could not be, as
    // the error leaves the body. Both must be gone once the call has ended.
    EXPECT_EQ(vyr::rt::memory_stats().live_temps, 0);
}

TEST_F(Helpers, RevdimsWritesNothingPastEightEvenForHugeVectors) {
    Var big;
    std::vector<VYR_MEMINT> dims = {100000};
    vyr::rt::make_array(big.v, VYR_TYP_LONG, 1, dims.data(), VYR_ARR_INI_ZERO);
    // The ninth element lies just past what revdims may fill; its 42 would change if a write ran
    // over the end.
    long buffer[9] = {1, 1, 1, 1, 1, 1, 1, 1, 42};
    auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
        VYR_VPTR form = nullptr;
        int n = 0;
        revdims(big.p(), &form, &n, buffer);
    });
    // 100000 elements are refused in the same way as nine, and the checks below show that the
    // count is tested before anything is copied.
    EXPECT_EQ(e.name, "VYR_M_BADARRDNUM");
    EXPECT_EQ(buffer[0], 1); // nothing copied before the error
    EXPECT_EQ(buffer[8], 42);
}

TEST_F(Helpers, GetLenAndValueAddr) {
    Var abc, empty, shorts, strs, b, s, l, f, d, i64;
    abc.str("abc");
    empty.str("");
    shorts.vec<int16_t>(VYR_TYP_INT, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    strs.strs({"a", "bb"});
    // Only the type is set on b, s, f and i64: the length of a scalar follows from its type, and
    // the value is not needed.
    b.v.type = VYR_TYP_BYTE;
    s.v.type = VYR_TYP_INT;
    l.lng(1);
    f.v.type = VYR_TYP_FLOAT;
    d.dbl(1);
    i64.v.type = VYR_TYP_INT64;
    struct Case {
        Var *v;
        int len;
    };
    // Lengths are in bytes. "abc" gives 4, as the terminating zero is counted, yet an empty string
    // gives 0. Ten 16-bit integers give 20, and an array of strings gives 0.
    const Case cases[] = {{&abc, 4}, {&empty, 0}, {&shorts, 20}, {&strs, 0}, {&b, 1},
                          {&s, 2},   {&l, 4},     {&f, 4},       {&d, 8},    {&i64, 8}};
    for (const Case &c : cases) EXPECT_EQ(VYR_NCDFGetLen(c.v->p()), c.len) << unit::show(c.v->v);

    // An empty string has no characters to point at, so the address is null, in line with its
    // length of 0.
    EXPECT_EQ(VYR_NCDFValueAddr(empty.p()), nullptr);
    EXPECT_EQ(VYR_NCDFValueAddr(abc.p()), abc.v.value.str.s);
    EXPECT_EQ(VYR_NCDFValueAddr(shorts.p()), shorts.v.value.arr->data);
    // For a scalar the address is that of the value inside the variable, so it is valid only as
    // long as the variable is.
    EXPECT_EQ(VYR_NCDFValueAddr(d.p()), &d.v.value);
}

TEST_F(Helpers, StrStoreNeedsANamedVariable) {
    // A Var made with a name can be assigned to; one without a name stands for an expression or
    // constant.
    Var named("OUT"), constant;
    named.lng(5);
    constant.lng(5);
    auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { VYR_NCDFStrStore("text", named.p()); });
    EXPECT_EQ(e.name, "none");
    EXPECT_EQ(unit::show(named.v), "STRING 'text'");
    // The store must be refused before the target is touched, so constant still holds its LONG 5
    // afterwards.
    e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { VYR_NCDFStrStore("text", constant.p()); });
    EXPECT_EQ(e.name, "VYR_M_NOEXPR");
    EXPECT_EQ(unit::show(constant.v), "LONG 5");
}

TEST_F(Helpers, NcdfOk) {
    VYR_VPTR got = nullptr;
    auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
        // With 0 as second argument a -1 is passed on as an ordinary LONG result; with 1 the same
        // -1 ends the call, as the last run shows. The result is looked at inside the body, while
        // the call that made it is still running.
        got = ncdf_ok(-1, 0);
        EXPECT_EQ(unit::show(*got), "LONG -1");
        EXPECT_EQ(unit::show(*ncdf_ok(4, 1)), "LONG 4");
    });
    EXPECT_EQ(e.name, "none");
    e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { ncdf_ok(-1, 1); });
    EXPECT_EQ(e.name, "VYR_M_NCDF_OPFAILED");
    EXPECT_EQ(e.text, "TEST_PRO: Operation Failed.");
}

// ---- Ids ----------------------------------------------------------------------

class Ids : public Helpers {
protected:
    std::string dir;
    // Stays -1 until nccreate succeeds.
    int cdfid = -1;

    void SetUp() override {
        Helpers::SetUp();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/ncdf-ids-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The place in the table is reserved before ncdf_table_add, and a refusal stops the setup
        // before a file exists.
        ASSERT_TRUE(ncdf_table_reserve());
        cdfid = nccreate((dir + "/a.nc").c_str(), NC_CLOBBER);
        ASSERT_GE(cdfid, 0);
        // The library does not know the module's table, so a dataset created directly through it
        // has to be entered by hand.
        ncdf_table_add(cdfid, (dir + "/a.nc").c_str(), true);
        // The first dimension and the first variable of a dataset both get id 0, the number the
        // lookups by name expect below.
        ASSERT_EQ(ncdimdef(cdfid, "x", 3), 0);
        int dims[1] = {0};
        ASSERT_EQ(ncvardef(cdfid, "v", NC_FLOAT, 1, dims), 0);
    }
    void TearDown() override {
        ncclose(cdfid);
        // The table entry is separate from the library's handle and must be removed as well.
        ncdf_table_remove(ncdf_table_find(cdfid));
        std::system(("rm -rf " + dir).c_str());
        Helpers::TearDown();
    }
};

TEST_F(Ids, GetCdfidChecksTheDatasetIsOpen) {
    Var id, closed, negative, array;
    id.lng(cdfid);
    // Adding 65536 (2^16) leaves the low sixteen bits of a real id unchanged, so only the part
    // above them tells this id from an open one.
    closed.lng(cdfid + 65536);
    negative.lng(-1);
    // The one element is a valid id, so this argument can be refused only for being an array.
    array.vec<int32_t>(VYR_TYP_LONG, {cdfid});
    int got = 0;
    EXPECT_EQ(run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { got = get_cdfid(id.p()); }).name, "none");
    EXPECT_EQ(got, cdfid);
    for (Var *bad : {&closed, &negative}) {
        auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { get_cdfid(bad->p()); });
        EXPECT_EQ(e.name, "VYR_M_NCDF_BADCDFID");
        EXPECT_EQ(e.text, "TEST_PRO: " + std::to_string(bad->v.value.l) + " is not a valid cdfid.");
    }
    EXPECT_EQ(run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { get_cdfid(array.p()); }).name, "VYR_M_NOTSCALAR");
}

TEST_F(Ids, FirstCallWithAnArrayLeavesTheOptionsAlone) {
    Var array, id;
    array.vec<int32_t>(VYR_TYP_LONG, {1, 2});
    id.lng(cdfid);
    // Puts the module back to the state before its first call, whatever SetUp did to the flag.
    first_call = 0;
    vyr_ncopts = 2;
    // Under NC_FATAL the library's version 2 calls end the process on an error. A successful first
    // call must clear both bits, while a call whose argument is refused must leave them as they
    // are.
    ncopts = NC_VERBOSE | NC_FATAL;
    EXPECT_EQ(run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { get_cdfid(array.p()); }).name, "VYR_M_NOTSCALAR");
    EXPECT_EQ(first_call, 0);
    EXPECT_EQ(ncopts, NC_VERBOSE | NC_FATAL);
    EXPECT_EQ(run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { get_cdfid(id.p()); }).name, "none");
    EXPECT_EQ(first_call, 1);
    EXPECT_EQ(ncopts, 0);
    // The module's own setting is separate from the library's ncopts and must survive the first
    // call.
    EXPECT_EQ(vyr_ncopts, 2);
}

TEST_F(Ids, GetVaridAndGetDimid) {
    // Each row is one lookup in a dataset that holds only variable "v" and dimension "x". A number
    // is passed through unchecked: 7 comes back although nothing has that id. A missing name gives
    // -1 and does not end the call.
    struct Case {
        const char *what;
        bool dimension;
        const char *name; // null: the number 7
        int quiet;
        int want;
        int not_found;
        const char *note; // null: none
    };
    // clang-format off
    const Case cases[] = {
        {"variable by name",  false, "v",    0, 0,  0, nullptr},
        {"variable missing",  false, "w",    0, -1, 1, "TEST_PRO: Variable \"w\" not found."},
        {"variable empty",    false, "",     0, -1, 1, "TEST_PRO: Variable \"\" not found."},
        {"variable quiet",    false, "w",    1, -1, 1, nullptr},
        {"variable number",   false, nullptr, 0, 7, 0, nullptr},
        {"dimension by name", true,  "x",    0, 0,  0, nullptr},
        {"dimension missing", true,  "y",    0, -1, 0, "TEST_PRO: Dimension \"y\" not found. (NC_ERROR=-46)"},
        {"dimension quiet",   true,  "y",    1, -1, 0, nullptr},
        {"dimension number",  true,  nullptr, 0, 7, 0, nullptr},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Var arg;
        if (c.name)
            arg.str(c.name);
        else
            arg.lng(7);
        notes.clear();
        // Silencing removes only the message; the quiet rows still expect -1, and not_found still
        // set for a variable.
        vyr_ncopts = c.quiet ? 0 : NCDF_VERBOSE;
        // 99 is no expected result, so a value that was not written would fail the comparison.
        int got = 99, not_found = 99;
        auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
            ncerr = NC_EPERM; // a code left over from an earlier call must not matter
            got = c.dimension ? get_dimid(cdfid, arg.p()) : get_varid(cdfid, arg.p(), &not_found);
        });
        EXPECT_EQ(e.name, "none");
        EXPECT_EQ(got, c.want);
        if (!c.dimension) {
            EXPECT_EQ(not_found, c.not_found);
        }
        if (c.note) {
            // The dimension message ends in -46, the code of this lookup, and not in the -37 of
            // the NC_EPERM planted above.
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0], c.note);
        } else {
            EXPECT_TRUE(notes.empty());
        }
    }
    vyr_ncopts = NCDF_VERBOSE;
}

TEST_F(Ids, GetVaridOnAClosedDatasetNamesTheId) {
    Var name;
    name.str("v");
    // An id that is not open is no fatal error here: the lookup gives -1 and a message which,
    // unlike the one for a missing name, also names the bad id.
    int closed = cdfid + 65536;
    auto e = run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { EXPECT_EQ(get_varid(closed, name.p()), -1); });
    EXPECT_EQ(e.name, "none");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "TEST_PRO: Variable \"v\" not found, " + std::to_string(closed) + " is not a valid cdfid.");
}

TEST_F(Ids, StringArgument) {
    Var s, empty, number, array;
    s.str("abc");
    empty.str("");
    number.lng(3);
    array.strs({"a", "b"});
    run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) {
        EXPECT_STREQ(VYR_NCDFStringArg(s.p()), "abc");
        // An empty string comes back as "" and not as null, although VYR_NCDFValueAddr gives null
        // for the same value.
        EXPECT_STREQ(VYR_NCDFStringArg(empty.p()), "");
    });
    // A number is refused and not turned into text, and an array is refused even when its elements
    // are strings.
    EXPECT_EQ(run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { VYR_NCDFStringArg(number.p()); }).name,
              "VYR_M_REQSTR");
    EXPECT_EQ(run_body([&](int, VYR_VPTR *, VYR_KW_ARGS *) { VYR_NCDFStringArg(array.p()); }).name,
              "VYR_M_NOTSCALAR");
}

} // namespace
