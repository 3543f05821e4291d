// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/version.h"
#include "winapi/version_testing.h"

#include <sys/utsname.h>

#include <cstdio>
#include <optional>

namespace {

// Answers the system version from the running kernel's release, read once and kept, unless a
// living ScopedVersion has put its own value in versionOverride.
std::optional<DWORD> versionOverride;

DWORD KernelVersion() {
    utsname name{};
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    if (uname(&name) == 0) {
        std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
    }
    // Release 5.15.3 gives 5 | 15 << 8 | 3 << 16, which is 0x00030F05; masking the build to 15
    // bits keeps bit 31 clear.
    return (major & 0xFFu) | (minor & 0xFFu) << 8 | (build & 0x7FFFu) << 16;
}

}  // namespace

DWORD GetVersion() {
    if (versionOverride) {
        return *versionOverride;
    }
    static const DWORD kernel = KernelVersion();
    return kernel;
}

ScopedVersion::ScopedVersion(DWORD version)
    : m_bHadPrevious(versionOverride.has_value()), m_dwPrevious(versionOverride.value_or(0)) {
    versionOverride = version;
}

ScopedVersion::~ScopedVersion() {
    if (m_bHadPrevious) {
        versionOverride = m_dwPrevious;
    } else {
        versionOverride.reset();
    }
}
