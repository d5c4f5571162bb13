// Structures made by the program, and errors raised by it (see
// builtins_text.h).
//
//     s = STRUCT('NAME', 'Oslo', 'LAT', 59.9)    # {NAME: 'Oslo', LAT: 59.9}
//     s = ADD_FIELD(s, 'LON', 10.7)
//     RAISE, 'BAD_STATION', 'station ' + id + ' has no data'
#include <cctype>
#include <string>
#include <vector>

#include "builtins_text.h"
#include "call_rule.h"

namespace vyr::interp {

using rt::HostError;

namespace {

// A field name from argument i: a name of the language, upper case.
std::string field_name(const CallArgs &a, int i) {
    std::string n(text(a, i));
    bool ok = !n.empty() && !(n[0] >= '0' && n[0] <= '9') && n[0] != '$';
    for (char &c : n) {
        ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
        c = rt::ascii_upper(c);
    }
    if (!ok)
        arg_error(HostError::CONVERSION, i, *a.argv[i], "is '" + std::string(text(a, i)) +
                                              "', which is no field name (a letter or _, then letters, digits, _ or $).");
    return n;
}

// Argument i as the value of a field: numbers or strings, any shape.
const VYR_VARIABLE &field_value(const CallArgs &a, int i) {
    const VYR_VARIABLE &v = defined(a, i);
    if (is_struct(v)) arg_error(HostError::CONVERSION, i, v, "is a structure; a field holds numbers or strings.");
    return v;
}

// Fields that a new structure is made of, freed with it.
struct FieldList {
    std::vector<std::string> names;
    std::vector<VYR_VARIABLE> values;
    ~FieldList() {
        for (VYR_VARIABLE &v : values) empty_value(v);
    }
    void add(const CallArgs &a, std::string name, const VYR_VARIABLE &value, int arg) {
        for (const std::string &n : names)
            if (n == name) arg_error(HostError::CONVERSION, arg, *a.argv[arg], "names the field " + name + " a second time.");
        names.push_back(std::move(name));
        values.emplace_back();
        copy_into(values.back(), value);
    }
};

} // namespace

// STRUCT('NAME', value, ...): a one-element structure of those fields.
void b_struct(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    if (a.argc % 2)
        rt::raise(HostError::NARGS, prefix() + "expects pairs of a name and a value; got " + std::to_string(a.argc) + " arguments.");
    FieldList f;
    f.values.reserve(size_t(a.argc / 2));
    for (int i = 0; i < a.argc; i += 2) f.add(a, field_name(a, i), field_value(a, i + 1), i);
    rt::make_struct(*r, f.names.data(), f.values.data(), int(f.names.size()));
}

// ADD_FIELD(s, 'NAME', value): a copy of s with one more field, last.
void b_add_field(Session &, const CallArgs &a, VYR_VARIABLE *r) {
    const VYR_VARIABLE &s = defined(a, 0);
    if (!is_struct(s)) arg_error(HostError::CONVERSION, 0, *a.argv[0], "must be a structure.");
    if (element_count(s) != 1) arg_error(HostError::CONVERSION, 0, s, "must be a structure of one element.");
    std::string name = field_name(a, 1);
    const VYR_VARIABLE &value = field_value(a, 2);
    VYR_StructDefPtr d = s.value.s.sdef;
    int n = rt::struct_field_count(d);
    FieldList f;
    f.values.reserve(size_t(n) + 1);
    for (int i = 0; i < n; i++) {
        f.names.emplace_back(rt::struct_field_name(d, i));
        f.values.emplace_back();
        rt::struct_get_field(f.values.back(), s, i);
    }
    f.add(a, std::move(name), value, 1);
    rt::make_struct(*r, f.names.data(), f.values.data(), int(f.names.size()));
}

// RAISE, name, text: an error of the program's own, CODE -1.
void b_raise(Session &, const CallArgs &a, VYR_VARIABLE *) {
    std::string name(text(a, 0));
    if (name.empty()) arg_error(HostError::CONVERSION, 0, *a.argv[0], "is empty; an error needs a name.");
    std::string message(a.argc > 1 ? text(a, 1) : std::string_view(name));
    rt::raise_program_error(std::move(name), std::move(message));
}

} // namespace vyr::interp
