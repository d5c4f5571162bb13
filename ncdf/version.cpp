// The module's version line for `vyr --version`: its own version and that of
// the netCDF library it runs with. Asked for by the host only when shown, so
// loading the module still calls nothing of the library.
#include <cstring>
#include <string>

#include <netcdf.h>

#include "routines.h"

#ifndef VYR_VERSION
#define VYR_VERSION "unknown"
#endif

const char *ncdf_version_text() {
    // "4.9.0 of Aug  7 2022 23:41:41 $": the version is the first word.
    static std::string text;
    if (text.empty()) {
        const char *lib = nc_inq_libvers();
        const char *end = std::strchr(lib, ' ');
        text = std::string(VYR_VERSION) + ", netCDF library " +
               (end ? std::string(lib, size_t(end - lib)) : std::string(lib));
    }
    return text.c_str();
}
