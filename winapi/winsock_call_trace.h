// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the socket layer: hands each call to the observer a test installed, if any.
#pragma once

#include <cstdint>
#include <string_view>

// Defined with the socket calls; `s` is the call's SOCKET.
void TraceSocketCall(std::string_view call, std::uintptr_t s, std::intptr_t result);
