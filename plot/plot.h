// Internal to vyr_plot: what its files share. The module draws with PLplot and
// sees the host only through host/vyr_host.h.
//
// A routine call runs in two halves. The first reads and checks every
// argument and keyword; any error ends the call there, and what it made
// belongs to the host's frame (temporaries). The second copies the data into
// a layer of the picture (picture.cpp), draws the whole picture into its file
// (render.cpp) and reports what happened; it makes no host call that can end
// the call before the picture is consistent again, so nothing leaks and no
// PLplot stream is left open.
#pragma once

#include <cstddef>
#include <cstdio>

#include "msg_codes.h"
#include "vyr_host.h"

// The handle of the module's message block, written once by VYR_Load.
extern VYR_MSG_BLOCK vyr_plot_msg_block;
VYR_MSG_BLOCK vyr_plot_msg_init();
const char *plot_version_text();

void VYR_plot_contour(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_plot_image(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
void VYR_plot_plot(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);

// ---- Arguments (args.cpp) --------------------------------------------

// Numbers of a host value, as doubles in memory the host owns: the caller's
// own when it holds doubles, else a temporary of the call.
struct numbers {
    const double *v;
    VYR_MEMINT n;
    int n_dim; // 0 for a scalar
    VYR_MEMINT dim[VYR_MAX_ARRAY_DIM];
};

numbers read_numbers(VYR_VPTR v, const char *label);  // any numeric value
numbers read_vector(VYR_VPTR v, const char *label);   // a scalar or a vector
numbers read_field(VYR_VPTR v, const char *label);    // a 2-D array
// Drops dimensions of 1 while a has more than 2: a 500 x 1 x 300 slab read
// from a file is a field of 500 x 300.
void drop_unit_dims(numbers *a);
const char *read_text(VYR_VPTR v);                    // a string scalar
void read_range(VYR_VPTR v, const char *label, double out[2]);
void read_size(VYR_VPTR v, int *width, int *height);
// Ends the call unless every element of a is finite and they strictly
// increase or strictly decrease.
void require_monotonic(const numbers &a, const char *label);
void require_finite(const numbers &a, const char *label);
// "1 element", "3 elements", into buf.
const char *count_words(long long n, char *buf, size_t size);
// "3 x 4", "1 dimension (5)": a value's shape in words, into buf.
const char *shape_words(const numbers &a, char *buf, size_t size);

// Ends the call with message code of the module's block (an ERROR).
#define PLOT_FAIL(code, ...) \
    (VYR_MessageFromBlock(vyr_plot_msg_block, code, VYR_MSG_ERROR, __VA_ARGS__), __builtin_unreachable())

// ---- Colours (colours.cpp) -------------------------------------------

struct rgb {
    unsigned char r, g, b;
};

inline bool operator==(rgb a, rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A colour map: colours at evenly spaced places from low (0) to high (1),
// and the colour of missing (NaN) cells, which none of its colours is near.
struct colour_map {
    const char *name;
    const rgb *anchors;
    int n_anchors;
    rgb missing;
};

const colour_map *find_colour_map(VYR_VPTR name); // null: the default map
rgb read_colour(const char *text);                // a name or #rrggbb; ends the call when unknown
rgb series_colour(int i);                         // the default colour of the i-th series
constexpr rgb ink = {0, 0, 0};                    // axes, text, default contours and coastlines

// The colour at t (0 to 1) of map m: between two of its colours, linear.
inline rgb map_colour(const colour_map *m, double t) {
    if (!(t > 0)) t = 0; // NaN too
    if (t > 1) t = 1;
    double at = t * (m->n_anchors - 1);
    int i = static_cast<int>(at);
    if (i >= m->n_anchors - 1) return m->anchors[m->n_anchors - 1];
    double f = at - i;
    const rgb &a = m->anchors[i], &b = m->anchors[i + 1];
    auto mix = [f](unsigned char p, unsigned char q) {
        return static_cast<unsigned char>(p + (q - p) * f + 0.5);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// A name a user gives and the number it stands for.
struct named_choice {
    const char *name;
    int value;
};

// The value that text names among choices (case-insensitively); ends the
// call for any other, naming what (a "line style") and the choices.
int read_choice(const char *text, const named_choice *choices, const char *what);

// ---- The picture (picture.cpp) ----------------------------------------

enum picture_format { FORMAT_PNG, FORMAT_SVG, FORMAT_PDF };
enum layer_kind { LAYER_LINES, LAYER_IMAGE, LAYER_CONTOUR };

enum line_style { LINE_NONE, LINE_SOLID, LINE_DASHED, LINE_DOTTED, LINE_DASHDOT };
enum symbol_kind { SYMBOL_NONE, SYMBOL_CIRCLE, SYMBOL_SQUARE, SYMBOL_TRIANGLE, SYMBOL_DIAMOND,
                   SYMBOL_PLUS, SYMBOL_CROSS, SYMBOL_STAR, SYMBOL_DOT };

constexpr int max_layers = 16;
constexpr int max_levels = 100;
constexpr int text_size = 256;

struct series_style {
    rgb colour;
    int line;   // line_style
    int symbol; // symbol_kind
    char name[64]; // in the legend; "" for none
};

// One drawing of a picture: lines, or a field as cells or contours. Every
// array is the layer's own (malloc).
struct layer {
    int kind; // layer_kind
    // LAYER_LINES: x[nx], y[nx * ny] (ny series of nx points, one after
    // another), style[ny]. Fields: x[nx], y[ny] the coordinates, z[nx * ny]
    // first index fastest.
    double *x, *y, *z;
    long nx, ny;
    series_style *style;
    double thick;
    // Fields
    const colour_map *map;
    double range[2]; // of the colours
    bool coastlines;
    bool bar;
    bool has_nan;
    char bar_title[text_size];
    // LAYER_CONTOUR
    double *levels;
    int n_levels;
    bool fill, labels;
    rgb line_colour;
};

// The page of a picture: its file, size, titles and axes.
struct page {
    char file[4096];
    int format; // picture_format
    int width, height;
    char title[text_size], xtitle[text_size], ytitle[text_size];
    double xrange[2], yrange[2];
    bool xlog, ylog;
};

struct picture {
    page pg;
    layer layers[max_layers];
    int n_layers;
};

// What a routine asks of the picture's page: FILE, SIZE, titles, ranges.
struct page_request {
    VYR_VPTR file, size, title, xtitle, ytitle, xrange, yrange;
    bool overplot;
};

// The picture that the last call drew (n_layers 0 before any).
picture &last_picture();

// Checks the page keywords of a call into *pg: FILE (default_file when
// absent), its format, SIZE, the titles and the ranges given. With
// /OVERPLOT the page starts as the last picture's, and the ranges are
// always given; else *xrange_given and *yrange_given say whether they were.
void read_page(const page_request &r, const char *default_file, page *pg, bool *xrange_given,
               bool *yrange_given);

// Frees what a layer owns.
void free_layer(layer *l);

// Makes a picture of pg and l the last one, or adds l to the last one
// (overplot), taking l's arrays over; then draws it into its file and
// reports how that went: an informational line naming the file when
// announce, an error that ends the call when the file could not be written.
void draw_picture(const page &pg, const layer &l, bool overplot, bool announce);

// ---- Drawing (draw_loader.cpp, and render.cpp in vyr_plot_draw.so) -----

// Draws p into out, which it closes; on failure returns false with the
// reason in why (the library's, or why the drawing library cannot be
// opened).
bool render(const picture &p, FILE *out, char *why, size_t why_size);
// PLplot's version, or null when the drawing library cannot be opened.
const char *library_version();

// ---- Levels (field.cpp) -----------------------------------------------

// The finite minimum and maximum of n values; false when none is finite.
bool finite_extent(const double *v, long n, double out[2]);

// Levels for a field whose values span lo to hi: count of them at round
// values inside the span, into out; returns how many.
int nice_levels(double lo, double hi, int count, double *out);

// The strings of a string scalar or array, at most max of them, into out
// (pointers into the host's value); returns how many.
int read_texts(VYR_VPTR v, const char **out, int max);

// The page keywords every routine takes, as the rows of its keyword table
// (a macro, since each routine's table is sorted with its own keywords).
extern VYR_VPTR kw_file, kw_size, kw_title, kw_xtitle, kw_ytitle, kw_xrange, kw_yrange;
page_request page_keywords(bool overplot);
