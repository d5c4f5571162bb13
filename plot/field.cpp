// IMAGE and CONTOUR: a 2-D field z, on the coordinates x and y (vectors of
// z's two dimensions, rising or falling, evenly spaced or not) or on its
// indices. IMAGE shows each value as a cell around its x, y, coloured by a
// colour map with a colour bar beside the frame; CONTOUR draws lines at
// levels, or fills the bands between them.
//
//     IMAGE, sst, lon, lat, /COASTLINES, BARTITLE='K', TITLE='Sea surface temperature'
//     CONTOUR, sst, lon, lat, /OVERPLOT, LEVELS=[275, 285, 295]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "plot.h"

namespace {

VYR_VPTR kw_bartitle, kw_colormap, kw_range, kw_levels, kw_color, kw_thick;
int kw_coastlines, kw_nobar, kw_fill, kw_labels, kw_overplot;

// clang-format off
const VYR_KW_PAR image_keywords[] = {
    {"BARTITLE",   0, 1, VYR_KW_F_IN,   nullptr, &kw_bartitle},
    {"COASTLINES", 0, 1, VYR_KW_F_FLAG, nullptr, &kw_coastlines},
    {"COLORMAP",   0, 1, VYR_KW_F_IN,   nullptr, &kw_colormap},
    {"FILE",       0, 1, VYR_KW_F_IN,   nullptr, &kw_file},
    {"NOBAR",      0, 1, VYR_KW_F_FLAG, nullptr, &kw_nobar},
    {"RANGE",      0, 1, VYR_KW_F_IN,   nullptr, &kw_range},
    {"SIZE",       0, 1, VYR_KW_F_IN,   nullptr, &kw_size},
    {"TITLE",      0, 1, VYR_KW_F_IN,   nullptr, &kw_title},
    {"XRANGE",     0, 1, VYR_KW_F_IN,   nullptr, &kw_xrange},
    {"XTITLE",     0, 1, VYR_KW_F_IN,   nullptr, &kw_xtitle},
    {"YRANGE",     0, 1, VYR_KW_F_IN,   nullptr, &kw_yrange},
    {"YTITLE",     0, 1, VYR_KW_F_IN,   nullptr, &kw_ytitle},
    {nullptr,      0, 0, 0,             nullptr, nullptr},
};

const VYR_KW_PAR contour_keywords[] = {
    {"BARTITLE",   0, 1, VYR_KW_F_IN,   nullptr, &kw_bartitle},
    {"COASTLINES", 0, 1, VYR_KW_F_FLAG, nullptr, &kw_coastlines},
    {"COLOR",      0, 1, VYR_KW_F_IN,   nullptr, &kw_color},
    {"COLORMAP",   0, 1, VYR_KW_F_IN,   nullptr, &kw_colormap},
    {"FILE",       0, 1, VYR_KW_F_IN,   nullptr, &kw_file},
    {"FILL",       0, 1, VYR_KW_F_FLAG, nullptr, &kw_fill},
    {"LABELS",     0, 1, VYR_KW_F_FLAG, nullptr, &kw_labels},
    {"LEVELS",     0, 1, VYR_KW_F_IN,   nullptr, &kw_levels},
    {"NOBAR",      0, 1, VYR_KW_F_FLAG, nullptr, &kw_nobar},
    {"OVERPLOT",   0, 1, VYR_KW_F_FLAG, nullptr, &kw_overplot},
    {"SIZE",       0, 1, VYR_KW_F_IN,   nullptr, &kw_size},
    {"THICK",      0, 1, VYR_KW_F_IN,   nullptr, &kw_thick},
    {"TITLE",      0, 1, VYR_KW_F_IN,   nullptr, &kw_title},
    {"XRANGE",     0, 1, VYR_KW_F_IN,   nullptr, &kw_xrange},
    {"XTITLE",     0, 1, VYR_KW_F_IN,   nullptr, &kw_xtitle},
    {"YRANGE",     0, 1, VYR_KW_F_IN,   nullptr, &kw_yrange},
    {"YTITLE",     0, 1, VYR_KW_F_IN,   nullptr, &kw_ytitle},
    {nullptr,      0, 0, 0,             nullptr, nullptr},
};
// clang-format on

// A field and its coordinates (index numbers where none were given).
struct field {
    numbers z;
    long nx, ny;
    numbers x, y; // n_dim -1: the index
    bool has_nan;
    bool any;          // a finite value at all
    double extent[2];  // of the finite values
};

field read_field_args(int argc, VYR_VPTR args[]) {
    if (argc == 2) PLOT_FAIL(VYR_M_PLOT_XYPAIR, "");
    field f{};
    f.z = read_field(args[0], "z");
    f.nx = static_cast<long>(f.z.dim[0]);
    f.ny = static_cast<long>(f.z.dim[1]);
    f.x.n_dim = f.y.n_dim = -1;
    if (argc == 3) {
        struct {
            VYR_VPTR v;
            const char *label;
            long want;
            numbers *out;
        } coords[] = {{args[1], "x", f.nx, &f.x}, {args[2], "y", f.ny, &f.y}};
        for (auto &c : coords) {
            *c.out = read_vector(c.v, c.label);
            if (c.out->n != c.want) {
                char count[32], need[128], shape[128];
                count_words(c.out->n, count, sizeof count);
                std::snprintf(need, sizeof need, "it must have %ld, one per %s of z (z has %s)", c.want,
                              c.out == &f.x ? "column" : "row", shape_words(f.z, shape, sizeof shape));
                PLOT_FAIL(VYR_M_PLOT_LENGTH, c.label, count, need);
            }
            require_monotonic(*c.out, c.label);
        }
    }
    for (VYR_MEMINT i = 0; i < f.z.n && !f.has_nan; i++) f.has_nan = !std::isfinite(f.z.v[i]);
    f.any = finite_extent(f.z.v, static_cast<long>(f.z.n), f.extent);
    return f;
}

// The extent of coordinates c (or of the index 0..n-1), grown by half a
// cell at each end when cells: what the frame shows by default.
void coordinate_extent(const numbers &c, long n, bool cells, double out[2]) {
    double first = c.n_dim < 0 ? 0 : c.v[0], last = c.n_dim < 0 ? n - 1 : c.v[n - 1];
    double lo = std::fmin(first, last), hi = std::fmax(first, last);
    if (cells) {
        double step = n > 1 ? (hi - lo) / (n - 1) : 1;
        if (n > 1 && c.n_dim >= 0) {
            // Half of the outer cells, which need not be even.
            double a = std::fabs(c.v[1] - c.v[0]), b = std::fabs(c.v[n - 1] - c.v[n - 2]);
            bool rising = c.v[n - 1] > c.v[0];
            lo -= (rising ? a : b) / 2;
            hi += (rising ? b : a) / 2;
        } else {
            lo -= step / 2;
            hi += step / 2;
        }
    } else if (lo == hi) {
        lo -= 0.5;
        hi += 0.5;
    }
    out[0] = lo;
    out[1] = hi;
}

void note_constant(const field &f, const double span[2]) {
    char value[32], words[80];
    std::snprintf(value, sizeof value, "%g", f.extent[0]);
    std::snprintf(words, sizeof words, "%g to %g", span[0], span[1]);
    VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_CONSTANT, VYR_MSG_INFO, "z", value, words);
}

// The colour range of the field: RANGE, else its values (widened when
// they are all one value); notes a field with no value or only one.
void colour_range(const field &f, double out[2]) {
    if (kw_range) {
        read_range(kw_range, "RANGE", out);
        return;
    }
    if (!f.any) {
        out[0] = 0;
        out[1] = 1;
        VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_ALLNAN, VYR_MSG_INFO, "z");
        return;
    }
    out[0] = f.extent[0];
    out[1] = f.extent[1];
    if (out[0] == out[1]) {
        double d = out[0] == 0 ? 1 : std::fabs(out[0]) * 0.1;
        out[0] -= d;
        out[1] += d;
        note_constant(f, out);
    }
}

void fill_coordinates(double *to, const numbers &c, long n) {
    for (long i = 0; i < n; i++) to[i] = c.n_dim < 0 ? static_cast<double>(i) : c.v[i];
}

// A layer of field f with its own copies of the data, or false when memory
// ran out (nothing is held then).
bool copy_field(const field &f, layer *l) {
    l->nx = f.nx;
    l->ny = f.ny;
    l->x = static_cast<double *>(std::malloc(sizeof(double) * f.nx));
    l->y = static_cast<double *>(std::malloc(sizeof(double) * f.ny));
    l->z = static_cast<double *>(std::malloc(sizeof(double) * f.nx * f.ny));
    if (!l->x || !l->y || !l->z) {
        free_layer(l);
        return false;
    }
    fill_coordinates(l->x, f.x, f.nx);
    fill_coordinates(l->y, f.y, f.ny);
    std::memcpy(l->z, f.z.v, sizeof(double) * f.nx * f.ny);
    return true;
}

void out_of_memory(const page &pg) {
    VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_CANNOTWRITE, VYR_MSG_IO_ERROR, pg.file, "out of memory");
}

// LEVELS: a count, or increasing values; the levels of f into out.
int read_levels(const field &f, bool fill, double *out) {
    int count = 10;
    if (kw_levels) {
        numbers lv = read_vector(kw_levels, "LEVELS");
        char why[160];
        if (lv.n == 1 && lv.n_dim == 0) {
            if (!(lv.v[0] >= 1 && lv.v[0] <= max_levels && lv.v[0] == std::floor(lv.v[0]))) {
                std::snprintf(why, sizeof why, "not the count %g", lv.v[0]);
                PLOT_FAIL(VYR_M_PLOT_LEVELS, why);
            }
            count = static_cast<int>(lv.v[0]);
        } else {
            if (lv.n > max_levels) {
                std::snprintf(why, sizeof why, "%lld values are too many", static_cast<long long>(lv.n));
                PLOT_FAIL(VYR_M_PLOT_LEVELS, why);
            }
            for (VYR_MEMINT i = 0; i < lv.n; i++) {
                bool fits = std::isfinite(lv.v[i]) && (i == 0 || lv.v[i] > lv.v[i - 1]);
                if (fits) continue;
                std::snprintf(why, sizeof why, "value %lld (%g) breaks it", static_cast<long long>(i), lv.v[i]);
                PLOT_FAIL(VYR_M_PLOT_LEVELS, why);
            }
            if (fill && lv.n < 2) PLOT_FAIL(VYR_M_PLOT_LEVELS, "filled bands need two values at least");
            for (VYR_MEMINT i = 0; i < lv.n; i++) out[i] = lv.v[i];
            return static_cast<int>(lv.n);
        }
    }
    if (!f.any) {
        out[0] = 0;
        out[1] = 1;
        return fill ? 2 : 0;
    }
    double lo = f.extent[0], hi = f.extent[1];
    if (lo == hi) {
        if (!fill) return 0;
        double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
        out[0] = lo - d;
        out[1] = hi + d;
        return 2;
    }
    double inside[max_levels];
    int n = nice_levels(lo, hi, count, inside);
    if (!fill) {
        // Lines at the extremes would be single points.
        int k = 0;
        for (int i = 0; i < n; i++)
            if (inside[i] > lo && inside[i] < hi) out[k++] = inside[i];
        return k;
    }
    // Bands from the lowest value to the highest, split at the levels.
    int k = 0;
    out[k++] = lo;
    for (int i = 0; i < n && k < max_levels + 1; i++)
        if (inside[i] > lo && inside[i] < hi) out[k++] = inside[i];
    out[k++] = hi;
    return k;
}

} // namespace

bool finite_extent(const double *v, long n, double out[2]) {
    bool any = false;
    double lo = 0, hi = 0;
    for (long i = 0; i < n; i++) {
        if (!std::isfinite(v[i])) continue;
        if (!any || v[i] < lo) lo = v[i];
        if (!any || v[i] > hi) hi = v[i];
        any = true;
    }
    out[0] = lo;
    out[1] = hi;
    return any;
}

int nice_levels(double lo, double hi, int count, double *out) {
    if (!(hi > lo)) {
        out[0] = lo;
        return 1;
    }
    double raw = (hi - lo) / count;
    double unit = std::pow(10.0, std::floor(std::log10(raw)));
    // The round step nearest to the one asked for, so that about count
    // levels come out.
    double step = unit;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::fabs(std::log(m * unit / raw)) < std::fabs(std::log(step / raw))) step = m * unit;
    int n = 0;
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9 && n < max_levels; v += step)
        out[n++] = std::fabs(v) < step * 1e-9 ? 0 : v;
    return n;
}

void VYR_plot_image(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[3];
    int kwfree = 0;
    argc = VYR_KWProcessByAddr(argc, argv, argk, image_keywords, args, 1, &kwfree);
    field f = read_field_args(argc, args);
    page pg;
    bool xrange_given = false, yrange_given = false;
    read_page(page_keywords(false), "image.png", &pg, &xrange_given, &yrange_given);
    if (!xrange_given) coordinate_extent(f.x, f.nx, true, pg.xrange);
    if (!yrange_given) coordinate_extent(f.y, f.ny, true, pg.yrange);
    layer l{};
    l.kind = LAYER_IMAGE;
    l.map = find_colour_map(kw_colormap);
    if (kw_bartitle) std::snprintf(l.bar_title, sizeof l.bar_title, "%s", read_text(kw_bartitle));
    colour_range(f, l.range);
    l.coastlines = kw_coastlines != 0;
    l.bar = kw_nobar == 0;
    l.has_nan = f.has_nan;

    // From here on nothing ends the call before the picture is drawn.
    if (!copy_field(f, &l)) return out_of_memory(pg);
    draw_picture(pg, l, false, kw_file == nullptr);
    if (kwfree) VYR_KWFree();
}

void VYR_plot_contour(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[3];
    int kwfree = 0;
    argc = VYR_KWProcessByAddr(argc, argv, argk, contour_keywords, args, 1, &kwfree);
    bool overplot = kw_overplot != 0;
    field f = read_field_args(argc, args);
    page pg;
    bool xrange_given = false, yrange_given = false;
    read_page(page_keywords(overplot), "contour.png", &pg, &xrange_given, &yrange_given);
    if (!xrange_given) coordinate_extent(f.x, f.nx, false, pg.xrange);
    if (!yrange_given) coordinate_extent(f.y, f.ny, false, pg.yrange);
    if (overplot && (pg.xlog || pg.ylog)) {
        // Coordinates on a log axis must be positive.
        if (pg.xlog && f.x.n_dim >= 0) for (VYR_MEMINT i = 0; i < f.x.n; i++) if (!(f.x.v[i] > 0)) PLOT_FAIL(VYR_M_PLOT_NOPOSITIVE, "x");
        if (pg.ylog && f.y.n_dim >= 0) for (VYR_MEMINT i = 0; i < f.y.n; i++) if (!(f.y.v[i] > 0)) PLOT_FAIL(VYR_M_PLOT_NOPOSITIVE, "y");
    }

    layer l{};
    l.kind = LAYER_CONTOUR;
    l.fill = kw_fill != 0;
    l.labels = kw_labels != 0;
    l.map = find_colour_map(kw_colormap);
    l.line_colour = kw_color ? read_colour(read_text(kw_color)) : ink;
    l.thick = 1;
    if (kw_thick) {
        numbers t = read_vector(kw_thick, "THICK");
        if (t.n != 1 || !(t.v[0] > 0 && t.v[0] <= 50)) {
            char count[32];
            count_words(t.n, count, sizeof count);
            PLOT_FAIL(VYR_M_PLOT_LENGTH, "THICK", count, "it must be one width, above 0 and at most 50");
        }
        l.thick = t.v[0];
    }
    if (kw_bartitle) std::snprintf(l.bar_title, sizeof l.bar_title, "%s", read_text(kw_bartitle));
    l.coastlines = kw_coastlines != 0;
    l.bar = l.fill && kw_nobar == 0;
    l.has_nan = false; // the bar of bands has no box for NaN: they stay blank
    double levels[max_levels + 2];
    int n_levels = read_levels(f, l.fill, levels);
    if (!f.any) VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_ALLNAN, VYR_MSG_INFO, "z");
    else if (f.extent[0] == f.extent[1] && l.fill && !kw_levels)
        note_constant(f, levels);
    if (n_levels == 0 && f.any) {
        char span[80];
        std::snprintf(span, sizeof span, "%g to %g", f.extent[0], f.extent[1]);
        VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_NOLINES, VYR_MSG_INFO, "z", span);
    }
    if (n_levels >= 2) {
        l.range[0] = levels[0];
        l.range[1] = levels[n_levels - 1];
    }

    // From here on nothing ends the call before the picture is drawn.
    if (!copy_field(f, &l)) return out_of_memory(pg);
    l.n_levels = n_levels;
    l.levels = static_cast<double *>(std::malloc(sizeof(double) * (n_levels ? n_levels : 1)));
    if (!l.levels) {
        free_layer(&l);
        return out_of_memory(pg);
    }
    std::memcpy(l.levels, levels, sizeof(double) * n_levels);
    draw_picture(pg, l, overplot, kw_file == nullptr);
    if (kwfree) VYR_KWFree();
}
