// The message block of vyr_plot, made from its catalogue (msg_catalogue.h).
//
// The host numbers a block's messages 0, -1, -2, ... by their place, and a
// program that catches an error sees that code. The netCDF module's block
// starts at 0 and grows at its end with every new message; the host's own
// errors start at -1001. This block holds its first 500 places empty, so
// that its messages have the codes -500 to -999: the netCDF block may grow to
// 500 messages before the two could meet, and nothing has to be renumbered
// when either module adds a message.
#include "plot.h"

namespace {

constexpr int first_code = -500;

#define MSG(name, code, text) {#name, text},
constexpr VYR_MSG_DEF catalogue[] = {
#include "msg_catalogue.h"
};
#undef MSG

#define MSG(name, code, text) code,
constexpr int catalogue_codes[] = {
#include "msg_catalogue.h"
};
#undef MSG

constexpr int catalogue_count = sizeof catalogue / sizeof catalogue[0];
constexpr int block_count = -first_code + catalogue_count;
static_assert(block_count <= 500 - first_code, "the block would reach the host's own codes");

consteval bool codes_follow_places() {
    for (int i = 0; i < catalogue_count; i++)
        if (catalogue_codes[i] != first_code - i) return false;
    return true;
}
static_assert(codes_follow_places(), "the message at index i of the catalogue must have the code -500 - i");

struct block_table {
    VYR_MSG_DEF defs[block_count];
};

// The held places carry a name and a text all the same (the host wants
// both); no code of the module issues them.
consteval block_table make_block() {
    block_table t{};
    for (int i = 0; i < -first_code; i++) t.defs[i] = {"VYR_M_PLOT_UNUSED", "%NUnused message."};
    for (int i = 0; i < catalogue_count; i++) t.defs[-first_code + i] = catalogue[i];
    return t;
}

constexpr block_table msg_arr = make_block();

} // namespace

VYR_MSG_BLOCK vyr_plot_msg_init() {
    return VYR_MessageDefineBlock("VYR_MBLK_PLOT", block_count, msg_arr.defs);
}
