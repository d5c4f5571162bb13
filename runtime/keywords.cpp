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

#include "internal.h"

using namespace vyr::rt;
using namespace vyr::rt::detail;

namespace {

// Keyword names are ASCII; no locale lookup on the way of every call.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_of(std::string_view s) {
    std::string u(s);
    for (char &c : u) c = upper(c);
    return u;
}

// Whether given is a prefix of keyword, ignoring case; exact is set when it
// is all of it.
bool prefix_of(std::string_view given, const char *keyword, bool &exact) {
    size_t i = 0;
    for (; i < given.size(); i++) {
        if (!keyword[i] || upper(given[i]) != upper(keyword[i])) return false;
    }
    exact = keyword[i] == '\0';
    return true;
}

bool enabled(const VYR_KW_PAR &e, int mask) { return e.keyword[0] && (e.mask & mask) != 0; }

// The routine called only to learn its keywords (routine_keywords): its
// call ends where it hands its table over.
const Routine *describing = nullptr;

[[noreturn]] void keyword_error(const std::string &text) {
    raise(HostError::KEYWORD, routine_prefix() + text);
}

std::string enabled_list(const VYR_KW_PAR *table, int mask) {
    std::string s;
    for (const VYR_KW_PAR *e = table; e->keyword; e++) {
        if (!enabled(*e, mask)) continue;
        if (!s.empty()) s += ", ";
        s += e->keyword;
    }
    return s;
}

// The first enabled entry that given spells out exactly, as programs mostly
// write keywords; -1 when there is none. The search below would return the
// same entry, after comparing every entry letter by letter without case.
int exact_entry(const VYR_KW_PAR *table, int mask, std::string_view given) {
    if (given.empty()) return -1;
    for (int i = 0; table[i].keyword; i++) {
        const char *k = table[i].keyword;
        if (k[0] != given[0]) continue;
        size_t n = 1;
        while (n < given.size() && k[n] == given[n]) n++;
        if (n == given.size() && k[n] == '\0' && enabled(table[i], mask)) return i;
    }
    return -1;
}

// The entry that given names, or an error that says why there is none.
int match(const VYR_KW_PAR *table, int mask, std::string_view given) {
    if (int exact = exact_entry(table, mask, given); exact >= 0) return exact;
    int found = -1, candidates = 0;
    bool disabled = false;
    if (!given.empty()) {
        for (int i = 0; table[i].keyword; i++) {
            bool exact;
            if (!table[i].keyword[0] || !prefix_of(given, table[i].keyword, exact)) continue;
            if (!enabled(table[i], mask)) {
                disabled = true;
                continue;
            }
            if (exact) return i;
            found = i;
            candidates++;
        }
    }
    if (candidates == 1) return found;
    std::string name = upper_of(given);
    if (candidates > 1) {
        std::string which;
        for (int i = 0; table[i].keyword; i++) {
            bool exact;
            if (enabled(table[i], mask) && prefix_of(given, table[i].keyword, exact))
                which += (which.empty() ? "" : ", ") + std::string(table[i].keyword);
        }
        keyword_error("keyword " + name + " is ambiguous (" + which + ").");
    }
    if (disabled) keyword_error("keyword " + name + " is not accepted here.");
    std::string accepted = enabled_list(table, mask);
    keyword_error("unknown keyword " + name + (accepted.empty() ? "; none is accepted here." : "; accepted: " + accepted + "."));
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
        clear_targets(kw_list);

        uint64_t seen = 0;
        int n_kws = argk ? argk->n : 0;
        for (int k = 0; k < n_kws; k++) {
            const KeywordArg &given = argk->kws[k];
            VYR_ASSERT(given.value);
            int i = match(kw_list, mask, given.name);
            if (seen & (uint64_t(1) << i))
                keyword_error("keyword " + std::string(kw_list[i].keyword) + " is given more than once.");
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
