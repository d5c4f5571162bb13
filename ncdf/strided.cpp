// Strided reads. The library's strided call reads a classic file one
// element at a time (some 40 to 60 ns each), while reading a contiguous run
// costs under a nanosecond an element. So a strided selection is read here
// as the data that enclose it, in blocks of bounded size, and the selected
// elements are picked from each block in memory.
//
// A plan reads the k innermost dimensions as blocks: for every selected
// index of the outer dimensions, one block spans from the first to the last
// selected index of each inner dimension (the unselected ones in between are
// read too). k = 1 reads rows, k = 2 planes, and so on; a block larger than
// the scratch bound is read as several pieces along its outermost dimension.
// With stride 1 in every block dimension a block is read straight into the
// result. The plan of least estimated cost wins, and the library's own call
// is one of the candidates: it wins for very large strides, where the
// enclosing data are mostly unselected.
//
//     ncdf_get_strided(cdfid, varid, NC_FLOAT, 3, start, count, stride, data);
#include "strided.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>


// For the tests: the same read with another scratch bound, and, when
// ours_only is set, with the best of our own plans even where the library's
// call would be cheaper.
int ncdf_get_strided_within(int cdfid, int varid, nc_type type, int rank, const long *start,
                            const long *count, const long *stride, void *data, size_t limit,
                            bool ours_only);

namespace {

// Costs in nanoseconds, measured on classic files in the page cache: one
// library read call, each contiguous run of the file it reads, a byte read,
// an element picked; and an element read by the library's strided call,
// which grows with the distance between neighbouring elements (40 ns for
// neighbours in one block of the file, some 340 for neighbours 2000 bytes
// or more apart). A plan of ours must promise a fifth off the library's
// cost: near a tie the estimate is not to be trusted.
constexpr double call_ns = 1000;
constexpr double run_ns = 150;
constexpr double byte_ns = 0.2;
constexpr double pick_ns = 1.5;
constexpr double library_element_ns = 40;
constexpr double library_gap_byte_ns = 0.15;
constexpr double library_gap_cap = 2000;
constexpr double margin = 0.8;

struct plan {
    int k = 0;         // dimensions read as blocks; 0: the library's strided call
    bool direct = false; // stride 1 in every block dimension: no scratch
    size_t per_read = 0; // selected indices of dimension rank-k per read
};

// The selection, as size_t, with the span each dimension encloses.
struct selection {
    int rank;
    size_t esize;
    size_t start[NC_MAX_VAR_DIMS];
    size_t count[NC_MAX_VAR_DIMS];
    size_t stride[NC_MAX_VAR_DIMS];
    size_t span[NC_MAX_VAR_DIMS]; // from the first to the last selected index, inclusive
};

// The element width of the variable's type in memory, or 0 for a type whose
// elements are not plain values (strings and the user-defined types): those
// are left to the library.
size_t plain_width(int cdfid, nc_type type) {
    if (type < NC_BYTE || type > NC_UINT64) return 0;
    size_t size = 0;
    if (nc_inq_type(cdfid, type, nullptr, &size) != NC_NOERR) return 0;
    return size;
}

// Whether the library reads this dataset's strided selections element by
// element: the classic formats do; netCDF-4 hands the selection to HDF5 whole.
bool library_reads_by_element(int cdfid) {
    int format = 0;
    if (nc_inq_format(cdfid, &format) != NC_NOERR) return false;
    return format == NC_FORMAT_CLASSIC || format == NC_FORMAT_64BIT_OFFSET ||
           format == NC_FORMAT_CDF5;
}

plan choose(const selection &s, size_t limit, bool ours_only) {
    const int r = s.rank;
    double selected = 1;
    for (int i = 0; i < r; i++) selected *= static_cast<double>(s.count[i]);
    // The bytes from one selected element to the next in the file.
    double gap = s.count[r - 1] > 1 ? static_cast<double>(s.stride[r - 1] * s.esize) : library_gap_cap;
    if (gap > library_gap_cap) gap = library_gap_cap;
    plan best;
    double best_cost = margin * (selected * (library_element_ns + gap * library_gap_byte_ns) + call_ns);
    if (ours_only) best_cost = 1e300;

    double slice = 1; // elements enclosed by the dimensions inside d0
    bool direct = true;
    for (int k = 1; k <= r; k++) {
        const int d0 = r - k;
        if (k > 1) slice *= static_cast<double>(s.span[d0 + 1]);
        direct = direct && s.stride[d0] == 1;
        double outer = 1;
        for (int i = 0; i < d0; i++) outer *= static_cast<double>(s.count[i]);

        size_t per_read;
        if (direct) {
            per_read = s.count[d0];
        } else {
            // A slice of the block's outermost dimension must fit.
            double slice_bytes = slice * static_cast<double>(s.esize);
            if (slice_bytes > static_cast<double>(limit)) break;
            size_t slices = limit / static_cast<size_t>(slice_bytes);
            per_read = (slices - 1) / s.stride[d0] + 1;
            if (per_read > s.count[d0]) per_read = s.count[d0];
        }
        double reads = outer * static_cast<double>((s.count[d0] + per_read - 1) / per_read);
        double rows = outer * static_cast<double>(direct ? s.count[d0] : s.span[d0]) * slice /
                      static_cast<double>(direct ? s.count[r - 1] : s.span[r - 1]);
        double bytes = outer * static_cast<double>(direct ? s.count[d0] : s.span[d0]) * slice *
                       static_cast<double>(s.esize);
        double cost = reads * call_ns + rows * run_ns + bytes * byte_ns + (direct ? 0 : selected * pick_ns);
        if (cost < best_cost) {
            best_cost = cost;
            best.k = k;
            best.direct = direct;
            best.per_read = per_read;
        }
    }
    return best;
}

// Copies n elements of width W, every step-th of src, to dst.
template <size_t W>
void pick_run(char *dst, const char *src, size_t n, size_t step) {
    if (step == 1) {
        std::memcpy(dst, src, n * W);
        return;
    }
    for (size_t i = 0; i < n; i++) std::memcpy(dst + i * W, src + i * step * W, W);
}

void pick_run_any(char *dst, const char *src, size_t n, size_t step, size_t w) {
    switch (w) {
    case 1: pick_run<1>(dst, src, n, step); return;
    case 2: pick_run<2>(dst, src, n, step); return;
    case 4: pick_run<4>(dst, src, n, step); return;
    case 8: pick_run<8>(dst, src, n, step); return;
    default:
        for (size_t i = 0; i < n; i++) std::memcpy(dst + i * w, src + i * step * w, w);
    }
}

// Picks the selected elements of a block in scratch into dst, contiguous.
// Dimension d of the block holds ext[d] elements, of which n[d] are picked,
// every stride[d]-th; src_step[d] is the distance in elements between two
// neighbours of dimension d in the block.
struct block_shape {
    int first, last; // the block's dimensions
    size_t n[NC_MAX_VAR_DIMS];
    size_t src_step[NC_MAX_VAR_DIMS];
};

char *pick(const selection &s, const block_shape &b, int d, char *dst, const char *src) {
    if (d == b.last) {
        pick_run_any(dst, src, b.n[d], s.stride[d], s.esize);
        return dst + b.n[d] * s.esize;
    }
    for (size_t j = 0; j < b.n[d]; j++)
        dst = pick(s, b, d + 1, dst, src + j * s.stride[d] * b.src_step[d] * s.esize);
    return dst;
}

// Carries out p; returns the first library status that is not NC_NOERR.
int run(int cdfid, int varid, const selection &s, const plan &p, char *data, char *scratch) {
    const int r = s.rank;
    const int d0 = r - p.k;
    size_t inner_selected = 1; // result elements per selected index of d0
    for (int i = d0 + 1; i < r; i++) inner_selected *= s.count[i];

    size_t at[NC_MAX_VAR_DIMS] = {}; // odometer over the outer dimensions
    size_t first[NC_MAX_VAR_DIMS], edge[NC_MAX_VAR_DIMS];
    for (int i = d0 + 1; i < r; i++) {
        first[i] = s.start[i];
        edge[i] = p.direct ? s.count[i] : s.span[i];
    }
    block_shape b;
    b.first = d0;
    b.last = r - 1;
    for (int i = d0 + 1; i < r; i++) b.n[i] = s.count[i];

    size_t outer_index = 0; // the linear index of the outer position in the result
    for (;;) {
        for (int i = 0; i < d0; i++) {
            first[i] = s.start[i] + at[i] * s.stride[i];
            edge[i] = 1;
        }
        for (size_t j0 = 0; j0 < s.count[d0]; j0 += p.per_read) {
            size_t n = s.count[d0] - j0 < p.per_read ? s.count[d0] - j0 : p.per_read;
            first[d0] = s.start[d0] + j0 * s.stride[d0];
            edge[d0] = p.direct ? n : (n - 1) * s.stride[d0] + 1;
            char *dst = data + (outer_index * s.count[d0] + j0) * inner_selected * s.esize;
            int status = nc_get_vara(cdfid, varid, first, edge, p.direct ? dst : scratch);
            if (status != NC_NOERR) return status;
            if (p.direct) continue;
            b.n[d0] = n;
            size_t step = 1;
            for (int i = r - 1; i >= d0; i--) {
                b.src_step[i] = step;
                step *= edge[i];
            }
            pick(s, b, d0, dst, scratch);
        }
        // The next outer position, last dimension fastest.
        int i = d0 - 1;
        while (i >= 0 && ++at[i] == s.count[i]) at[i--] = 0;
        if (i < 0) break;
        outer_index++;
    }
    return NC_NOERR;
}

// The bytes of scratch a plan needs.
size_t scratch_bytes(const selection &s, const plan &p) {
    if (p.direct) return 0;
    const int d0 = s.rank - p.k;
    size_t n = (p.per_read - 1) * s.stride[d0] + 1;
    for (int i = d0 + 1; i < s.rank; i++) n *= s.span[i];
    return n * s.esize;
}

int library_call(int cdfid, int varid, const long *start, const long *count, const long *stride,
                 void *data) {
    ncerr = 0;
    return ncvargetg(cdfid, varid, start, count, stride, nullptr, data);
}

} // namespace

int ncdf_get_strided_within(int cdfid, int varid, nc_type type, int rank, const long *start,
                            const long *count, const long *stride, void *data, size_t limit,
                            bool ours_only) {
    selection s;
    s.rank = rank;
    s.esize = plain_width(cdfid, type);
    bool ours = rank >= 1 && rank <= NC_MAX_VAR_DIMS && s.esize > 0 && library_reads_by_element(cdfid);
    for (int i = 0; ours && i < rank; i++) {
        // Anything the library would refuse is the library's to answer: it
        // takes strides in the int range only, even where a count of 1
        // leaves the stride unused.
        ours = start[i] >= 0 && count[i] >= 1 && stride[i] >= 1 && stride[i] <= INT_MAX;
        if (!ours) break;
        s.start[i] = static_cast<size_t>(start[i]);
        s.count[i] = static_cast<size_t>(count[i]);
        s.stride[i] = static_cast<size_t>(stride[i]);
        s.span[i] = (s.count[i] - 1) * s.stride[i] + 1;
    }
    if (!ours) return library_call(cdfid, varid, start, count, stride, data);

    plan p = choose(s, limit, ours_only);
    if (p.k == 0) return library_call(cdfid, varid, start, count, stride, data);
    size_t need = scratch_bytes(s, p);
    char *scratch = nullptr;
    if (need) {
        scratch = static_cast<char *>(std::malloc(need));
        if (!scratch) return library_call(cdfid, varid, start, count, stride, data);
    }
    int status = run(cdfid, varid, s, p, static_cast<char *>(data), scratch);
    std::free(scratch);
    // A failure, whatever its cause, is the library's call's to report: it
    // says what it would have said for the whole selection.
    if (status != NC_NOERR) return library_call(cdfid, varid, start, count, stride, data);
    return 0;
}

int ncdf_get_strided(int cdfid, int varid, nc_type type, int rank, const long *start,
                     const long *count, const long *stride, void *data) {
    return ncdf_get_strided_within(cdfid, varid, type, rank, start, count, stride, data,
                                   ncdf_strided_scratch_limit, false);
}
