/* An HDF5 filter plugin for Zstandard, filter id 32015, on libzstd.
 *
 * HDF5 finds it in a plugin folder (the module adds lib/vyr/plugins at
 * load; other programs take HDF5_PLUGIN_PATH). Its one parameter is the
 * level, cd_values[0], as netCDF-C's nc_def_var_zstandard writes it, so
 * files written here read wherever a zstd plugin for 32015 is installed,
 * and the other way round. A chunk is one Zstandard frame that records its
 * own size.
 *
 *     HDF5_PLUGIN_PATH=lib/vyr/plugins:/usr/lib/x86_64-linux-gnu/hdf5/serial/plugins ncdump f.nc
 */
#include <stddef.h>
#include <zstd.h>

#include <H5PLextern.h>
#include <H5Zpublic.h>

#define ZSTD_FILTER_ID 32015

/* Returns the size of the data now in *buf, or 0 for a failure, after
 * which HDF5 keeps *buf as it was. */
static size_t zstd_filter(unsigned flags, size_t cd_nelmts, const unsigned cd_values[], size_t nbytes,
                          size_t *buf_size, void **buf) {
    void *out = NULL;
    size_t done = 0;
    if (flags & H5Z_FLAG_REVERSE) {
        unsigned long long size = ZSTD_getFrameContentSize(*buf, nbytes);
        if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) return 0;
        out = H5allocate_memory(size ? size : 1, 0);
        if (!out) return 0;
        done = ZSTD_decompress(out, size, *buf, nbytes);
        if (ZSTD_isError(done) || done != size) {
            H5free_memory(out);
            return 0;
        }
    } else {
        /* The level: negative ones are the fast levels; 0 is libzstd's default. */
        int level = cd_nelmts > 0 ? (int)cd_values[0] : 0;
        size_t bound = ZSTD_compressBound(nbytes);
        out = H5allocate_memory(bound, 0);
        if (!out) return 0;
        done = ZSTD_compress(out, bound, *buf, nbytes, level);
        if (ZSTD_isError(done)) {
            H5free_memory(out);
            return 0;
        }
    }
    H5free_memory(*buf);
    *buf = out;
    *buf_size = done ? done : 1;
    return done;
}

static const H5Z_class2_t zstd_class = {
    H5Z_CLASS_T_VERS, ZSTD_FILTER_ID, 1, 1, "zstd", NULL, NULL, zstd_filter,
};

H5PL_type_t H5PLget_plugin_type(void) { return H5PL_TYPE_FILTER; }
const void *H5PLget_plugin_info(void) { return &zstd_class; }
