// PLOT, [x,] y: a line plot of y against x, or against its index. A 2-D y
// holds several series: its runs along the first dimension, as the array
// literal writes them ([[1, 2, 3], [4, 5, 6]] is two series of three), or
// along the second when only that one has x's length (a variable
// temp(time, station) read from a file, plotted against time).
//
//     PLOT, t, temp, TITLE='Station temperature', LEGEND=['north', 'south']
//     PLOT, t, model, /OVERPLOT, LINESTYLE='dashed'
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plot.h"

namespace {

VYR_VPTR kw_color, kw_legend, kw_linestyle, kw_symbol, kw_thick;
int kw_overplot, kw_xlog, kw_ylog;

// clang-format off
const VYR_KW_PAR plot_keywords[] = {
    {"COLOR",     0, 1, VYR_KW_F_IN,   nullptr, &kw_color},
    {"FILE",      0, 1, VYR_KW_F_IN,   nullptr, &kw_file},
    {"LEGEND",    0, 1, VYR_KW_F_IN,   nullptr, &kw_legend},
    {"LINESTYLE", 0, 1, VYR_KW_F_IN,   nullptr, &kw_linestyle},
    {"OVERPLOT",  0, 1, VYR_KW_F_FLAG, nullptr, &kw_overplot},
    {"SIZE",      0, 1, VYR_KW_F_IN,   nullptr, &kw_size},
    {"SYMBOL",    0, 1, VYR_KW_F_IN,   nullptr, &kw_symbol},
    {"THICK",     0, 1, VYR_KW_F_IN,   nullptr, &kw_thick},
    {"TITLE",     0, 1, VYR_KW_F_IN,   nullptr, &kw_title},
    {"XLOG",      0, 1, VYR_KW_F_FLAG, nullptr, &kw_xlog},
    {"XRANGE",    0, 1, VYR_KW_F_IN,   nullptr, &kw_xrange},
    {"XTITLE",    0, 1, VYR_KW_F_IN,   nullptr, &kw_xtitle},
    {"YLOG",      0, 1, VYR_KW_F_FLAG, nullptr, &kw_ylog},
    {"YRANGE",    0, 1, VYR_KW_F_IN,   nullptr, &kw_yrange},
    {"YTITLE",    0, 1, VYR_KW_F_IN,   nullptr, &kw_ytitle},
    {nullptr,     0, 0, 0,             nullptr, nullptr},
};

const named_choice line_styles[] = {
    {"solid",   LINE_SOLID},
    {"dashed",  LINE_DASHED},
    {"dotted",  LINE_DOTTED},
    {"dashdot", LINE_DASHDOT},
    {"none",    LINE_NONE},
    {nullptr,   0},
};

const named_choice symbols[] = {
    {"none",     SYMBOL_NONE},
    {"circle",   SYMBOL_CIRCLE},
    {"square",   SYMBOL_SQUARE},
    {"triangle", SYMBOL_TRIANGLE},
    {"diamond",  SYMBOL_DIAMOND},
    {"plus",     SYMBOL_PLUS},
    {"cross",    SYMBOL_CROSS},
    {"star",     SYMBOL_STAR},
    {"dot",      SYMBOL_DOT},
    {nullptr,    0},
};
// clang-format on

constexpr int max_series = 256;

// The series of the call: n points each, point k of series s at
// y[k * point_step + s * series_step].
struct series_data {
    numbers x; // n_dim -1: none given, the index
    numbers y;
    long n, m;
    long point_step, series_step;
};

series_data read_series(int argc, VYR_VPTR args[]) {
    series_data d{};
    bool with_x = argc == 2;
    d.y = read_numbers(args[with_x ? 1 : 0], "y");
    drop_unit_dims(&d.y);
    char shape[128];
    if (d.y.n_dim > 2) PLOT_FAIL(VYR_M_PLOT_NOTVECTOR, "y", shape_words(d.y, shape, sizeof shape));
    long d0 = d.y.n_dim == 0 ? 1 : static_cast<long>(d.y.dim[0]);
    long d1 = d.y.n_dim == 2 ? static_cast<long>(d.y.dim[1]) : 1;
    d.n = d0;
    d.m = d1;
    d.point_step = 1;
    d.series_step = d0;
    if (with_x) {
        d.x = read_vector(args[0], "x");
        long nx = static_cast<long>(d.x.n);
        if (nx != d0 && d.y.n_dim == 2 && nx == d1) {
            d.n = d1;
            d.m = d0;
            d.point_step = d0;
            d.series_step = 1;
        } else if (nx != d0) {
            char count[32], need[192];
            count_words(nx, count, sizeof count);
            std::snprintf(need, sizeof need, "it must have as many as y has points (y has %s)",
                          shape_words(d.y, shape, sizeof shape));
            PLOT_FAIL(VYR_M_PLOT_LENGTH, "x", count, need);
        }
    } else {
        d.x.n_dim = -1;
    }
    if (d.m > max_series) {
        char count[32], need[64];
        std::snprintf(count, sizeof count, "%ld series", d.m);
        std::snprintf(need, sizeof need, "a plot takes at most %d series", max_series);
        PLOT_FAIL(VYR_M_PLOT_LENGTH, "y", count, need);
    }
    return d;
}

// The extent of the values of an axis that it can show; ends the call on
// a log axis with no positive value.
bool axis_extent(const double *v, long count, bool log_axis, const char *label, double out[2]) {
    bool any = false, any_finite = false;
    for (long k = 0; k < count; k++) {
        double x = v[k];
        if (!std::isfinite(x)) continue;
        any_finite = true;
        if (log_axis && x <= 0) continue;
        if (!any || x < out[0]) out[0] = x;
        if (!any || x > out[1]) out[1] = x;
        any = true;
    }
    if (log_axis && any_finite && !any) PLOT_FAIL(VYR_M_PLOT_NOPOSITIVE, label);
    return any;
}

// A range around lo..hi with room of pad (a fraction of it) at both ends;
// an empty one widened so that it can be drawn.
void padded(double lo, double hi, double pad, bool log_axis, double out[2]) {
    if (log_axis) {
        lo = std::log10(lo);
        hi = std::log10(hi);
    }
    if (hi == lo) {
        double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
        if (log_axis) d = 0.5;
        lo -= d;
        hi += d;
    } else {
        double d = (hi - lo) * pad;
        lo -= d;
        hi += d;
    }
    out[0] = log_axis ? std::pow(10.0, lo) : lo;
    out[1] = log_axis ? std::pow(10.0, hi) : hi;
}

void require_positive_range(const double r[2], bool log_axis, const char *label) {
    if (log_axis && !(r[0] > 0)) PLOT_FAIL(VYR_M_PLOT_NOPOSITIVE, label);
}

// The style of each series from COLOR, LINESTYLE, SYMBOL and LEGEND (each
// a string or one per series, taken in turn); first: the picture's series
// before these, for the default colours.
void read_styles(long m, int first, series_style *out) {
    const char *colours[max_series], *lines[max_series], *marks[max_series], *names[max_series];
    int n_colours = kw_color ? read_texts(kw_color, colours, max_series) : 0;
    int n_lines = kw_linestyle ? read_texts(kw_linestyle, lines, max_series) : 0;
    int n_marks = kw_symbol ? read_texts(kw_symbol, marks, max_series) : 0;
    int n_names = kw_legend ? read_texts(kw_legend, names, max_series) : 0;
    if (kw_legend && n_names != m) {
        char count[32], need[64];
        count_words(n_names, count, sizeof count);
        std::snprintf(need, sizeof need, "it must name each of the %ld series", m);
        PLOT_FAIL(VYR_M_PLOT_LENGTH, "LEGEND", count, need);
    }
    for (long s = 0; s < m; s++) {
        series_style &st = out[s];
        st.colour = n_colours ? read_colour(colours[s % n_colours]) : series_colour(first + static_cast<int>(s));
        st.line = n_lines ? read_choice(lines[s % n_lines], line_styles, "line style") : LINE_SOLID;
        st.symbol = n_marks ? read_choice(marks[s % n_marks], symbols, "symbol") : SYMBOL_NONE;
        std::snprintf(st.name, sizeof st.name, "%s", n_names ? names[s] : "");
    }
}

int series_in_picture() {
    const picture &p = last_picture();
    int n = 0;
    for (int i = 0; i < p.n_layers; i++)
        if (p.layers[i].kind == LAYER_LINES) n += static_cast<int>(p.layers[i].ny);
    return n;
}

} // namespace

void VYR_plot_plot(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk) {
    VYR_VPTR args[2];
    int kwfree = 0;
    argc = VYR_KWProcessByAddr(argc, argv, argk, plot_keywords, args, 1, &kwfree);
    bool overplot = kw_overplot != 0;
    series_data d = read_series(argc, args);

    page pg;
    bool xrange_given = false, yrange_given = false;
    read_page(page_keywords(overplot), "plot.png", &pg, &xrange_given, &yrange_given);
    if (!overplot) {
        pg.xlog = kw_xlog != 0;
        pg.ylog = kw_ylog != 0;
    }
    if (xrange_given) require_positive_range(pg.xrange, pg.xlog, "XRANGE");
    if (yrange_given) require_positive_range(pg.yrange, pg.ylog, "YRANGE");

    double thick = 1.5;
    if (kw_thick) {
        numbers t = read_vector(kw_thick, "THICK");
        if (t.n != 1 || !(t.v[0] > 0 && t.v[0] <= 50)) {
            char count[32];
            count_words(t.n, count, sizeof count);
            PLOT_FAIL(VYR_M_PLOT_LENGTH, "THICK", count, "it must be one width, above 0 and at most 50");
        }
        thick = t.v[0];
    }
    series_style styles[max_series];
    read_styles(d.m, overplot ? series_in_picture() : 0, styles);

    // The axes' extents, from the data where no range was given.
    bool points = true;
    if (!xrange_given) {
        double e[2] = {0, 0};
        bool any = true;
        if (d.x.n_dim < 0) {
            // The index from 0 has no log; from 1 on it has.
            if (pg.xlog && d.n < 2) PLOT_FAIL(VYR_M_PLOT_NOPOSITIVE, "x");
            e[0] = pg.xlog ? 1 : 0;
            e[1] = static_cast<double>(d.n - 1);
        } else {
            any = axis_extent(d.x.v, d.n, pg.xlog, "x", e);
        }
        if (!any) {
            e[0] = pg.xlog ? 1 : 0;
            e[1] = pg.xlog ? 10 : 1;
            points = false;
        }
        padded(e[0], e[1], 0, pg.xlog, pg.xrange);
    }
    if (!yrange_given) {
        double e[2] = {0, 0};
        if (!axis_extent(d.y.v, d.y.n, pg.ylog, "y", e)) {
            e[0] = pg.ylog ? 1 : 0;
            e[1] = pg.ylog ? 10 : 1;
            points = false;
        }
        padded(e[0], e[1], 0.05, pg.ylog, pg.yrange);
    }

    // From here on nothing ends the call before the picture is drawn.
    layer l{};
    l.kind = LAYER_LINES;
    l.nx = d.n;
    l.ny = d.m;
    l.thick = thick;
    l.x = static_cast<double *>(std::malloc(sizeof(double) * d.n));
    l.y = static_cast<double *>(std::malloc(sizeof(double) * d.n * d.m));
    l.style = static_cast<series_style *>(std::malloc(sizeof(series_style) * d.m));
    if (!l.x || !l.y || !l.style) {
        free_layer(&l);
        VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_CANNOTWRITE, VYR_MSG_IO_ERROR, pg.file, "out of memory");
        return;
    }
    for (long k = 0; k < d.n; k++) l.x[k] = d.x.n_dim < 0 ? static_cast<double>(k) : d.x.v[k];
    for (long s = 0; s < d.m; s++)
        for (long k = 0; k < d.n; k++) l.y[s * d.n + k] = d.y.v[k * d.point_step + s * d.series_step];
    std::memcpy(l.style, styles, sizeof(series_style) * d.m);

    if (!points) VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_NOPOINTS, VYR_MSG_INFO, "y");
    draw_picture(pg, l, overplot, kw_file == nullptr);
    if (kwfree) VYR_KWFree();
}
