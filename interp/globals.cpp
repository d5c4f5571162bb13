// The variable slots and the routines of a program (see globals.h).
#include "globals.h"

#include "ast.h"
#include "runtime.h"

namespace vyr::interp {

// Each slot's value is released here, while the deque still holds the variables.
Globals::~Globals() {
    for (Slot &s : slots_) rt::clear_value(s.var);
}

VYR_VARIABLE *Globals::slot(std::string_view upper_name) {
    if (VYR_VARIABLE *v = find(upper_name)) return v;
    Slot &s = slots_.emplace_back();
    s.name.assign(upper_name);
    s.var = VYR_VARIABLE{};
    s.var.type = VYR_TYP_UNDEF;
    s.var.flags = 0;
    s.var.name = s.name.c_str();
    // The key must view s.name, not upper_name, whose characters belong to the caller. The name is
    // assigned once the slot is in the deque, because moving a short string can move its
    // characters, leaving this key and var.name dangling.
    index_.emplace(std::string_view(s.name), &s.var);
    return &s.var;
}

VYR_VARIABLE *Globals::find(std::string_view upper_name) const {
    auto it = index_.find(upper_name);
    return it == index_.end() ? nullptr : it->second;
}

} // namespace vyr::interp

namespace vyr::interp {

Routines::Routines() = default;
Routines::~Routines() = default;

const RoutineDef *Routines::find(std::string_view upper_name, bool is_function) const {
    auto it = defs_.find(std::pair<std::string, bool>(upper_name, is_function));
    return it == defs_.end() ? nullptr : it->second.get();
}

void Routines::define(std::unique_ptr<RoutineDef> def) {
    // A new key yields a null pointer; for a known one the contents are moved into the existing
    // object, so pointers from find stay valid.
    auto &slot = defs_[{def->name, def->is_function}];
    if (slot) *slot = std::move(*def);
    else slot = std::move(def);
}

} // namespace vyr::interp
