// Arrays a module takes out of a value and keeps across calls: a dataset
// opened from bytes in memory reads them where they lie until it is closed,
// so they must neither move nor be freed by the program meanwhile.
//
//     VYR_ARRAY *a = VYR_ArrayTake(v);    // v is undefined from here on
//     VYR_ArrayGive(out, VYR_TYP_BYTE, a); // later: into a variable again
//     VYR_ArrayFree(a);                    // ... or freed
#include "internal.h"

namespace vyr::rt {

using namespace detail;

extern "C" {

VYR_ARRAY *VYR_ArrayTake(VYR_VPTR v) {
    return host_op([&]() -> VYR_ARRAY * {
        VYR_ASSERT(v);
        // Strings and structures hold storage of their own inside the array.
        if (!(v->flags & VYR_V_ARR) || (v->flags & VYR_V_STRUCT) || v->type == VYR_TYP_STRING ||
            (v->flags & VYR_V_CONST))
            return nullptr;
        VYR_ARRAY *a = v->value.arr;
        v->value = VYR_ALLTYPES{};
        v->type = VYR_TYP_UNDEF;
        v->flags &= VYR_V_NOT_NAMED;
        return a;
    });
}

void VYR_ArrayGive(VYR_VPTR dst, int type, VYR_ARRAY *a) {
    host_op([&] {
        VYR_ASSERT(dst && a && type != VYR_TYP_STRING && type != VYR_TYP_STRUCT);
        clear_value(*dst);
        dst->type = static_cast<uint8_t>(type);
        dst->flags |= VYR_V_ARR | VYR_V_DYNAMIC;
        dst->value.arr = a;
    });
}

void VYR_ArrayFree(VYR_ARRAY *a) {
    host_op([&] {
        if (a) free_array(a);
    });
}

} // extern "C"

} // namespace vyr::rt
