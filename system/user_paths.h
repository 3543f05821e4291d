// SPDX-License-Identifier: GPL-3.0-or-later
// Where the user's files live, by the XDG base directory rules, and where this program is.
#pragma once

#include <string>

// $HOME, else the password database's entry for the user, else "/".
std::string HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path (the rules ignore a relative one), else ~/.config.
std::string ConfigHome();
// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::string StateHome();
// $XDG_RUNTIME_DIR when it is an absolute path, else empty.
std::string RuntimeDir();
// The absolute path of the running executable; empty when the system does not tell.
std::string ExecutablePath();
