// Internal to the module: the table of the datasets that this process has
// open through NCDF_CREATE and NCDF_OPEN (dataset_table.cpp).
//
// An entry is keyed by the id of the file, its root group, as the library
// issued it; any id the library issues inside that file (a netCDF-4 group)
// finds the same entry. The table lets the module answer for ids that the
// library can no longer be trusted with (a failed close), tell a second
// writer of one file, and close every dataset still open at exit. Each
// entry owns what the module keeps of its dataset between calls (the facts
// of its variables and attributes), and frees it when it is removed.
//
//     if (!ncdf_table_reserve()) ...;          // before the library opens it
//     int id = ncopen(path, NC_WRITE);
//     if (id != -1) ncdf_table_add(id, path, true);
//     ncdf_dataset *d = ncdf_table_find(id);   // null: not one of ours
//     ncdf_dataset_changed(d);                 // after define mode, a sync, a rename
//     ncdf_table_remove(d);                    // after a successful close
//
// The entries are plain data and the table is allocated with malloc, so
// nothing here has a destructor and the table survives into the exit
// handlers of the process.
#pragma once

#include <sys/types.h>

#include <netcdf.h>

#include "att_facts.h"
#include "var_facts.h"

// A dataset opened from a list of files (aggregate.h): the files joined
// along one dimension of the root group. The first file is the dataset's own
// root; the others are open while ncid is not -1.
struct ncdf_joined_file {
    char *path;
    long first;  // its first index of the joined dimension
    long length; // its length of the joined dimension
    int ncid;
    unsigned long used; // when a read last reached it
    bool plain; // its root variables have the first file's units, calendar and packing
};

struct ncdf_joined {
    int dimid; // the joined dimension, in the first file's root group
    char dim[NC_MAX_NAME + 1];
    int n;
    ncdf_joined_file *files;
    long total; // the joined dimension's length
    int n_open;
    unsigned long clock;
};

// Closes the files of j but the first, and frees it; nothing for null.
void ncdf_joined_free(ncdf_joined *j);

struct ncdf_dataset {
    int root;       // the file's id, as NCDF_CREATE or NCDF_OPEN returned it
    bool writable;  // opened with /WRITE, or created
    bool dead;      // its close failed: the library holds a half-freed
                    // record under this id, which no call may touch again
    bool known;     // whether device and inode were read
    dev_t device;   // the file's identity, for the second writable open
    ino_t inode;
    char *path;     // as the caller gave it; "" when it could not be kept
    ncdf_var_cache vars; // the facts of its variables, as the data routines found them
    ncdf_att_cache atts; // its attributes, as NCDF_OPEN's check found them
    ncdf_joined *joined; // the files it joins; null for a dataset of one file
};

// The file's root id for any id the library issues inside it: the library
// numbers a file's groups in the low 16 bits of the file's own id.
inline int ncdf_root_of(int id) { return id & ~0xffff; }

// Makes room for one more entry, so that ncdf_table_add cannot fail once
// the library has opened the file. False when there is no memory.
bool ncdf_table_reserve();

// Registers a dataset the library has just opened or created, after a
// successful ncdf_table_reserve. Registers the exit handler on first use.
ncdf_dataset *ncdf_table_add(int root, const char *path, bool writable);

// The entry of the file that id names (its root or a group inside it), dead
// ones included; null when no dataset of ours has it.
ncdf_dataset *ncdf_table_find(int id);

// The live entry open for writing on the file with this identity; null
// when there is none.
ncdf_dataset *ncdf_table_writer_of(dev_t device, ino_t inode);

// Calls each with the root id of every live dataset open for writing.
void ncdf_table_each_writer(void (*each)(int root));

// Drops an entry once the library has closed its dataset, freeing what it
// kept. Invalidates every pointer into the table.
void ncdf_table_remove(ncdf_dataset *d);

// Forgets what d kept of its dataset, which has changed (define mode, a
// rename) or is read anew (a sync): it is asked of the library again.
void ncdf_dataset_changed(ncdf_dataset *d);

// The kept facts of variable varid of the dataset or group id; null when
// none (or id is no dataset of ours).
const ncdf_var_facts *ncdf_kept_var(int id, int varid);

// Keeps the facts of varid of the dataset or group id in its entry.
void ncdf_keep_var(int id, int varid, const ncdf_var_facts &facts);

// Whether the kept attributes answer for the attribute name of varid of the
// dataset id, and if so its type and length: only for a root id of a
// dataset open for reading alone (att_facts.h).
bool ncdf_kept_att(int id, int varid, const char *name, nc_type *type, size_t *len);

// Closes every live dataset of the table, reporting a failed close on
// standard error; the exit handler. Exposed for tests. False when a dataset
// of the table could not be closed, now or before.
bool ncdf_table_close_all();
