// The facts of variables kept between calls (var_facts.h): per dataset or
// group id, a malloc'd array indexed by variable id. Plain data and malloc
// only, so nothing here has a destructor or calls the host.
#include "var_facts.h"

#include <cstdlib>
#include <cstring>

#include "att_facts.h"
#include "dataset_table.h"

namespace {

struct kept_var {
    bool known;
    ncdf_var_facts facts;
};

struct kept_dataset {
    int id;
    int room; // entries of vars
    kept_var *vars;
};

kept_dataset *kept = nullptr;
int used = 0, room = 0;
int last = -1; // the entry found last: a loop works on one dataset

kept_dataset *dataset_of(int id) {
    if (last >= 0 && last < used && kept[last].id == id) return &kept[last];
    for (int i = 0; i < used; i++)
        if (kept[i].id == id) {
            last = i;
            return &kept[i];
        }
    return nullptr;
}

} // namespace

const ncdf_var_facts *ncdf_facts_find(int id, int varid) {
    kept_dataset *d = dataset_of(id);
    if (!d || varid < 0 || varid >= d->room || !d->vars[varid].known) return nullptr;
    return &d->vars[varid].facts;
}

void ncdf_facts_store(int id, int varid, const ncdf_var_facts &facts) {
    if (varid < 0 || facts.rank < 0 || facts.rank > VYR_MAX_ARRAY_DIM) return;
    kept_dataset *d = dataset_of(id);
    if (!d) {
        if (used == room) {
            int more = room ? room * 2 : 8;
            void *grown = std::realloc(kept, static_cast<size_t>(more) * sizeof *kept);
            if (!grown) return;
            kept = static_cast<kept_dataset *>(grown);
            room = more;
        }
        d = &kept[used++];
        *d = kept_dataset{id, 0, nullptr};
    }
    if (varid >= d->room) {
        int more = d->room ? d->room : 16;
        while (more <= varid) more *= 2;
        void *grown = std::realloc(d->vars, static_cast<size_t>(more) * sizeof *d->vars);
        if (!grown) return;
        d->vars = static_cast<kept_var *>(grown);
        std::memset(d->vars + d->room, 0, static_cast<size_t>(more - d->room) * sizeof *d->vars);
        d->room = more;
    }
    d->vars[varid].facts = facts;
    d->vars[varid].known = true;
}

void ncdf_facts_forget(int root) {
    ncdf_att_facts_forget(root);
    for (int i = used - 1; i >= 0; i--) {
        if (ncdf_root_of(kept[i].id) != root) continue;
        std::free(kept[i].vars);
        kept[i] = kept[--used];
    }
    last = -1;
    if (used == 0) {
        std::free(kept);
        kept = nullptr;
        room = 0;
    }
}
