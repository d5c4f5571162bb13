// The facts of variables kept between calls (var_facts.h): per group id, a
// malloc'd array indexed by variable id. Plain data and malloc only, so
// nothing here has a destructor or calls the host.
#include "var_facts.h"

#include <cstdlib>

#include "grow.h"

struct ncdf_kept_group {
    int id;
    size_t room; // entries of vars
    struct kept_var {
        bool known;
        ncdf_var_facts facts;
    } *vars;
};

namespace {

ncdf_kept_group *group_of(ncdf_var_cache &c, int id) {
    if (c.last && c.groups[c.last - 1].id == id) return &c.groups[c.last - 1];
    for (size_t i = 0; i < c.used; i++)
        if (c.groups[i].id == id) {
            c.last = i + 1;
            return &c.groups[i];
        }
    return nullptr;
}

} // namespace

const ncdf_var_facts *ncdf_var_cache_find(ncdf_var_cache &c, int id, int varid) {
    ncdf_kept_group *g = group_of(c, id);
    if (!g || varid < 0 || static_cast<size_t>(varid) >= g->room || !g->vars[varid].known) return nullptr;
    return &g->vars[varid].facts;
}

void ncdf_var_cache_store(ncdf_var_cache &c, int id, int varid, const ncdf_var_facts &facts) {
    if (varid < 0 || facts.rank < 0 || facts.rank > VYR_MAX_ARRAY_DIM) return;
    ncdf_kept_group *g = group_of(c, id);
    if (!g) {
        if (!ncdf_grow(c.groups, c.room, c.used + 1)) return;
        g = &c.groups[c.used++];
        *g = ncdf_kept_group{id, 0, nullptr};
    }
    if (!ncdf_grow(g->vars, g->room, static_cast<size_t>(varid) + 1, 16)) return;
    g->vars[varid].facts = facts;
    g->vars[varid].known = true;
}

void ncdf_var_cache_clear(ncdf_var_cache &c) {
    for (size_t i = 0; i < c.used; i++) std::free(c.groups[i].vars);
    std::free(c.groups);
    c = ncdf_var_cache{};
}
