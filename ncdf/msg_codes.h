// Internal to the module: the codes of the module's messages, named as the
// messages are (msg_catalogue.h).
#pragma once

#define MSG(name, code, text) constexpr int name = code;
#include "msg_catalogue.h"
#undef MSG
