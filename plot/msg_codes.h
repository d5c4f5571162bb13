// Internal to vyr_plot: the codes of its messages, named as the messages are
// (msg_catalogue.h).
#pragma once

#define MSG(name, code, text) constexpr int name = code;
#include "msg_catalogue.h"
#undef MSG
