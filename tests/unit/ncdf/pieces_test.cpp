// The piece walker (ncdf_first_piece, ncdf_next_piece in ncdf/hyperslab.cpp)
// that converted, decoded and packed reads and writes go through: for a
// table of shapes, offsets, strides and limits, the pieces must give every
// element of the selection once, in storage order, each piece a hyperslab of
// at most the limit, its place in the result the count of the elements
// before it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "hyperslab.h"

namespace {

struct WalkCase {
    const char *what;
    std::vector<long> start, count, stride; // netCDF order
    long most;                              // the limit of a piece
};

// clang-format off
const WalkCase cases[] = {
    {"one element",                 {0},          {1},          {1},       4},
    {"vector within the limit",     {2},          {10},         {1},       64},
    {"vector cut",                  {0},          {10},         {1},       3},
    {"vector cut evenly",           {5},          {12},         {2},       4},
    {"limit of one",                {1, 2},       {3, 4},       {1, 1},    1},
    {"matrix whole",                {0, 0},       {4, 5},       {1, 1},    20},
    {"matrix by rows",              {1, 3},       {4, 5},       {1, 1},    5},
    {"matrix by row groups",        {0, 0},       {7, 5},       {1, 1},    12},
    {"rows longer than the limit",  {0, 0},       {3, 10},      {1, 1},    4},
    {"strided matrix",              {1, 0},       {5, 4},       {3, 2},    6},
    {"cube cut in the middle",      {0, 1, 2},    {3, 4, 5},    {1, 1, 1}, 10},
    {"cube cut at the slowest",     {2, 0, 0},    {5, 2, 3},    {2, 1, 3}, 12},
    {"cube, fast run too long",     {0, 0, 0},    {2, 2, 9},    {1, 1, 1}, 4},
    {"four dimensions",             {1, 0, 2, 0}, {2, 3, 2, 5}, {1, 2, 1, 1}, 7},
    {"limit above the selection",   {0, 0, 0},    {2, 3, 4},    {1, 1, 1}, 1000},
    {"eight dimensions",            {0, 0, 0, 0, 0, 0, 0, 0},
                                    {2, 1, 3, 1, 2, 2, 1, 3},
                                    {1, 1, 2, 1, 1, 3, 1, 1}, 5},
};
// clang-format on

using Coords = std::array<long, VYR_MAX_ARRAY_DIM>;

// The file coordinates of every element of a box of counts from start by
// stride, in storage order (the last dimension fastest).
void each_element(int rank, const long *start, const long *count, const long *stride, std::vector<Coords> &out) {
    std::array<long, VYR_MAX_ARRAY_DIM> idx{};
    for (;;) {
        Coords c{};
        for (int d = 0; d < rank; d++) c[d] = start[d] + idx[d] * stride[d];
        out.push_back(c);
        int d = rank - 1;
        while (d >= 0 && ++idx[d] == count[d]) idx[d--] = 0;
        if (d < 0) return;
    }
}

TEST(PieceWalker, EveryElementOnceInStorageOrder) {
    for (const WalkCase &w : cases) {
        SCOPED_TRACE(w.what);
        const int rank = static_cast<int>(w.count.size());
        ncdf_selection sel = whole_first_elements();
        for (int d = 0; d < rank; d++) {
            sel.start[d] = w.start[d];
            sel.count[d] = w.count[d];
            sel.stride[d] = w.stride[d];
        }
        std::vector<Coords> expected, walked;
        each_element(rank, sel.start, sel.count, sel.stride, expected);

        ncdf_pieces p;
        ncdf_first_piece(&p, sel, rank, w.most);
        int pieces = 0;
        while (ncdf_next_piece(&p, sel)) {
            ASSERT_LT(++pieces, 10000) << "the walk does not end";
            size_t n = 1;
            for (int d = 0; d < rank; d++) n *= static_cast<size_t>(p.count[d]);
            EXPECT_EQ(p.n, n) << "piece " << pieces;
            EXPECT_LE(p.n, static_cast<size_t>(w.most)) << "piece " << pieces;
            EXPECT_EQ(p.first, walked.size()) << "piece " << pieces;
            // The piece is one hyperslab with the selection's stride.
            each_element(rank, p.start, p.count, sel.stride, walked);
            const ncdf_slab s = slab_of_piece(p, sel, rank);
            for (int d = 0; d < rank; d++) {
                EXPECT_EQ(s.start[d], static_cast<size_t>(p.start[d]));
                EXPECT_EQ(s.count[d], static_cast<size_t>(p.count[d]));
                EXPECT_EQ(s.stride[d], sel.stride[d]);
            }
        }
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(count_product(sel, rank), static_cast<int64_t>(expected.size()));
    }
}

} // namespace
