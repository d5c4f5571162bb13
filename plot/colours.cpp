// Colours: the colour maps of fields, the named colours of lines, and the
// default colours of a picture's series.
//
//     const colour_map *m = find_colour_map(kw_colormap);   // null keyword: viridis
//     rgb c = map_colour(m, 0.5);
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "plot.h"

namespace {

// clang-format off
// Viridis, perceptually uniform and legible in grey and to colour-blind
// readers: nine of its colours, evenly spaced; between them it is close to
// straight in RGB.
const rgb viridis[] = {
    {68, 1, 84},    {72, 40, 120},  {62, 73, 137},  {49, 104, 142}, {38, 130, 142},
    {31, 158, 137}, {53, 183, 121}, {109, 205, 89}, {253, 231, 37},
};
// Blue through white to red, for anomalies: the middle of the range is
// white (ColorBrewer's RdBu, blue at the low end).
const rgb bluered[] = {
    {5, 48, 97},     {33, 102, 172},  {67, 147, 195},  {146, 197, 222}, {209, 229, 240},
    {247, 247, 247}, {253, 219, 199}, {244, 165, 130}, {214, 96, 77},   {178, 24, 43},
    {103, 0, 31},
};
const rgb grey[] = {{0, 0, 0}, {255, 255, 255}};

// The missing colour of each map is one that the map never shows.
const colour_map maps[] = {
    {"viridis", viridis, 9,  {200, 200, 200}}, // light grey
    {"bluered", bluered, 11, {140, 140, 140}}, // grey
    {"grey",    grey,    2,  {230, 97, 1}},    // orange
    {"gray",    grey,    2,  {230, 97, 1}},
};

struct named_colour {
    const char *name;
    rgb colour;
};

const named_colour named_colours[] = {
    {"black",   {0, 0, 0}},       {"white",  {255, 255, 255}}, {"grey",    {127, 127, 127}},
    {"gray",    {127, 127, 127}}, {"red",    {214, 39, 40}},   {"green",   {44, 160, 44}},
    {"blue",    {31, 119, 180}},  {"orange", {255, 127, 14}},  {"purple",  {148, 103, 189}},
    {"brown",   {140, 86, 75}},   {"pink",   {227, 119, 194}}, {"olive",   {188, 189, 34}},
    {"cyan",    {23, 190, 207}},  {"magenta", {255, 0, 255}},  {"yellow",  {255, 215, 0}},
};

// The series of a picture take these in turn (those of the named colours
// above, from blue on).
const rgb series_cycle[] = {
    {31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {214, 39, 40},  {148, 103, 189},
    {140, 86, 75},  {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207},
};
// clang-format on

template <typename T, size_t N> constexpr int count_of(const T (&)[N]) { return static_cast<int>(N); }

// "'a', 'b' and 'c'" of the names in a table, into buf.
template <typename T> const char *name_list(const T *table, int n, char *buf, size_t size) {
    size_t at = 0;
    buf[0] = 0;
    for (int i = 0; i < n && at < size; i++)
        at += std::snprintf(buf + at, size - at, "%s'%s'", i == 0 ? "" : i == n - 1 ? " and " : ", ",
                            table[i].name);
    return buf;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

const colour_map *find_colour_map(VYR_VPTR name) {
    if (!name) return &maps[0];
    const char *text = read_text(name);
    for (const colour_map &m : maps)
        if (strcasecmp(text, m.name) == 0) return &m;
    char list[256];
    PLOT_FAIL(VYR_M_PLOT_COLORMAP, text, name_list(maps, count_of(maps) - 1, list, sizeof list));
}

rgb read_colour(const char *text) {
    for (const named_colour &c : named_colours)
        if (strcasecmp(text, c.name) == 0) return c.colour;
    if (text[0] == '#' && std::strlen(text) == 7) {
        int d[6];
        bool hex = true;
        for (int i = 0; i < 6; i++) hex = hex && (d[i] = hex_digit(text[i + 1])) >= 0;
        if (hex)
            return {static_cast<unsigned char>(d[0] * 16 + d[1]), static_cast<unsigned char>(d[2] * 16 + d[3]),
                    static_cast<unsigned char>(d[4] * 16 + d[5])};
    }
    char list[512];
    PLOT_FAIL(VYR_M_PLOT_COLOR, text, name_list(named_colours, count_of(named_colours), list, sizeof list));
}

rgb series_colour(int i) { return series_cycle[i % count_of(series_cycle)]; }

int read_choice(const char *text, const named_choice *choices, const char *what) {
    int n = 0;
    for (; choices[n].name; n++)
        if (strcasecmp(text, choices[n].name) == 0) return choices[n].value;
    char list[256];
    PLOT_FAIL(VYR_M_PLOT_NAMED, what, text, name_list(choices, n, list, sizeof list));
}
