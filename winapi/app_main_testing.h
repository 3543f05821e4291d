// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: the program's entry point with a notification area of the test's own.
#pragma once

#include <functional>
#include <memory>

#include "winapi/tray_shell_host.h"

using TrayBackendMaker = std::function<std::unique_ptr<TrayBackend>()>;

// AfxWinMain, showing the icons through the backend `makeTray` makes once the QApplication is
// there, in place of the desktop's own.
int AfxWinMainWithTray(int argc, char** argv, const TrayBackendMaker& makeTray);
