// How the module names the filters of a variable and reads BLOSC=: every
// known filter and one it does not know, with and without parameters, and
// the blosc forms taken and refused.
#include <gtest/gtest.h>

#include <string>

#include "filters.h"

namespace {

// One filter id with its parameters and the exact text expected; an empty parameter list must give
// no parentheses.
struct DescribeCase {
    unsigned id;
    std::vector<unsigned> params;
    const char *text;
};

TEST(Filters, DescribesEachFilterWithItsParameters) {
    const DescribeCase cases[] = {
        {2,     {},                           "SHUFFLE 2"},
        {1,     {4},                          "DEFLATE 1 (4)"},
        {32015, {3},                          "ZSTD 32015 (3)"},
        {307,   {9},                          "BZIP2 307 (9)"},
        {32004, {},                           "LZ4 32004"},
        {32001, {2, 2, 4, 4000, 5, 1, 1},     "BLOSC 32001 (2, 2, 4, 4000, 5, 1, 1)"},
        {32017, {1, 4294967295u},             "32017 (1, 4294967295)"}, // unknown: the id alone
        {4,     {},                           "SZIP 4"},
    };
    for (const DescribeCase &c : cases) {
        SCOPED_TRACE(c.text);
        char text[200];
        // The parameters go in as a count and a pointer, so a filter without any is passed with
        // count 0.
        ncdf_describe_filter(c.id, c.params.size(), c.params.data(), text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

// "BLOSC 32001" is 11 characters, so with the terminating null it fills the 12 bytes exactly and
// the parameter list is what gets cut.
TEST(Filters, ShortBufferIsCutNotOverrun) {
    unsigned params[7] = {2, 2, 4, 4000, 5, 1, 1};
    char text[12];
    ncdf_describe_filter(32001, 7, params, text, sizeof text);
    EXPECT_STREQ(text, "BLOSC 32001");
}

// For a refused text only given and taken count; the test moves on before it reads level,
// compressor or told.
struct BloscCase {
    const char *given;
    bool taken;
    unsigned level, compressor;
    const char *told; // NCDF_VARSTORAGEINQ's BLOSC for what was taken
};

// Case does not matter, a missing level means 5, and levels run from 0 to 9: 10, -1, an empty
// level and trailing characters are refused.
TEST(Filters, BloscTakesACompressorAndALevel) {
    const BloscCase cases[] = {
        {"LZ4",      true,  5, 1, "LZ4:5"},
        {"zstd:3",   true,  3, 5, "ZSTD:3"},
        {"BloscLZ:0", true, 0, 0, "BLOSCLZ:0"},
        {"lz4hc:9",  true,  9, 2, "LZ4HC:9"},
        {"zlib",     true,  5, 4, "ZLIB:5"},
        {"snappy",   false, 0, 0, nullptr}, // not in Debian's blosc
        {"lz4:10",   false, 0, 0, nullptr},
        {"lz4:-1",   false, 0, 0, nullptr},
        {"lz4:",     false, 0, 0, nullptr},
        {"lz4:3x",   false, 0, 0, nullptr},
        {"",         false, 0, 0, nullptr},
        {"a-name-much-longer-than-any-compressor-of-blosc", false, 0, 0, nullptr},
    };
    for (const BloscCase &c : cases) {
        SCOPED_TRACE(c.given);
        ncdf_filter f{};
        char why[300] = "";
        ASSERT_EQ(ncdf_blosc_filter(c.given, &f, why, sizeof why), c.taken);
        if (!c.taken) {
            // A refusal must also explain itself in why, which starts out empty for each case.
            EXPECT_NE(std::string(why).find("BLOSC '"), std::string::npos);
            continue;
        }
        EXPECT_EQ(f.id, 32001u);
        // Fatal, because entries 4 to 6 are read next.
        ASSERT_EQ(f.nparams, 7u);
        EXPECT_EQ(f.params[4], c.level);
        EXPECT_EQ(f.params[5], 1u); // byte shuffle inside
        EXPECT_EQ(f.params[6], c.compressor);
        char told[40];
        // Turns the parameters back into text: "lz4hc:9" is stored as level 9 and compressor 2,
        // and is told as "LZ4HC:9".
        ncdf_describe_blosc(f.nparams, f.params, told, sizeof told);
        EXPECT_STREQ(told, c.told);
    }
}

} // namespace
