// The C side of plot_bench.sh: the pictures of plot.vyr drawn with PLplot
// directly, as a program of its own would draw them (every cell of the field
// drawn, the library's own colour bar), to the same PNG size. Prints the
// least seconds of one of each, as plot.vyr does.
//
//     plot_c N
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <plplot.h>

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void begin(const char *file) {
    plsdev("pngcairo");
    plsfnam(file);
    plspage(0, 0, 800, 600, 0, 0);
    plscolbg(255, 255, 255);
    plinit();
    plscol0(1, 0, 0, 0);
    pladv(0);
}

void field(int nx, int ny, const char *file) {
    PLFLT **z = nullptr;
    plAlloc2dGrid(&z, nx, ny);
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < ny; j++) {
            double lon = (i + 0.5) * 360 / nx, lat = (j + 0.5) * 180 / ny - 90;
            z[i][j] = std::cos(lat / 57.3) * std::sin(lon / 28.6) + lat / 90;
        }
    begin(file);
    plvpor(0.1, 0.8, 0.1, 0.9);
    plwind(0, 360, -90, 90);
    plimagefr(z, nx, ny, 0, 360, -90, 90, -2, 2, -2, 2, nullptr, nullptr);
    plcol0(1);
    plmap(nullptr, "globe", 0, 360, -90, 90);
    plbox("bcnst", 0, 0, "bcnstv", 0, 0);
    PLFLT w, h;
    PLINT label_opts[] = {PL_COLORBAR_LABEL_RIGHT};
    const char *labels[] = {""};
    const char *axis_opts[] = {"bcvtm"};
    PLFLT ticks[] = {0};
    PLINT sub_ticks[] = {0};
    PLINT n_values[] = {2};
    PLFLT range[] = {-2, 2};
    const PLFLT *values[] = {range};
    plcolorbar(&w, &h, PL_COLORBAR_GRADIENT, PL_POSITION_RIGHT | PL_POSITION_OUTSIDE | PL_POSITION_VIEWPORT, 0.02,
               0, 0.04, 0.8, 0, 1, 1, 0, 0, 0, 0, 1, label_opts, labels, 1, axis_opts, ticks, sub_ticks,
               n_values, values);
    plend1();
    plFree2dGrid(z, nx, ny);
}

void line(int n, const char *file) {
    std::vector<PLFLT> t(n), y(n);
    for (int i = 0; i < n; i++) {
        t[i] = i;
        y[i] = std::sin(i / 300.0) + i / 10000.0;
    }
    begin(file);
    plvpor(0.1, 0.95, 0.1, 0.9);
    plwind(0, n - 1, -1, 2);
    plbox("bcnst", 0, 0, "bcnstv", 0, 0);
    plline(n, t.data(), y.data());
    plend1();
}

} // namespace

int main(int argc, char **argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 3;
    double best[3] = {1e9, 1e9, 1e9};
    for (int i = 0; i < n; i++) {
        double t0 = now();
        field(360, 180, "c_small.png");
        double t1 = now();
        field(1440, 720, "c_large.png");
        double t2 = now();
        line(10000, "c_line.png");
        double t3 = now();
        best[0] = std::min(best[0], t1 - t0);
        best[1] = std::min(best[1], t2 - t1);
        best[2] = std::min(best[2], t3 - t2);
    }
    std::printf("%g %g %g\n", best[0], best[1], best[2]);
}
