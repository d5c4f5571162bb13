// Internal to the interpreter: arrays of different shapes combined element
// by element (broadcasting).
//
// Two shapes broadcast when, dimension by dimension from the first, their
// lengths are equal or one of them is 1 (a missing trailing dimension
// counts as 1); the result has the larger length of each. No operand is
// copied out to the result's shape: a Plan walks the result in runs along
// its fastest dimensions and gives each operand's offset at the start of
// every run, along which the operand either moves with the result or stays
// on one element. Dimensions are merged into one run wherever every operand
// does the same along them, so 360 x 180 x 12 minus 360 x 180 is 12 runs of
// 64800 elements, in which the 2-D operand moves, and a plain same-shape
// operation one run of all the elements.
//
//     Shape to;
//     if (!broadcast_shapes(shape_of(a), shape_of(b), &to)) ... // SHAPE error
//     const Shape *from[] = {&sa, &sb};
//     Plan p(to, 2, from);
//     p.each_run([&](VYR_MEMINT first, const VYR_MEMINT *off) { ... p.moves(0) ... });
#pragma once

#include <algorithm>
#include <cassert>
#include <string>

#include "value.h"

namespace vyr::interp {

struct Shape {
    int n_dim = 0;
    VYR_MEMINT dims[VYR_MAX_ARRAY_DIM];
    VYR_MEMINT count() const {
        VYR_MEMINT n = 1;
        for (int k = 0; k < n_dim; k++) n *= dims[k];
        return n;
    }
    bool operator==(const Shape &o) const { return n_dim == o.n_dim && std::equal(dims, dims + n_dim, o.dims); }
};

inline Shape shape_of(const VYR_ARRAY &a) {
    Shape s;
    s.n_dim = a.n_dim;
    std::copy(a.dim, a.dim + a.n_dim, s.dims);
    return s;
}

// Whether a and b broadcast; *to receives the result's shape.
inline bool broadcast_shapes(const Shape &a, const Shape &b, Shape *to) {
    to->n_dim = std::max(a.n_dim, b.n_dim);
    for (int k = 0; k < to->n_dim; k++) {
        VYR_MEMINT x = k < a.n_dim ? a.dims[k] : 1, y = k < b.n_dim ? b.dims[k] : 1;
        if (x != y && x != 1 && y != 1) return false;
        to->dims[k] = std::max(x, y);
    }
    return true;
}

// "[360, 180, 12]".
inline std::string shape_text(const Shape &s) {
    std::string t = "[";
    for (int k = 0; k < s.n_dim; k++) t += (k ? ", " : "") + std::to_string(s.dims[k]);
    return t + "]";
}

class Plan {
public:
    static constexpr int max_operands = 32;

    // A walk over a result of shape `to` for n operands: from[i] is operand
    // i's shape, which broadcasts to `to`, or null for a scalar.
    Plan(const Shape &to, int n, const Shape *const *from) : n_(n) {
        assert(n >= 0 && n <= max_operands);
        VYR_MEMINT own[max_operands]; // each operand's storage stride at dimension k
        bool prev[max_operands];
        std::fill(own, own + n, VYR_MEMINT(1));
        for (int k = 0; k < to.n_dim; k++) {
            VYR_MEMINT d = to.dims[k];
            if (d > 1) {
                bool same = levels_ > 0;
                bool full[max_operands];
                for (int i = 0; i < n; i++) {
                    full[i] = from[i] && k < from[i]->n_dim && from[i]->dims[k] == d;
                    same = same && full[i] == prev[i];
                }
                if (same) {
                    len_[levels_ - 1] *= d;
                } else {
                    len_[levels_] = d;
                    for (int i = 0; i < n; i++) stride_[i][levels_] = full[i] ? own[i] : 0;
                    levels_++;
                }
                for (int i = 0; i < n; i++) prev[i] = full[i];
            }
            for (int i = 0; i < n; i++)
                if (from[i] && k < from[i]->n_dim) own[i] *= from[i]->dims[k];
        }
        if (levels_ == 0) { // one element in all
            len_[0] = 1;
            for (int i = 0; i < n; i++) stride_[i][0] = 0;
            levels_ = 1;
        }
    }

    // Whether operand i moves along a run (its elements lie side by side
    // there), or stays on one element for the whole run.
    bool moves(int i) const { return stride_[i][0] != 0; }
    VYR_MEMINT run_length() const { return len_[0]; }

    // f(first, off) for each run in storage order: first is the run's offset
    // in the result, off[i] the offset of operand i's element there.
    template <class F> void each_run(F f) const {
        VYR_MEMINT idx[VYR_MAX_ARRAY_DIM] = {};
        VYR_MEMINT off[max_operands] = {};
        VYR_MEMINT runs = 1;
        for (int j = 1; j < levels_; j++) runs *= len_[j];
        for (VYR_MEMINT r = 0, first = 0; r < runs; r++, first += len_[0]) {
            f(first, static_cast<const VYR_MEMINT *>(off));
            for (int j = 1; j < levels_; j++) {
                for (int i = 0; i < n_; i++) off[i] += stride_[i][j];
                if (++idx[j] < len_[j]) break;
                for (int i = 0; i < n_; i++) off[i] -= stride_[i][j] * len_[j];
                idx[j] = 0;
            }
        }
    }

private:
    int n_;
    int levels_ = 0;
    VYR_MEMINT len_[VYR_MAX_ARRAY_DIM];
    VYR_MEMINT stride_[max_operands][VYR_MAX_ARRAY_DIM];
};

} // namespace vyr::interp
