// SPDX-License-Identifier: GPL-3.0-or-later
// One Tethrin per desktop session: a later start shows the running one's status window and ends.
#pragma once

#include <cstdio>

#include "system/instance_lock.h"
#include "winapi/win_types.h"

inline constexpr const char* kInstanceName = "tethrin";

// For a start that found a copy running: asks it to show its status window, says so on `err`,
// and returns the exit status (0 once the running copy has taken the request).
int ShowRunningCopy(const InstanceLock& lock, std::FILE* err);

// The running copy's side: a later start's request runs the Status command on the main window.
void AnswerLaterStarts(int listeningSocket, HWND mainWindow);
