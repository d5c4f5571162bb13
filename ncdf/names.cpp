// The names a routine is about to define or rename to (names.h).
#include "names.h"

#include <cstring>

#include "messages.h"
#include "options.h"
#include "values.h"

namespace {

// The longest name a netCDF-4 file gives back whole: the library keeps a
// name of NC_MAX_NAME bytes cut short of its end.
constexpr size_t longest_nc4_name = NC_MAX_NAME - 1;

bool netcdf4(int id) {
    int format = 0;
    if (nc_inq_format(id, &format) != NC_NOERR) return false;
    return format == NC_FORMAT_NETCDF4 || format == NC_FORMAT_NETCDF4_CLASSIC;
}

} // namespace

int ncdf_check_new_name(int id, const char *name) {
    size_t n = std::strlen(name);
    if (n <= longest_nc4_name || !netcdf4(id)) return NC_NOERR;
    if (ncdf_verbose())
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_NAME_TOOLONG, VYR_MSG_INFO, message_int(n),
                             static_cast<int>(longest_nc4_name));
    return NC_EMAXNAME;
}
