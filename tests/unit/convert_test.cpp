// Conversions between host types, as tables: truncation, NaN, infinities,
// overflow and wrapping, strings both ways, BYTE arrays to strings, the
// byte conversion of strings, and the text of numbers.
#include <cmath>
#include <limits>

#include "unit_support.h"

using namespace unit;
using vyr::rt::convert_value;

namespace {

// Runs each table row through two routes, the internal function and the host call, and compares
// the text from show(), or the name of the error raised, with one expected string. A row's maker
// fills a fresh Var for every run, so no case depends on an earlier one. converted() also compares
// the count of live arrays before and after, which catches arrays leaked by successful and failed
// conversions alike. The tests outside the tables cover what a row cannot express: converting in
// place, getting the same pointer back, and the wording of errors.
constexpr double inf = std::numeric_limits<double>::infinity();
// The underscore keeps the name apart from the nan() function of <cmath>.
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

// A source value, built by a small function so that the table stays flat.
using Make = void (*)(Var &);

// Type and value are template arguments, so each instance is a plain function that fits Make.
// Every case is compiled for each X but only the one for T runs, so X has to suit T alone.
// Floating-point arguments such as 2.9 need C++20.
template <int T, auto X> void scalar(Var &v) {
    v.v.type = T;
    switch (T) {
    case VYR_TYP_BYTE: v.v.value.c = static_cast<uint8_t>(X); break;
    case VYR_TYP_INT: v.v.value.i = static_cast<int16_t>(X); break;
    case VYR_TYP_LONG: v.v.value.l = static_cast<int32_t>(X); break;
    case VYR_TYP_INT64: v.v.value.l64 = static_cast<int64_t>(X); break;
    case VYR_TYP_FLOAT: v.v.value.f = static_cast<float>(X); break;
    case VYR_TYP_DOUBLE: v.v.value.d = static_cast<double>(X); break;
    }
}
// S must name an array with static storage, because a string literal cannot be a template
// argument.
template <const char *S> void text(Var &v) { v.str(S); }

// s_big lies above the INT64 maximum of 9223372036854775807, so it must give 0, while s_wrap is
// 2^32 + 1 and must wrap to 1 as a LONG. s_huge and s_tiny lie beyond the range of a double at
// either end and must become infinity and zero, not errors.
constexpr char s_42[] = " 42 ", s_neg[] = "\t-3.7  ", s_exp[] = "1e3", s_plus[] = "+5", s_abc[] = "abc",
               s_empty[] = "", s_tail[] = "12abc", s_hex[] = "0x10", s_real[] = "3.25", s_nan[] = "nan",
               s_inf[] = "-inf", s_huge[] = "1e999", s_big[] = "99999999999999999999", s_wrap[] = "4294967297",
               s_signs[] = "+-5", s_two[] = "5 6", s_blank[] = "   ", s_tiny[] = "1e-999";

// As LONG the four elements become 1, -1, 0 and 0: two truncations, then NaN and a value out of
// range.
void doubles(Var &v) { v.vec<double>(VYR_TYP_DOUBLE, {1.5, -1.5, nan_, 1e300}); }
// The 'x' after the zero must not show up in the string.
void bytes_hi(Var &v) { v.vec<uint8_t>(VYR_TYP_BYTE, {'H', 'i', 0, 'x'}); }
// The first dimension varies fastest and gives the length of each string, so the runs are a, b, 0
// and c, d, e, which become 'ab' and 'cde'.
void bytes_2d(Var &v) { v.vec<uint8_t>(VYR_TYP_BYTE, {'a', 'b', 0, 'c', 'd', 'e'}, {3, 2}); }
// The first dimension is used up as the string length, which leaves a 2x2 array of two-character
// strings.
void bytes_3d(Var &v) { v.vec<uint8_t>(VYR_TYP_BYTE, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, {2, 2, 2}); }
// As BYTE, -2 becomes 256 - 2 = 254 and 300 becomes 300 - 256 = 44.
void longs_2d(Var &v) { v.vec<int32_t>(VYR_TYP_LONG, {1, -2, 300, 4}, {2, 2}); }
void strings_ok(Var &v) { v.strs({"1", " 2.5", "-7"}); }
// The first element converts and the second does not, so the failure comes partway through an
// array.
void strings_bad(Var &v) { v.strs({"1", "x"}); }
void structure(Var &v) {
    std::string names[] = {"A"};
    Var a;
    a.lng(1);
    vyr::rt::make_struct(v.v, names, &a.v, 1);
}
// Leaves the Var as constructed; the rows using it expect VYR_M_UNDEFINED.
void undefined(Var &) {}

// Expected integers follow from truncating first and wrapping second: 300.7 becomes 300, then 300
// - 256 = 44 as a BYTE, and 70000 - 65536 = 4464 as a SHORT. A double of 1e19 is past the INT64
// range, so it gives 0 and is not wrapped.
struct ConvCase {
    const char *what;
    Make make;
    int type;
    const char *expect; // show() of the result, or the error's name
};

// clang-format off
const ConvCase conversions[] = {
    // Floats to integers: truncation toward zero; NaN, infinities and values
    // beyond the INT64 range give 0; then the integer wraps.
    {"2.9 to LONG",         scalar<VYR_TYP_DOUBLE, 2.9>,            VYR_TYP_LONG,   "LONG 2"},
    {"-2.9 to LONG",        scalar<VYR_TYP_DOUBLE, -2.9>,           VYR_TYP_LONG,   "LONG -2"},
    {"NaN to LONG",         scalar<VYR_TYP_DOUBLE, nan_>,           VYR_TYP_LONG,   "LONG 0"},
    {"inf to INT64",        scalar<VYR_TYP_DOUBLE, inf>,            VYR_TYP_INT64,  "INT64 0"},
    {"-inf to BYTE",        scalar<VYR_TYP_FLOAT, -inf>,            VYR_TYP_BYTE,   "BYTE 0"},
    {"1e19 to INT64",       scalar<VYR_TYP_DOUBLE, 1e19>,           VYR_TYP_INT64,  "INT64 0"},
    {"-2^63 to INT64",      scalar<VYR_TYP_DOUBLE, -0x1p63>,        VYR_TYP_INT64,  "INT64 -9223372036854775808"},
    {"2^32+1 to LONG",      scalar<VYR_TYP_DOUBLE, 4294967297.0>,   VYR_TYP_LONG,   "LONG 1"},
    {"300.7F to BYTE",      scalar<VYR_TYP_FLOAT, 300.7>,           VYR_TYP_BYTE,   "BYTE 44"},
    {"-1.5 to BYTE",        scalar<VYR_TYP_DOUBLE, -1.5>,           VYR_TYP_BYTE,   "BYTE 255"},
    // Integers wrap to the target width.
    {"300 to BYTE",         scalar<VYR_TYP_LONG, 300>,              VYR_TYP_BYTE,   "BYTE 44"},
    {"-1 to BYTE",          scalar<VYR_TYP_LONG, -1>,               VYR_TYP_BYTE,   "BYTE 255"},
    {"70000 to SHORT",      scalar<VYR_TYP_LONG, 70000>,            VYR_TYP_INT,    "SHORT 4464"},
    {"2^40+5 to LONG",      scalar<VYR_TYP_INT64, 1099511627781LL>, VYR_TYP_LONG,   "LONG 5"},
    {"255B to SHORT",       scalar<VYR_TYP_BYTE, 255>,              VYR_TYP_INT,    "SHORT 255"},
    {"-1S to INT64",        scalar<VYR_TYP_INT, -1>,                VYR_TYP_INT64,  "INT64 -1"},
    // To floats: beyond the float range is an infinity.
    {"1e300 to FLOAT",      scalar<VYR_TYP_DOUBLE, 1e300>,          VYR_TYP_FLOAT,  "FLOAT inf"},
    {"-1e300 to FLOAT",     scalar<VYR_TYP_DOUBLE, -1e300>,         VYR_TYP_FLOAT,  "FLOAT -inf"},
    {"FLT_MAX to FLOAT",    scalar<VYR_TYP_DOUBLE, 3.4028234663852886e38>, VYR_TYP_FLOAT, "FLOAT 3.4028235e+38"},
    {"1.5F to DOUBLE",      scalar<VYR_TYP_FLOAT, 1.5>,             VYR_TYP_DOUBLE, "DOUBLE 1.5"},
    {"7 to DOUBLE",         scalar<VYR_TYP_LONG, 7>,                VYR_TYP_DOUBLE, "DOUBLE 7.0"},
    {"2^62 to FLOAT",       scalar<VYR_TYP_INT64, 4611686018427387904LL>, VYR_TYP_FLOAT, "FLOAT 4.611686e+18"},
    // Strings to numbers: the whole text, blanks aside, must be a number.
    {"' 42 ' to LONG",      text<s_42>,    VYR_TYP_LONG,   "LONG 42"},
    {"'-3.7' to LONG",      text<s_neg>,   VYR_TYP_LONG,   "LONG -3"},
    {"'1e3' to SHORT",      text<s_exp>,   VYR_TYP_INT,    "SHORT 1000"},
    {"'+5' to BYTE",        text<s_plus>,  VYR_TYP_BYTE,   "BYTE 5"},
    {"'3.25' to DOUBLE",    text<s_real>,  VYR_TYP_DOUBLE, "DOUBLE 3.25"},
    {"'3.25' to FLOAT",     text<s_real>,  VYR_TYP_FLOAT,  "FLOAT 3.25"},
    {"'nan' to DOUBLE",     text<s_nan>,   VYR_TYP_DOUBLE, "DOUBLE nan"},
    {"'-inf' to FLOAT",     text<s_inf>,   VYR_TYP_FLOAT,  "FLOAT -inf"},
    {"'1e999' to DOUBLE",   text<s_huge>,  VYR_TYP_DOUBLE, "DOUBLE inf"},
    {"'1e-999' to DOUBLE",  text<s_tiny>,  VYR_TYP_DOUBLE, "DOUBLE 0.0"},
    {"'1e999' to FLOAT",    text<s_huge>,  VYR_TYP_FLOAT,  "FLOAT inf"},
    {"'1e999' to LONG",     text<s_huge>,  VYR_TYP_LONG,   "LONG 0"},
    {"huge text to INT64",  text<s_big>,   VYR_TYP_INT64,  "INT64 0"},
    {"'2^32+1' to LONG",    text<s_wrap>,  VYR_TYP_LONG,   "LONG 1"},
    {"'abc' to LONG",       text<s_abc>,   VYR_TYP_LONG,   "VYR_M_CONVERSION"},
    {"'' to LONG",          text<s_empty>, VYR_TYP_LONG,   "VYR_M_CONVERSION"},
    {"blanks to LONG",      text<s_blank>, VYR_TYP_LONG,   "VYR_M_CONVERSION"},
    {"'12abc' to LONG",     text<s_tail>,  VYR_TYP_LONG,   "VYR_M_CONVERSION"},
    {"'0x10' to LONG",      text<s_hex>,   VYR_TYP_LONG,   "VYR_M_CONVERSION"},
    {"'+-5' to LONG",       text<s_signs>, VYR_TYP_LONG,   "VYR_M_CONVERSION"},
    {"'5 6' to DOUBLE",     text<s_two>,   VYR_TYP_DOUBLE, "VYR_M_CONVERSION"},
    // Numbers to strings, as PRINT writes them.
    {"-3 to STRING",        scalar<VYR_TYP_LONG, -3>,     VYR_TYP_STRING, "STRING '-3'"},
    {"3.0 to STRING",       scalar<VYR_TYP_DOUBLE, 3.0>,  VYR_TYP_STRING, "STRING '3.0'"},
    {"0.1F to STRING",      scalar<VYR_TYP_FLOAT, 0.1f>,  VYR_TYP_STRING, "STRING '0.1'"},
    {"1e20 to STRING",      scalar<VYR_TYP_DOUBLE, 1e20>, VYR_TYP_STRING, "STRING '1e+20'"},
    {"65B to STRING",       scalar<VYR_TYP_BYTE, 65>,     VYR_TYP_STRING, "STRING '65'"},
    // BYTE arrays to strings: up to the first zero, one per run.
    {"BYTE vector",         bytes_hi,      VYR_TYP_STRING, "STRING 'Hi'"},
    {"3x2 BYTE",            bytes_2d,      VYR_TYP_STRING, "STRING[2] 'ab' 'cde'"},
    {"2x2x2 BYTE",          bytes_3d,      VYR_TYP_STRING, "STRING[2x2] 'ab' 'cd' 'ef' 'gh'"},
    // Arrays keep their shape.
    {"DOUBLE[4] to LONG",   doubles,       VYR_TYP_LONG,   "LONG[4] 1 -1 0 0"},
    {"LONG 2x2 to BYTE",    longs_2d,      VYR_TYP_BYTE,   "BYTE[2x2] 1 254 44 4"},
    {"LONG 2x2 to STRING",  longs_2d,      VYR_TYP_STRING, "STRING[2x2] '1' '-2' '300' '4'"},
    {"STRING[3] to DOUBLE", strings_ok,    VYR_TYP_DOUBLE, "DOUBLE[3] 1.0 2.5 -7.0"},
    {"STRING[2] bad",       strings_bad,   VYR_TYP_LONG,   "VYR_M_CONVERSION"},
    // Structures and undefined values.
    {"struct to LONG",      structure,     VYR_TYP_LONG,   "VYR_M_CONVERSION"},
    {"struct to STRING",    structure,     VYR_TYP_STRING, "VYR_M_CONVERSION"},
    {"LONG to STRUCT",      scalar<VYR_TYP_LONG, 1>, VYR_TYP_STRUCT, "VYR_M_CONVERSION"},
    {"undefined to LONG",   undefined,     VYR_TYP_LONG,   "VYR_M_UNDEFINED"},
};
// clang-format on

std::string converted(const ConvCase &c, bool through_host) {
    Var src, dst;
    c.make(src);
    // Counted after the source is made, so an array that belongs to the source is in both counts
    // and cancels out.
    int64_t arrays = vyr::rt::memory_stats().live_arrays;
    std::string got;
    try {
        if (through_host) {
            VYR_VPTR r = VYR_VarTypeConvert(src.p(), c.type);
            got = show(*r);
            // The call may return the source itself when no conversion is needed, and only a
            // separate result is a temporary to delete.
            if (r != src.p()) VYR_Deltmp(r);
        } else {
            convert_value(dst.v, src.v, c.type);
            got = show(dst.v);
            // Needed before the count below, which would otherwise include the result's own array.
            vyr::rt::clear_value(dst.v);
        }
    } catch (const vyr::rt::Error &e) {
        // The name takes the place of the result text, so one column of the table can expect
        // either.
        got = e.name;
    }
    // Reached after an error too, so a conversion that fails halfway, as for strings_bad, must
    // have freed its partial result.
    EXPECT_EQ(vyr::rt::memory_stats().live_arrays, arrays) << c.what << ": nothing left behind";
    return got;
}

TEST(Conversions, TableOfCases) {
    for (const ConvCase &c : conversions) {
        EXPECT_EQ(converted(c, false), c.expect) << c.what;
        EXPECT_EQ(converted(c, true), c.expect) << c.what << " (VYR_VarTypeConvert)";
    }
}

TEST(Conversions, InPlaceAndSameType) {
    Var v;
    v.vec<double>(VYR_TYP_DOUBLE, {2.5, -0.5});
    // Source and destination are the same variable, so the old array has to be read completely
    // before it is replaced. 2.5 gives 2, and -0.5 truncates to 0, not -1.
    convert_value(v.v, v.v, VYR_TYP_INT);
    EXPECT_EQ(show(v.v), "SHORT[2] 2 0");
    EXPECT_EQ(v.v.flags & VYR_V_CONST, VYR_V_CONST);
    // The value is already SHORT by now, so the very same pointer comes back and there is no
    // temporary to delete.
    EXPECT_EQ(VYR_VarTypeConvert(v.p(), VYR_TYP_INT), v.p());
}

TEST(Conversions, ErrorsNameTheValue) {
    // The name given here has to appear at the start of the error text.
    Var s{"S"};
    s.str("abc");
    vyr::rt::Error e = error_of([&] { VYR_VarTypeConvert(s.p(), VYR_TYP_FLOAT); });
    EXPECT_EQ(e.text, "S cannot be converted to FLOAT ('abc' is not a number).");
    // The expected code is looked up, so the test does not depend on its number.
    EXPECT_EQ(e.code, vyr::rt::host_error_code(vyr::rt::HostError::CONVERSION));
    Var u{"U"};
    e = error_of([&] { VYR_LongScalar(u.p()); });
    EXPECT_EQ(e.name, "VYR_M_UNDEFINED");
    EXPECT_EQ(e.text, "U is undefined.");
}

// Has no type column because the target is BYTE in each row.
struct ByteCase {
    const char *what;
    Make make;
    const char *expect;
};

constexpr char s_ab[] = "AB";
// The longest string sets the first dimension to 2 and shorter ones are filled with zeros: 97 98,
// then 99 0, then 0 0.
void strings_pad(Var &v) { v.strs({"ab", "c", ""}); }

// clang-format off
const ByteCase byte_cases[] = {
    {"'AB'",           text<s_ab>,                "BYTE[2] 65 66"},
    {"''",             text<s_empty>,             "BYTE 0"},
    {"'12' as text",   text<s_42>,                "BYTE[4] 32 52 50 32"},
    {"258",            scalar<VYR_TYP_LONG, 258>, "BYTE 2"},
    {"2.9",            scalar<VYR_TYP_DOUBLE, 2.9>, "BYTE 2"},
    {"STRING[3]",      strings_pad,               "BYTE[2x3] 97 98 99 0 0 0"},
    {"struct",         structure,                 "VYR_M_CONVERSION"},
    {"undefined",      undefined,                 "VYR_M_UNDEFINED"},
};
// clang-format on

TEST(Conversions, CvtByteGivesTheCharactersOfStrings) {
    // Strings give their character codes, not the number they spell: ' 42 ' becomes 32 52 50 32.
    // Numbers convert as usual, so 258 wraps to 2. The empty string gives a scalar 0 and not an
    // empty array.
    for (const ByteCase &c : byte_cases) {
        Var src;
        c.make(src);
        // VYR_CvtByte takes a count and an array of pointers; the address of v serves as an array
        // of one.
        VYR_VPTR v = src.p();
        std::string got;
        try {
            VYR_VPTR r = VYR_CvtByte(1, &v);
            got = show(*r);
            // No row has a BYTE source, so the result is not the source itself and can be deleted
            // without a check.
            VYR_Deltmp(r);
        } catch (const vyr::rt::Error &e) {
            got = e.name;
        }
        EXPECT_EQ(got, c.expect) << c.what;
        Var dst;
        // Both outcomes assign got again, so the text from the first route cannot satisfy the
        // second check.
        try {
            vyr::rt::convert_bytes(dst.v, src.v);
            got = show(dst.v);
        } catch (const vyr::rt::Error &e) {
            got = e.name;
        }
        EXPECT_EQ(got, c.expect) << c.what << " (convert_bytes)";
    }
    Var b;
    b.vec<uint8_t>(VYR_TYP_BYTE, {1, 2});
    VYR_VPTR v = b.p();
    EXPECT_EQ(VYR_CvtByte(1, &v), b.p()); // already BYTE: the value itself
}

TEST(Conversions, LongScalar) {
    // a is never given a value, so it serves as the undefined argument below.
    Var a, s, d, arr;
    s.str(" 12 ");
    d.dbl(-3.9);
    // A single element still makes an array, so it must be refused with VYR_M_NOTSCALAR and not
    // read as 1.
    arr.vec<int32_t>(VYR_TYP_LONG, {1});
    EXPECT_EQ(VYR_LongScalar(s.p()), 12);
    EXPECT_EQ(VYR_LongScalar(d.p()), -3);
    EXPECT_EQ(error_of([&] { VYR_LongScalar(arr.p()); }).name, "VYR_M_NOTSCALAR");
    EXPECT_EQ(error_of([&] { VYR_LongScalar(a.p()); }).name, "VYR_M_UNDEFINED");
    EXPECT_EQ(error_of([&] { VYR_VarEnsureSimple(arr.p()); }).name, "VYR_M_NOTSCALAR");
    VYR_VarEnsureSimple(s.p()); // returns for a simple scalar
}

// x is a double for both types; FLOAT rows are narrowed in the test before the text is made.
struct TextCase {
    int type;
    double x;
    const char *expect;
};

// clang-format off
const TextCase texts[] = {
    {VYR_TYP_DOUBLE, 1.5,     "1.5"},     {VYR_TYP_DOUBLE, 3,       "3.0"},
    {VYR_TYP_DOUBLE, 1100,    "1100.0"},  {VYR_TYP_DOUBLE, 1e20,    "1e+20"},
    {VYR_TYP_DOUBLE, 2.5e-7,  "2.5e-07"}, {VYR_TYP_DOUBLE, 0.0025,  "0.0025"},
    {VYR_TYP_DOUBLE, -0.0,    "-0.0"},    {VYR_TYP_DOUBLE, nan_,    "nan"},
    {VYR_TYP_DOUBLE, -nan_,   "nan"},     {VYR_TYP_DOUBLE, -inf,    "-inf"},
    {VYR_TYP_FLOAT,  0.1,     "0.1"},     {VYR_TYP_FLOAT,  inf,     "inf"},
    {VYR_TYP_FLOAT,  16777216, "16777216.0"},
};
// clang-format on

TEST(Conversions, TextOfNumbers) {
    for (const TextCase &c : texts) {
        VYR_ALLTYPES v{};
        // Narrowing turns 0.1 into the nearest float, about 0.1000000015, and the text must still
        // be "0.1", with no digits beyond float precision.
        if (c.type == VYR_TYP_FLOAT) v.f = static_cast<float>(c.x);
        else v.d = c.x;
        EXPECT_EQ(vyr::rt::scalar_text(c.type, v), c.expect) << c.x;
    }
    VYR_ALLTYPES v{};
    // Above 127, so reading the byte as signed would give -56.
    v.c = 200;
    EXPECT_EQ(vyr::rt::scalar_text(VYR_TYP_BYTE, v), "200");
    // Its magnitude does not fit in an INT64, so code that negates the value before writing the
    // digits would overflow.
    v.l64 = INT64_MIN;
    EXPECT_EQ(vyr::rt::scalar_text(VYR_TYP_INT64, v), "-9223372036854775808");
}

} // namespace
