// Keyword processing: matches the keywords of a call against a module's
// table and fills the table's targets. Allocates nothing, so VYR_KWFree has
// nothing to release.
//
//     VYR_VPTR args[3]; int kwfree;
//     int n = VYR_KWProcessByAddr(argc, argv, argk, table, args, 1, &kwfree);
//     ...
//     if (kwfree) VYR_KWFree();
//
// Names match case-insensitively, exactly or by a prefix that is unique among
// the entries enabled by the call's mask; an exact match wins.
#include <cstring>

#include "call_rule.h"
#include "internal.h"

using namespace vyr::rt;
using namespace vyr::rt::detail;

namespace {

bool enabled(const VYR_KW_PAR &e, int mask) { return e.keyword[0] && (e.mask & mask) != 0; }

// The routine called only to learn its keywords (routine_keywords): its
// call ends where it hands its table over.
const Routine *describing = nullptr;

// The entry of table (n entries) that given names, by the one rule of every
// routine's keywords (call_rule.h); the entries mask does not enable are
// known but not accepted here.
int match(const VYR_KW_PAR *table, int n, int mask, std::string_view given) {
    return match_keyword(routine_prefix(), given, n, [table, mask](int i) {
        return KeywordEntry{table[i].keyword, enabled(table[i], mask)};
    });
}

// The truth of a flag keyword's value: nonzero, or a non-empty string; an
// undefined variable counts as not set.
bool flag_value(VYR_VPTR v) {
    if (v->type == VYR_TYP_UNDEF) return false;
    if (v->flags & VYR_V_NOT_SCALAR) value_error(HostError::NOTSCALAR, v, "must be a scalar.");
    switch (v->type) {
    case VYR_TYP_BYTE: return v->value.c != 0;
    case VYR_TYP_INT: return v->value.i != 0;
    case VYR_TYP_LONG: return v->value.l != 0;
    case VYR_TYP_INT64: return v->value.l64 != 0;
    case VYR_TYP_FLOAT: return v->value.f != 0;
    case VYR_TYP_DOUBLE: return v->value.d != 0;
    case VYR_TYP_STRING: return v->value.str.slen != 0;
    default: return false;
    }
}

// The most entries a table may have: a call's keywords are marked in 64 bits.
constexpr int max_entries = 64;

// Every target of the table as an absent keyword leaves it; the number of
// entries. The table is checked as it is walked: sorted by keyword (after
// its leading empty entry, if any) and ended by a null keyword within
// max_entries. The type is looked at before the name, so that the check
// reads no name text for the usual entry.
int clear_targets(const VYR_KW_PAR *table) {
    int n = 0;
    for (const VYR_KW_PAR *e = table; e->keyword; e++, n++) {
        VYR_ASSERT(n < max_entries); // a table without its null end would be read past
        VYR_ASSERT(e->type == VYR_TYP_LONG || e->type == 0 || e->keyword[0] == '\0');
        VYR_ASSERT(e == table || std::strcmp(e[-1].keyword, e->keyword) < 0);
        if (e->specified) *e->specified = 0;
        if (!(e->flags & VYR_KW_ZERO) || !e->value) continue;
        if (e->flags & VYR_KW_BYADDR) *static_cast<VYR_VPTR *>(e->value) = nullptr;
        else *static_cast<int32_t *>(e->value) = 0;
    }
    return n;
}

void fill_target(const VYR_KW_PAR &e, VYR_VPTR v) {
    if (e.specified) *e.specified = 1;
    if (!e.value) return;
    if (e.flags & VYR_KW_BYADDR) {
        if (!(e.flags & VYR_KW_INPUT) && (v->flags & VYR_V_NOT_NAMED))
            raise(HostError::NOEXPR, routine_prefix() + "keyword " + e.keyword + " must be a named variable.");
        *static_cast<VYR_VPTR *>(e.value) = v;
    } else if (e.flags & VYR_KW_BOOL) {
        *static_cast<int32_t *>(e.value) = flag_value(v) ? 1 : 0;
    } else {
        *static_cast<int32_t *>(e.value) = VYR_LongScalar(v);
    }
}

} // namespace

extern "C" {

int VYR_KWProcessByAddr(int argc, VYR_VPTR *argv, VYR_KW_ARGS *argk, const VYR_KW_PAR *kw_list,
                        VYR_VPTR *plain_args, int mask, int *free_required) {
    return host_op([&]() -> int {
        VYR_ASSERT(kw_list && argc >= 0 && (argv || argc == 0));
        if (free_required) *free_required = 0;
        if (const Routine *r = current_frame->routine) {
            r->kw_table = kw_list;
            r->kw_mask = mask;
            if (r == describing) raise(HostError::KEYWORD, r->name + ": asked for its keywords only.");
        }

        // Absent keywords, and disabled ones, read as not given.
        int n_entries = clear_targets(kw_list);

        uint64_t seen = 0;
        int n_kws = argk ? argk->n : 0;
        for (int k = 0; k < n_kws; k++) {
            const KeywordArg &given = argk->kws[k];
            VYR_ASSERT(given.value);
            int i = match(kw_list, n_entries, mask, given.name);
            if (seen & (uint64_t(1) << i)) repeated_keyword(routine_prefix(), kw_list[i].keyword);
            seen |= uint64_t(1) << i;
            fill_target(kw_list[i], given.value);
        }

        if (plain_args)
            for (int i = 0; i < argc; i++) plain_args[i] = argv[i];
        return argc;
    });
}

void VYR_KWFree(void) {}

} // extern "C"

namespace vyr::rt {

std::vector<std::string> routine_keywords(const Routine &r, bool *known) {
    *known = false;
    if (!r.keywords) return {};
    if (!r.kw_table) {
        std::vector<VYR_VARIABLE> values(static_cast<size_t>(r.arg_min));
        std::vector<VYR_VPTR> argv;
        for (VYR_VARIABLE &v : values) {
            v.flags = VYR_V_CONST;
            argv.push_back(&v);
        }
        VYR_VARIABLE out{};
        out.flags = VYR_V_CONST;
        describing = &r;
        try {
            call_routine(r, r.arg_min, argv.data(), nullptr, 0, r.is_function ? &out : nullptr);
        } catch (const Error &) {
            // Abandoned where it handed its table over, or failed before.
        }
        describing = nullptr;
        clear_value(out);
    }
    if (!r.kw_table) return {};
    *known = true;
    std::vector<std::string> names;
    for (const VYR_KW_PAR *e = r.kw_table; e->keyword; e++)
        if (enabled(*e, r.kw_mask)) names.emplace_back(e->keyword);
    return names;
}

} // namespace vyr::rt
