// The names a routine is about to define or rename to (names.h).
#include "names.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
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

// How far apart two names are: the edits (a letter put in, taken out,
// changed, or two neighbours swapped) that make one of the other, letters
// compared without their case. Names past 64 bytes are never close.
constexpr size_t longest_compared = 64;

int distance(const char *a, const char *b) {
    const size_t n = std::strlen(a), m = std::strlen(b);
    if (n > longest_compared || m > longest_compared) return 1 << 20;
    int d[longest_compared + 1][longest_compared + 1];
    for (size_t i = 0; i <= n; i++) d[i][0] = static_cast<int>(i);
    for (size_t j = 0; j <= m; j++) d[0][j] = static_cast<int>(j);
    auto fold = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    for (size_t i = 1; i <= n; i++)
        for (size_t j = 1; j <= m; j++) {
            const int cost = fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1;
            int best = std::min(std::min(d[i - 1][j] + 1, d[i][j - 1] + 1), d[i - 1][j - 1] + cost);
            if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1]))
                best = std::min(best, d[i - 2][j - 2] + 1);
            d[i][j] = best;
        }
    return d[n][m];
}

// A name offered in place of the one asked for.
struct offer {
    int distance;
    char name[NC_MAX_NAME + 1];
};
constexpr int most_offers = 3;

} // namespace

bool ncdf_suggest_variables(int id, int code, const char *name) {
    if (code != NC_ENOTVAR || !ncdf_verbose()) return false;
    // At most a third of the name's letters wrong, and one at least.
    const int allowed = std::max<int>(1, static_cast<int>(std::strlen(name) / 3));
    int n = 0;
    if (nc_inq_varids(id, &n, nullptr) != NC_NOERR || n <= 0) return false;
    int *ids = static_cast<int *>(std::malloc(static_cast<size_t>(n) * sizeof(int)));
    if (!ids) return false;
    offer offers[most_offers];
    int found = 0;
    if (nc_inq_varids(id, &n, ids) == NC_NOERR) {
        for (int i = 0; i < n; i++) {
            offer o{};
            // The open check has made sure that every name fits.
            if (nc_inq_varname(id, ids[i], o.name) != NC_NOERR) continue;
            o.distance = distance(name, o.name);
            if (o.distance > allowed || o.distance >= static_cast<int>(std::strlen(o.name))) continue;
            // Kept in order of distance, the first found first among equals.
            int at = found < most_offers ? found++ : most_offers;
            while (at > 0 && offers[at - 1].distance > o.distance) {
                if (at < most_offers) offers[at] = offers[at - 1];
                at--;
            }
            if (at < most_offers) offers[at] = o;
        }
    }
    std::free(ids);
    if (found == 0) return false;
    char list[most_offers * (NC_MAX_NAME + 8)] = "";
    for (int i = 0; i < found; i++) {
        if (i > 0) std::strcat(list, i == found - 1 ? " or " : ", ");
        std::strcat(list, offers[i].name);
    }
    VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_VAR_NOTFOUND_CLOSE, VYR_MSG_INFO, name, list);
    return true;
}

int ncdf_check_new_name(int id, const char *name) {
    size_t n = std::strlen(name);
    if (n <= longest_nc4_name || !netcdf4(id)) return NC_NOERR;
    if (ncdf_verbose())
        VYR_MessageFromBlock(vyr_netcdf_msg_block, VYR_M_NCDF_NAME_TOOLONG, VYR_MSG_INFO, message_int(n),
                             static_cast<int>(longest_nc4_name));
    return NC_EMAXNAME;
}
