// Internal to the module: the one way the module's kept state grows an
// array of plain data (the table of open datasets and the facts kept of
// them). malloc only, so that nothing has a destructor and the state
// survives into the exit handlers of the process.
//
//     if (!ncdf_grow(entries, room, used + 1)) return false;   // no memory
#pragma once

#include <cstdlib>
#include <cstring>

// Makes room for at least need elements in p, of which room are allocated:
// doubling from first, the new elements zero. False, with p and room as they
// were, when there is no memory.
template <class T> bool ncdf_grow(T *&p, size_t &room, size_t need, size_t first = 8) {
    if (need <= room) return true;
    size_t more = room ? room * 2 : first;
    while (more < need) more *= 2;
    void *q = std::realloc(p, more * sizeof(T));
    if (!q) return false;
    p = static_cast<T *>(q);
    std::memset(static_cast<void *>(p + room), 0, (more - room) * sizeof(T));
    room = more;
    return true;
}
