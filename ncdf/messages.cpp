// The module's message block, made from the catalogue (msg_catalogue.h): the
// entry at index i has the code -i. The names are handed to the host with the
// formats; the module's code refers to messages by code only (msg_codes.h).
#include "messages.h"

namespace {

#define MSG(name, code, text, action) {#name, text},
const VYR_MSG_DEF msg_arr[] = {
#include "msg_catalogue.h"
};
#undef MSG

constexpr int msg_count = sizeof msg_arr / sizeof msg_arr[0];

// The host numbers a block's messages 0, -1, -2, ... by their place.
#define MSG(name, code, text, action) code,
constexpr int msg_codes[] = {
#include "msg_catalogue.h"
};
#undef MSG

consteval bool codes_follow_places() {
    for (int i = 0; i < msg_count; i++)
        if (msg_codes[i] != -i) return false;
    return true;
}
static_assert(codes_follow_places(), "the message at index i must have the code -i");

} // namespace

VYR_MSG_BLOCK vyr_netcdf_msg_block = nullptr;

VYR_MSG_BLOCK vyr_netcdf_msg_init() {
    return VYR_MessageDefineBlock("VYR_MBLK_NCDF", msg_count, msg_arr);
}
