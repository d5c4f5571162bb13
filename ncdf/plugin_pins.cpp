// Sanitized builds only: keeps HDF5's filter plugins loaded to the end of
// the process, so that LeakSanitizer can see them.
//
// HDF5 unloads the plugins it loaded when it shuts down at exit, which is
// before the leak check runs. Some third-party plugins (Debian's blosc one,
// for instance) keep their buffers in globals of their own and never free
// them; once unloaded, those buffers look lost and their stacks name no
// module, so no suppression can single them out. Loaded once more here
// with RTLD_NODELETE, a plugin stays mapped: its globals still reach its
// buffers, and anything it truly loses is reported under its own name,
// which tests/lsan.supp may then name. Other builds do nothing here.
#include "filters.h"

#if defined(__SANITIZE_ADDRESS__)
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>

#include <H5PLpublic.h>

namespace {

void pin_plugins_in(const char* folder) {
    DIR* dir = opendir(folder);
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        size_t n = strlen(entry->d_name);
        if (n < 4 || strcmp(entry->d_name + n - 3, ".so") != 0) continue;
        char path[4096];
        if (snprintf(path, sizeof path, "%s/%s", folder, entry->d_name) >= (int)sizeof path) continue;
        dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    }
    closedir(dir);
}

} // namespace

void ncdf_pin_filter_plugins() {
    unsigned folders = 0;
    if (H5PLsize(&folders) < 0) return;
    for (unsigned i = 0; i < folders; i++) {
        char folder[4096];
        ssize_t n = H5PLget(i, folder, sizeof folder);
        if (n > 0 && static_cast<size_t>(n) < sizeof folder) pin_plugins_in(folder);
    }
}

#else

void ncdf_pin_filter_plugins() {}

#endif
