// Opening the drawing library, vyr_plot_draw.so, which holds everything that
// calls PLplot: on the first picture, from the folder this module was
// loaded from. Loading vyr_plot itself thus loads no library beyond it, and
// a program that never draws never loads PLplot.
//
//     char why[512];
//     bool drawn = render(picture, file, why, sizeof why);
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

#include "plot.h"

namespace {

using render_fn = bool (*)(const picture *, FILE *, char *, size_t);
using version_fn = const char *(*)();

render_fn draw_render;
version_fn draw_version;
char open_failure[512];

// Opens the library once; false (with the reason kept) when it cannot be.
bool open_drawing() {
    if (draw_render) return true;
    if (open_failure[0]) return false;
    Dl_info self{};
    char path[4096] = "vyr_plot_draw.so";
    if (dladdr(reinterpret_cast<void *>(&open_drawing), &self) && self.dli_fname) {
        const char *slash = std::strrchr(self.dli_fname, '/');
        if (slash)
            std::snprintf(path, sizeof path, "%.*s/vyr_plot_draw.so", static_cast<int>(slash - self.dli_fname),
                          self.dli_fname);
    }
    void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h) {
        draw_render = reinterpret_cast<render_fn>(dlsym(h, "vyr_plot_render"));
        draw_version = reinterpret_cast<version_fn>(dlsym(h, "vyr_plot_library_version"));
    }
    if (!draw_render || !draw_version) {
        const char *why = dlerror();
        std::snprintf(open_failure, sizeof open_failure, "cannot open its drawing library %s: %s", path,
                      why ? why : "it lacks its entry points");
        draw_render = nullptr;
        return false;
    }
    return true;
}

} // namespace

bool render(const picture &p, FILE *out, char *why, size_t why_size) {
    if (!open_drawing()) {
        std::fclose(out);
        std::snprintf(why, why_size, "%s", open_failure);
        return false;
    }
    return draw_render(&p, out, why, why_size);
}

const char *library_version() { return open_drawing() ? draw_version() : nullptr; }
