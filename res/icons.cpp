// SPDX-License-Identifier: GPL-3.0-or-later
// The icon table: the wall jack, and the two stacked modems whose front lights tell the state;
// each with the words a screen reader says for it where a window shows it.
#include <array>

#include "res/resource.h"
#include "winapi/icon.h"

namespace {

#include "res/icons/jack.xpm"
#include "res/icons/jack_svg.h"
#include "res/icons/modems.xpm"
#include "res/icons/modems_svg.h"

constexpr const char* kYellowRed[] = {"U c #FFFF00", "L c #FF0000"};
constexpr const char* kRedYellow[] = {"U c #FF0000", "L c #FFFF00"};
constexpr const char* kGreenGreen[] = {"U c #00FF00", "L c #00FF00"};
constexpr const char* kRedRed[] = {"U c #FF0000", "L c #FF0000"};

const std::array kIcons{
    IconResource{IDR_MAINFRAME, "Tethrin", {jack_xpm, jack_svg}},
    IconResource{IDI_STOPPED, "Not selected", {jack_xpm, jack_svg}},
    IconResource{IDI_RUNNING, "Running", {modems_xpm, modems_svg}},
    IconResource{IDI_SENDING, "Sending", {modems_xpm, modems_svg, kYellowRed}},
    IconResource{IDI_RECEIVING, "Receiving", {modems_xpm, modems_svg, kRedYellow}},
    IconResource{IDI_CONNECTED, "Connected", {modems_xpm, modems_svg, kGreenGreen}},
    IconResource{IDI_NO_SERVICE, "Failed", {modems_xpm, modems_svg, kRedRed}},
};

}  // namespace

std::span<const IconResource> ApplicationIconTable() {
    return kIcons;
}
