// Internal to the module: the trial open that NCDF_OPEN makes first
// (open_guard.cpp). netCDF 4.9.0 crashes on some damaged files, inside
// nc_open or in the inquiries of their header, and a crash would take the
// process with it: every other dataset it holds, with the records written
// since their last sync. So the file is first opened and its header
// inquired (every group, dimension, variable and attribute name) in a
// short-lived child process; a child that dies means the file is refused,
// and the process and its datasets live on. Before that, the datasets open
// for writing are synced, so that a crash later in this file's reads loses
// nothing written before. VYR_NCDF_GUARD=0 turns both off.
//
//     int sig = 0;
//     if (!ncdf_guard_open(path, &sig)) ...;   // refused: the child died of sig
#pragma once

// Whether path may be opened: false when the trial open died, with *how
// the signal that ended it (or, for a child that exited otherwise, 0 and
// *status its exit status). True when the guard is off or the trial could
// not be made (no process to spare), as the open then goes on unguarded.
bool ncdf_guard_open(const char *path, int *how, int *status);
