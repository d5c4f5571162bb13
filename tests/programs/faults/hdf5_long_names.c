/* Writes a netCDF-4 file holding one object whose name is 300 bytes long,
 * which the netCDF library never writes but reads from HDF5 as it is.
 *
 *     hdf5_long_names OUT.nc var|att|group
 *
 * The file has a dimension x and a variable v(x) = 1, 2, 3; then "var" adds
 * a variable (an HDF5 dataset), "att" an attribute of v, "group" a group,
 * each named by 300 letters. */
#include <hdf5.h>
#include <netcdf.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s OUT.nc var|att|group\n", argv[0]);
        return 2;
    }
    int nc, x, v;
    int data[3] = {1, 2, 3};
    if (nc_create(argv[1], NC_NETCDF4 | NC_CLOBBER, &nc) || nc_def_dim(nc, "x", 3, &x) ||
        nc_def_var(nc, "v", NC_INT, 1, &x, &v) || nc_put_var_int(nc, v, data) || nc_close(nc))
        return 1;

    char name[301];
    memset(name, argv[2][0], 300);
    name[300] = '\0';
    hid_t f = H5Fopen(argv[1], H5F_ACC_RDWR, H5P_DEFAULT);
    hid_t scalar = H5Screate(H5S_SCALAR);
    int one = 1;
    herr_t r = -1;
    if (strcmp(argv[2], "var") == 0) {
        hid_t d = H5Dcreate2(f, name, H5T_NATIVE_INT, scalar, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        r = H5Dwrite(d, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, &one);
        H5Dclose(d);
    } else if (strcmp(argv[2], "att") == 0) {
        hid_t d = H5Dopen2(f, "v", H5P_DEFAULT);
        hid_t a = H5Acreate2(d, name, H5T_NATIVE_INT, scalar, H5P_DEFAULT, H5P_DEFAULT);
        r = H5Awrite(a, H5T_NATIVE_INT, &one);
        H5Aclose(a);
        H5Dclose(d);
    } else if (strcmp(argv[2], "group") == 0) {
        hid_t g = H5Gcreate2(f, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        r = g < 0 ? -1 : H5Gclose(g);
    }
    H5Sclose(scalar);
    H5Fclose(f);
    return r < 0 ? 1 : 0;
}
