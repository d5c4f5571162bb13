// The drawing library of vyr_plot, vyr_plot_draw.so: a picture drawn with
// PLplot. The module opens it when it first draws (draw_loader.cpp), so that
// PLplot and the many libraries beneath it are loaded only into programs
// that draw.
//
// Drawing a picture: the page, then each layer in turn (lines,
// cells, contours, coastlines), then the axes, the colour bar and the legend
// over them. Nothing here calls the host: a picture is drawn whole, and
// PLplot's stream is ended on every path.
//
// PLplot reports a failure it cannot go on from by calling an exit handler
// and then exit(); ours jumps back here instead, so that a library failure
// ends the routine call, not vyr. The routines check their data first, so
// that this stays for faults of the library or the machine.
//
//     char why[256];
//     if (!vyr_plot_render(&last_picture(), file, why, sizeof why)) ...report why...
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <plplot.h>

#include "plot.h"

namespace {

// ---- The library's failures --------------------------------------------

sigjmp_buf *library_exit = nullptr;
char library_message[256];
bool library_failed;
PLINT library_errcode;
char library_errmsg[1024];

int on_library_exit(const char *message) {
    std::snprintf(library_message, sizeof library_message, "%s", message && *message ? message : "unknown failure");
    library_failed = true;
    if (library_exit) siglongjmp(*library_exit, 1);
    return 1; // outside a picture: PLplot ends the process as it would
}

void on_library_abort(const char *message) {
    if (!library_failed)
        std::snprintf(library_message, sizeof library_message, "%s", message && *message ? message : "unknown failure");
    library_failed = true;
}

// Scratch memory of one drawing, freed when it ends, however it ends.
constexpr int max_scratch = 16;
void *scratch[max_scratch];
int n_scratch;

void *scratch_alloc(size_t bytes) {
    if (n_scratch == max_scratch) return nullptr;
    void *p = std::malloc(bytes ? bytes : 1);
    if (p) scratch[n_scratch++] = p;
    return p;
}

void free_scratch() {
    for (int i = 0; i < n_scratch; i++) std::free(scratch[i]);
    n_scratch = 0;
}

// ---- Page layout (normalized page coordinates) ------------------------

struct layout {
    double vx0, vx1, vy0, vy1; // the frame of the axes
    double bx0, bx1;           // the colour bar, beside it
};

// Text is as many pixels high at every size up to 800 x 600, and grows with
// larger pictures; the margins keep room for it.
double text_scale(const picture &p) {
    return std::clamp(std::min(p.pg.width / 800.0, p.pg.height / 600.0), 1.0, 4.0);
}

layout layout_for(const picture &p, bool bar) {
    double s = text_scale(p), w = p.pg.width, h = p.pg.height;
    double left = std::min(0.25, (p.pg.ytitle[0] ? 92 : 70) * s / w);
    double bottom = std::min(0.25, (p.pg.xtitle[0] ? 66 : 40) * s / h);
    double top = std::min(0.2, (p.pg.title[0] ? 44 : 20) * s / h);
    double right = std::min(0.35, (bar ? 130 : 24) * s / w);
    layout l{left, 1 - right, bottom, 1 - top, 0, 0};
    if (bar) {
        // In a picture too small for all of it, the bar keeps a sliver.
        l.bx1 = std::min(0.99, l.vx1 + 34 * s / w);
        l.bx0 = std::min(l.vx1 + 16 * s / w, l.bx1 - 0.01);
    }
    return l;
}

// ---- Colours ------------------------------------------------------------

// cmap0: 0 the background, 1 ink, 2 the working colour of the moment, and
// from 3 on one per legend entry.
constexpr int ink_index = 1, work_index = 2, first_legend_index = 3;
constexpr int max_legend = 32;

void use_colour(rgb c) {
    plscol0(work_index, c.r, c.g, c.b);
    plcol0(work_index);
}

void use_map(const colour_map *m) {
    PLINT r[256], g[256], b[256];
    for (int i = 0; i < 256; i++) {
        rgb c = map_colour(m, i / 255.0);
        r[i] = c.r;
        g[i] = c.g;
        b[i] = c.b;
    }
    plscmap1n(256);
    plscmap1(r, g, b, 256);
}

// ---- Axes ---------------------------------------------------------------

struct axes {
    bool xlog, ylog;
    double wx0, wx1, wy0, wy1; // the window, in world coordinates (log10 on a log axis)
};

double world(double v, bool log_axis) {
    if (!log_axis) return v;
    return v > 0 ? std::log10(v) : NAN;
}

axes axes_for(const picture &p) {
    axes a{p.pg.xlog, p.pg.ylog, world(p.pg.xrange[0], p.pg.xlog), world(p.pg.xrange[1], p.pg.xlog),
           world(p.pg.yrange[0], p.pg.ylog), world(p.pg.yrange[1], p.pg.ylog)};
    return a;
}

// Tick labels as plain numbers ("0.06", "15000"), not PLplot's shared
// "(x10^-2)": a tick within a millionth of the axis' span of zero is 0, and
// a log axis shows the value, not its exponent.
struct label_axes {
    double xspan, yspan;
    bool xlog, ylog;
};
label_axes tick_axes;

void tick_label(PLINT axis, PLFLT value, char *label, PLINT length, PLPointer data) {
    const label_axes *t = static_cast<const label_axes *>(data);
    bool log_axis = axis == PL_X_AXIS ? t->xlog : axis == PL_Y_AXIS ? t->ylog : false;
    double span = axis == PL_X_AXIS ? t->xspan : t->yspan;
    if (log_axis) value = std::pow(10.0, value);
    else if (std::fabs(value) < span * 1e-6) value = 0;
    std::snprintf(label, static_cast<size_t>(length), "%.6g", value);
}

void use_tick_labels(double xspan, double yspan, bool xlog, bool ylog) {
    tick_axes = {std::fabs(xspan), std::fabs(yspan), xlog, ylog};
    plslabelfunc(tick_label, &tick_axes);
}

void enter_frame(const layout &l, const axes &a) {
    plvpor(l.vx0, l.vx1, l.vy0, l.vy1);
    plwind(a.wx0, a.wx1, a.wy0, a.wy1);
}

void draw_axes(const picture &p, const layout &l, const axes &a) {
    enter_frame(l, a);
    plcol0(ink_index);
    plwidth(1);
    pllsty(1);
    use_tick_labels(a.wx1 - a.wx0, a.wy1 - a.wy0, a.xlog, a.ylog);
    plbox(a.xlog ? "bcnstlo" : "bcnsto", 0, 0, a.ylog ? "bcnstvlo" : "bcnstvo", 0, 0);
    pllab(p.pg.xtitle, p.pg.ytitle, p.pg.title);
}

// ---- Lines --------------------------------------------------------------

// The scale of PLplot's text in this picture; marks are drawn as glyphs at
// a part of it.
double char_scale = 1;
constexpr double mark_scale = 0.6;

// PLplot's own line styles (pllsty): 1 solid, 2 short dashes, 3 long
// dashes, 5 long and short dashes.
PLINT pl_line_style(int style) {
    switch (style) {
    case LINE_DASHED: return 3;
    case LINE_DOTTED: return 2;
    case LINE_DASHDOT: return 5;
    default: return 1;
    }
}

const char *symbol_glyph(int symbol) {
    // clang-format off
    switch (symbol) {
    case SYMBOL_CIRCLE:   return "●";
    case SYMBOL_SQUARE:   return "■";
    case SYMBOL_TRIANGLE: return "▲";
    case SYMBOL_DIAMOND:  return "◆";
    case SYMBOL_PLUS:     return "+";
    case SYMBOL_CROSS:    return "×";
    case SYMBOL_STAR:     return "★";
    case SYMBOL_DOT:      return "·";
    default:              return "";
    }
    // clang-format on
}

void draw_lines(const layer &l, const axes &a, PLFLT *wx, PLFLT *wy) {
    long n = l.nx;
    for (long i = 0; i < n; i++) wx[i] = world(l.x[i], a.xlog);
    plwidth(l.thick);
    for (long s = 0; s < l.ny; s++) {
        const series_style &st = l.style[s];
        const double *ys = l.y + s * n;
        for (long i = 0; i < n; i++) wy[i] = world(ys[i], a.ylog);
        use_colour(st.colour);
        if (st.line != LINE_NONE) {
            pllsty(pl_line_style(st.line));
            // A NaN (or a value a log axis cannot show) breaks the line.
            long start = 0;
            while (start < n) {
                while (start < n && !(std::isfinite(wx[start]) && std::isfinite(wy[start]))) start++;
                long end = start;
                while (end < n && std::isfinite(wx[end]) && std::isfinite(wy[end])) end++;
                if (end - start >= 2) plline(static_cast<PLINT>(end - start), wx + start, wy + start);
                else if (end - start == 1 && st.symbol == SYMBOL_NONE)
                    plstring(1, wx + start, wy + start, "·"); // a lone point still shows
                start = end;
            }
            pllsty(1);
        }
        if (st.symbol != SYMBOL_NONE) {
            long k = 0;
            for (long i = 0; i < n; i++)
                if (std::isfinite(wx[i]) && std::isfinite(wy[i])) {
                    wx[k] = wx[i];
                    wy[k] = wy[i];
                    k++;
                }
            plschr(0, char_scale * mark_scale);
            if (k) plstring(static_cast<PLINT>(k), wx, wy, symbol_glyph(st.symbol));
            plschr(0, char_scale);
            for (long i = 0; i < n; i++) wx[i] = world(l.x[i], a.xlog);
        }
    }
    plwidth(1);
}

// ---- Fields -------------------------------------------------------------

// The edges of cells around n centres: halfway between neighbours, and half
// a step beyond the first and the last (one cell is 1 wide).
void cell_edges(const double *c, long n, bool log_axis, double *e) {
    if (n == 1) {
        e[0] = world(c[0], log_axis) - 0.5;
        e[1] = world(c[0], log_axis) + 0.5;
        return;
    }
    for (long i = 1; i < n; i++) e[i] = (world(c[i - 1], log_axis) + world(c[i], log_axis)) / 2;
    e[0] = world(c[0], log_axis) - (e[1] - world(c[0], log_axis));
    e[n] = world(c[n - 1], log_axis) + (world(c[n - 1], log_axis) - e[n - 1]);
}

// The cell of edges e (n cells, rising or falling) that holds v; -1 outside.
long cell_of(const double *e, long n, double v) {
    bool rising = e[n] > e[0];
    double lo = rising ? e[0] : e[n], hi = rising ? e[n] : e[0];
    if (!(v >= lo && v < hi)) return -1;
    long a = 0, b = n; // e[a] and e[b] bracket v
    while (b - a > 1) {
        long m = (a + b) / 2;
        if ((e[m] <= v) == rising) a = m;
        else b = m;
    }
    return a;
}

// One axis of the grid that is drawn: either the field's own cells, or,
// where the cells are finer than the pixels, one column of cells per pixel,
// each showing the field's cell under its centre (which is what a picture
// of that size can show of them).
struct grid_axis {
    long n;           // cells drawn
    const double *e;  // their n + 1 edges
    const long *from; // the field's cell of each, -1 for none; null: the same
};

grid_axis plan_axis(const double *edges, long cells, long pixels, double w0, double w1) {
    if (cells <= pixels) return {cells, edges, nullptr};
    double *e = static_cast<double *>(scratch_alloc(sizeof(double) * (pixels + 1)));
    long *from = static_cast<long *>(scratch_alloc(sizeof(long) * pixels));
    if (!e || !from) return {cells, edges, nullptr};
    for (long i = 0; i <= pixels; i++) e[i] = w0 + (w1 - w0) * i / pixels;
    for (long i = 0; i < pixels; i++) from[i] = cell_of(edges, cells, (e[i] + e[i + 1]) / 2);
    return {pixels, e, from};
}

struct grid_corners {
    const double *xe, *ye;
};

// Grid coordinates to world: (i, j) is the corner of cell i, j; between
// corners it is linear.
void corner_transform(PLFLT i, PLFLT j, PLFLT *x, PLFLT *y, PLPointer data) {
    const grid_corners *g = static_cast<const grid_corners *>(data);
    long a = static_cast<long>(i), b = static_cast<long>(j);
    double fi = i - a, fj = j - b;
    *x = fi > 0 ? g->xe[a] + fi * (g->xe[a + 1] - g->xe[a]) : g->xe[a];
    *y = fj > 0 ? g->ye[b] + fj * (g->ye[b + 1] - g->ye[b]) : g->ye[b];
}

// Same for a grid of points (contours): (i, j) is the point x[i], y[j].
struct grid_points {
    const double *x, *y;
    long nx, ny;
    bool xlog, ylog;
};

void point_transform(PLFLT i, PLFLT j, PLFLT *x, PLFLT *y, PLPointer data) {
    const grid_points *g = static_cast<const grid_points *>(data);
    long a = std::clamp(static_cast<long>(i), 0L, g->nx - 1), b = std::clamp(static_cast<long>(j), 0L, g->ny - 1);
    double fx = i - a, fy = j - b;
    double x0 = world(g->x[a], g->xlog), y0 = world(g->y[b], g->ylog);
    *x = fx > 0 && a + 1 < g->nx ? x0 + fx * (world(g->x[a + 1], g->xlog) - x0) : x0;
    *y = fy > 0 && b + 1 < g->ny ? y0 + fy * (world(g->y[b + 1], g->ylog) - y0) : y0;
}

void fill_box(double x0, double x1, double y0, double y1) {
    PLFLT x[4] = {x0, x1, x1, x0}, y[4] = {y0, y0, y1, y1};
    plfill(4, x, y);
}

bool draw_image(const picture &p, const layer &l, const layout &lay, const axes &a) {
    double *xe = static_cast<double *>(scratch_alloc(sizeof(double) * (l.nx + 1)));
    double *ye = static_cast<double *>(scratch_alloc(sizeof(double) * (l.ny + 1)));
    if (!xe || !ye) return false;
    cell_edges(l.x, l.nx, a.xlog, xe);
    cell_edges(l.y, l.ny, a.ylog, ye);
    long px = std::max(1L, std::lround((lay.vx1 - lay.vx0) * p.pg.width));
    long py = std::max(1L, std::lround((lay.vy1 - lay.vy0) * p.pg.height));
    grid_axis gx = plan_axis(xe, l.nx, px, a.wx0, a.wx1);
    grid_axis gy = plan_axis(ye, l.ny, py, a.wy0, a.wy1);

    if (l.has_nan) {
        // The missing colour under the whole field; the cells that have a
        // value cover it.
        use_colour(l.map->missing);
        fill_box(xe[0], xe[l.nx], ye[0], ye[l.ny]);
    }
    PLFLT **cells = nullptr;
    plAlloc2dGrid(&cells, static_cast<PLINT>(gx.n), static_cast<PLINT>(gy.n));
    if (!cells) return false;
    for (long i = 0; i < gx.n; i++) {
        long si = gx.from ? gx.from[i] : i;
        for (long j = 0; j < gy.n; j++) {
            long sj = gy.from ? gy.from[j] : j;
            double v = si < 0 || sj < 0 ? NAN : l.z[si + sj * l.nx];
            cells[i][j] = std::isnan(v) ? HUGE_VAL : v; // beyond zmax: not drawn
        }
    }
    use_map(l.map);
    grid_corners corners{gx.e, gy.e};
    plimagefr(cells, static_cast<PLINT>(gx.n), static_cast<PLINT>(gy.n), a.wx0, a.wx1, a.wy0, a.wy1, -DBL_MAX,
              DBL_MAX, l.range[0], l.range[1], corner_transform, &corners);
    plFree2dGrid(cells, static_cast<PLINT>(gx.n), static_cast<PLINT>(gy.n));
    return true;
}

bool draw_contour(const layer &l, const axes &a) {
    PLFLT **z = nullptr;
    plAlloc2dGrid(&z, static_cast<PLINT>(l.nx), static_cast<PLINT>(l.ny));
    if (!z) return false;
    for (long i = 0; i < l.nx; i++)
        for (long j = 0; j < l.ny; j++) z[i][j] = l.z[i + j * l.nx];
    grid_points points{l.x, l.y, l.nx, l.ny, a.xlog, a.ylog};
    PLINT nx = static_cast<PLINT>(l.nx), ny = static_cast<PLINT>(l.ny);
    if (l.fill) {
        // PLplot colours band i of n at i / (n - 1) of the map; one band
        // alone is split in two, so that it has colours at all.
        PLFLT split[3];
        const PLFLT *edges = l.levels;
        PLINT n_edges = l.n_levels;
        if (n_edges == 2) {
            split[0] = l.levels[0];
            split[1] = (l.levels[0] + l.levels[1]) / 2;
            split[2] = l.levels[1];
            edges = split;
            n_edges = 3;
        }
        use_map(l.map);
        // PLplot leaves the bands of NaN cells blank.
        plshades(z, nx, ny, nullptr, 0, nx - 1, 0, ny - 1, edges, n_edges, 0, 0, 0, plfill, 0,
                 point_transform, &points);
    } else {
        // Lines meet no NaN: the cells around one are left without lines.
        for (long i = 0; i < l.nx; i++)
            for (long j = 0; j < l.ny; j++)
                if (!std::isfinite(z[i][j])) z[i][j] = NAN;
        use_colour(l.line_colour);
        plwidth(l.thick);
        if (l.labels) {
            pl_setcontlabelformat(4, 2);
            pl_setcontlabelparam(0.006, 0.6, 0.3, 1);
        }
        if (l.n_levels > 0) plcont(z, nx, ny, 1, nx, 1, ny, l.levels, l.n_levels, point_transform, &points);
        pl_setcontlabelparam(0.006, 0.4, 0.25, 0);
        plwidth(1);
    }
    plFree2dGrid(z, nx, ny);
    return true;
}

void draw_coastlines(const axes &a) {
    plcol0(ink_index);
    plwidth(1);
    plmap(nullptr, "globe", a.wx0, a.wx1, a.wy0, a.wy1);
}

// The colour bar of a field layer, right of the frame: a gradient for
// cells, one box per level for filled contours; a box of the missing colour
// below it when the field has NaN cells.
void draw_bar(const picture &p, const layer &l, const layout &lay) {
    double lo = l.range[0], hi = l.range[1];
    double by0 = lay.vy0, by1 = lay.vy1;
    double s = text_scale(p);
    double swatch = std::min(18 * s / p.pg.height, (by1 - by0) / 4);
    if (l.has_nan) by0 += std::min(44 * s / p.pg.height, (by1 - by0) / 2);
    plvpor(lay.bx0, lay.bx1, by0, by1);
    use_map(l.map);
    if (l.kind == LAYER_CONTOUR && l.fill) {
        lo = l.levels[0];
        hi = l.levels[l.n_levels - 1];
        plwind(0, 1, lo, hi);
        if (l.n_levels == 2) {
            plcol1(0);
            fill_box(0, 1, lo, (lo + hi) / 2);
            plcol1(1);
            fill_box(0, 1, (lo + hi) / 2, hi);
        }
        for (int k = 0; l.n_levels > 2 && k + 1 < l.n_levels; k++) {
            plcol1(static_cast<double>(k) / (l.n_levels - 2));
            fill_box(0, 1, l.levels[k], l.levels[k + 1]);
        }
    } else {
        plwind(0, 1, lo, hi);
        // One band per colour of the map.
        for (int j = 0; j < 256; j++) {
            plcol1(j / 255.0);
            fill_box(0, 1, lo + (hi - lo) * j / 256, lo + (hi - lo) * (j + 1) / 256);
        }
    }
    plcol0(ink_index);
    use_tick_labels(1, hi - lo, false, false);
    plbox("bc", 0, 0, "bcmstvo", 0, 0);
    if (l.bar_title[0]) plmtex("r", 5.2, 0.5, 0.5, l.bar_title);
    if (l.has_nan) {
        double my1 = lay.vy0 + swatch;
        plvpor(lay.bx0, lay.bx1, lay.vy0, my1);
        plwind(0, 1, 0, 1);
        use_colour(l.map->missing);
        fill_box(0, 1, 0, 1);
        plcol0(ink_index);
        plbox("bc", 0, 0, "bc", 0, 0);
        plmtex("rv", 0.8, 0.5, 0, "NaN");
    }
}

void draw_legend(const picture &p, const layout &lay, const axes &a) {
    PLINT opts[max_legend], text_colours[max_legend], line_colours[max_legend], line_styles[max_legend];
    PLINT symbol_colours[max_legend], symbol_numbers[max_legend];
    PLFLT line_widths[max_legend], symbol_scales[max_legend];
    const char *texts[max_legend], *symbols[max_legend];
    int n = 0;
    for (int i = 0; i < p.n_layers; i++) {
        const layer &l = p.layers[i];
        if (l.kind != LAYER_LINES) continue;
        for (long s = 0; s < l.ny && n < max_legend; s++) {
            const series_style &st = l.style[s];
            if (!st.name[0]) continue;
            plscol0(first_legend_index + n, st.colour.r, st.colour.g, st.colour.b);
            opts[n] = (st.line != LINE_NONE ? PL_LEGEND_LINE : 0) | (st.symbol != SYMBOL_NONE ? PL_LEGEND_SYMBOL : 0);
            text_colours[n] = ink_index;
            texts[n] = st.name;
            line_colours[n] = first_legend_index + n;
            line_styles[n] = pl_line_style(st.line);
            line_widths[n] = l.thick;
            symbol_colours[n] = first_legend_index + n;
            symbol_scales[n] = mark_scale;
            symbol_numbers[n] = 2;
            symbols[n] = symbol_glyph(st.symbol);
            n++;
        }
    }
    if (n == 0) return;
    enter_frame(lay, a);
    PLFLT w = 0, h = 0;
    pllegend(&w, &h, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX, PL_POSITION_TOP | PL_POSITION_RIGHT | PL_POSITION_INSIDE,
             0.02, 0.02, 0.08, 0, ink_index, 1, 0, 0, n, opts, 1.0, 0.9, 2.0, 0, text_colours, texts, nullptr,
             nullptr, nullptr, nullptr, line_colours, line_styles, line_widths, symbol_colours, symbol_scales,
             symbol_numbers, symbols);
}

const char *device_of(int format) {
    switch (format) {
    case FORMAT_SVG: return "svgcairo";
    case FORMAT_PDF: return "pdfcairo";
    default: return "pngcairo";
    }
}

// Everything between plinit and plend1; false when memory ran out.
bool draw_all(const picture &p) {
    const layer *bar_layer = nullptr;
    long most_points = 1;
    for (int i = 0; i < p.n_layers; i++) {
        const layer &l = p.layers[i];
        if (!bar_layer && l.bar) bar_layer = &l;
        if (l.kind == LAYER_LINES) most_points = std::max(most_points, l.nx);
    }
    layout lay = layout_for(p, bar_layer != nullptr);
    axes a = axes_for(p);
    // PLplot's own text grows with the page; below 800 x 600 it is kept as
    // high as there.
    char_scale = std::clamp(std::max(800.0 / p.pg.width, 600.0 / p.pg.height), 1.0, 4.0);
    plschr(0, char_scale);
    PLFLT *wx = static_cast<PLFLT *>(scratch_alloc(sizeof(PLFLT) * most_points));
    PLFLT *wy = static_cast<PLFLT *>(scratch_alloc(sizeof(PLFLT) * most_points));
    if (!wx || !wy) return false;

    enter_frame(lay, a);
    for (int i = 0; i < p.n_layers; i++) {
        const layer &l = p.layers[i];
        switch (l.kind) {
        case LAYER_LINES: draw_lines(l, a, wx, wy); break;
        case LAYER_IMAGE:
            if (!draw_image(p, l, lay, a)) return false;
            break;
        case LAYER_CONTOUR:
            if (!draw_contour(l, a)) return false;
            break;
        }
        if (l.coastlines) draw_coastlines(a);
    }
    draw_axes(p, lay, a);
    draw_legend(p, lay, a);
    if (bar_layer) draw_bar(p, *bar_layer, lay);
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool vyr_plot_render(const picture *pic, FILE *out, char *why,
                                                                       size_t why_size) {
    const picture &p = *pic;
    library_failed = false;
    library_message[0] = 0;
    n_scratch = 0;
    sigjmp_buf jump;
    bool drawn = false;
    if (sigsetjmp(jump, 1) == 0) {
        library_exit = &jump;
        plsexit(on_library_exit);
        plsabort(on_library_abort);
        plsError(&library_errcode, library_errmsg); // PLplot's own report goes here, not to stderr
        plsdev(device_of(p.pg.format));
        plsfile(out);
        plspage(0, 0, p.pg.width, p.pg.height, 0, 0);
        plscolbg(255, 255, 255);
        plscmap0n(first_legend_index + max_legend);
        plinit();
        plscol0(ink_index, ink.r, ink.g, ink.b);
        pladv(0);
        drawn = draw_all(p);
        if (!drawn && !library_failed) std::snprintf(library_message, sizeof library_message, "out of memory");
        plend1();
    } else {
        drawn = false;
    }
    library_exit = nullptr;
    free_scratch();
    if (library_failed) drawn = false;
    if (!drawn) std::snprintf(why, why_size, "%s", library_message);
    return drawn;
}

extern "C" __attribute__((visibility("default"))) const char *vyr_plot_library_version() {
    static char text[80];
    if (!text[0]) plgver(text);
    return text;
}
