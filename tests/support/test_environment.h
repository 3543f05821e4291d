// SPDX-License-Identifier: GPL-3.0-or-later
// Per-run isolation shared by every test main: a temporary XDG_CONFIG_HOME, removed at exit.
#pragma once

#include <string>

// Points XDG_CONFIG_HOME at a new temporary folder and returns its path.
std::string IsolateConfigHome();
void RemoveConfigHome(const std::string& path);
