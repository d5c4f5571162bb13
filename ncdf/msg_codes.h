// Internal to the module: the codes of the module's messages, named as the
// messages are, and the action each is issued with (msg_catalogue.h).
#pragma once

#include "vyr_host.h"

#define MSG(name, code, text, action) constexpr int name = code;
#include "msg_catalogue.h"
#undef MSG

namespace ncdf_msg_detail {
constexpr int INFO = VYR_MSG_INFO, ERROR = VYR_MSG_ERROR, IO_ERROR = VYR_MSG_IO_ERROR;
#define MSG(name, code, text, action) action,
constexpr int actions[] = {
#include "msg_catalogue.h"
};
#undef MSG
} // namespace ncdf_msg_detail

// The action the catalogue gives message msg.
constexpr int ncdf_msg_action(int msg) { return ncdf_msg_detail::actions[-msg]; }
