// The six tag services in their fixed order; every per-service array, message code, profile key
// and status line follows it.
#pragma once

enum TagService : int {
    Echo = 0,
    Discard = 1,
    Ftp = 2,
    Telnet = 3,
    Smtp = 4,
    TimeServer = 5,
};

inline constexpr int kTagServiceCount = 6;
