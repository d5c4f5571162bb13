// The module's version line for `vyr --version`: its own version and that of
// the netCDF library it runs with. Asked for by the host only when shown, so
// loading the module still calls nothing of the library.
#include <cstdio>
#include <cstring>

#include <netcdf.h>

#include "routines.h"

#ifndef VYR_VERSION
#define VYR_VERSION "unknown"
#endif

const char *ncdf_version_text() {
    // "4.9.0 of Aug  7 2022 23:41:41 $": the version is the first word. A
    // fixed buffer: the host calls this from outside any routine, and an
    // allocation that failed here would throw into it.
    static char text[160];
    if (!text[0]) {
        const char *lib = nc_inq_libvers();
        const char *end = std::strchr(lib, ' ');
        int n = end ? static_cast<int>(end - lib) : static_cast<int>(std::strlen(lib));
        std::snprintf(text, sizeof text, "%s, netCDF library %.*s", VYR_VERSION, n, lib);
    }
    return text;
}
