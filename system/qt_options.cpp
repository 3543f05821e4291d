// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/qt_options.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Names are held without their dashes, because ClassifyQtOption strips those before it looks here.
constexpr std::array<std::string_view, 16> kWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet",
    // X11 only
    "display", "geometry", "title", "icon", "name", "visual"};
constexpr std::array<std::string_view, 6> kFlags = {"reverse", "widgetcount", "testability",
                                                    "sync",    "nograb",      "dograb"};
// The "=" is part of each prefix: "style=fusion" matches here, while a bare "style" is found in
// kWithValue and takes the next argument.
constexpr std::array<std::string_view, 3> kJoinedValue = {
    "style=", "stylesheet=", "qmljsdebugger="};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

QtOption ClassifyQtOption(std::string_view argument) {
    if (!argument.starts_with('-')) {
        return QtOption::None;
    }
    // At most two dashes go: "---platform" leaves "-platform", which matches nothing.
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    if (Contains(kWithValue, name)) {
        return QtOption::WithValue;
    }
    if (Contains(kFlags, name)) {
        return QtOption::Flag;
    }
    // A joined value counts as Flag, since the next argument is not part of it.
    const bool joined =
        std::any_of(kJoinedValue.begin(), kJoinedValue.end(),
                    [name](std::string_view prefix) { return name.starts_with(prefix); });
    return joined ? QtOption::Flag : QtOption::None;
}

bool NamesPlatformOrDisplay(int argc, const char* const* argv) {
    // Stops before the last argument, so a final "-platform" with no value after it does not
    // count.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument = argv[i];
        if (ClassifyQtOption(argument) != QtOption::WithValue) {
            continue;
        }
        const std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        if (name == "platform" || name == "display") {
            return true;
        }
        // In "-title -platform", the second word is the title, not an option.
        ++i;  // its value
    }
    return false;
}

bool EnvironmentNamesPlatform() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Set but empty counts as not set.
    return platform != nullptr && *platform != '\0';
}
