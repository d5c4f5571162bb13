// Internal to the module: what the group routines (groups.cpp) share with
// the others, the path of a group as messages quote it.
//
//     ncdf_label path;
//     ncdf_group_path(grpid, &path);           // "/obs/raw"
#pragma once

// A group's path or a variable's name as a message quotes it.
struct ncdf_label {
    char text[1024];
};

// The group's path from the root ("/obs/raw"); its name alone when the path
// is too long to quote, "" when the library knows no such group.
void ncdf_group_path(int grpid, ncdf_label *path);
