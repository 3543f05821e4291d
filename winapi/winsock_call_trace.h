// Inside the socket layer: hands each call to the observer a test installed, if any.
#pragma once

#include <cstdint>
#include <string_view>

#include "winapi/winsock.h"

void TraceSocketCall(std::string_view call, SOCKET s, std::intptr_t result);
