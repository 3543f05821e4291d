// SPDX-License-Identifier: GPL-3.0-or-later
// One Tethrin per desktop session: a later start shows the running one's status window and ends;
// tethrin --status, --start and --stop ask the running one over the same socket, so they need no
// session bus.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>

class QObject;

#include "app/copy_state.h"
#include "system/instance_lock.h"
#include "winapi/win_types.h"

inline constexpr const char* kInstanceName = "tethrin";

// For a start that found a copy running: asks it to show its status window, says so on `err`,
// and returns the exit status (0 once the running copy has taken the request).
int ShowRunningCopy(const InstanceLock& lock, std::FILE* err);

enum class CopyRequest { Status, Start, Stop };

// tethrin --status: the running copy's state as --check reports a pass, with its status (3 when
// no copy runs). --start and --stop: the running copy starts or stops the service, as a left
// press on its icon would, and says so on `out`; 1 on `err` with a reason when none runs.
int AskRunningCopy(CopyRequest request, std::FILE* out, std::FILE* err);

// What the running copy does for those requests, on the main thread; nothing once its main
// window is gone.
enum class Steering { Done, AlreadyThere, Failed };
struct CopyControl {
    // Each acts only where the service is not there already.
    std::function<std::optional<Steering>()> start;
    std::function<std::optional<Steering>()> stop;
    std::function<std::optional<CopyState>()> state;
};

// The running copy's side, for as long as `owner` lives: a later start's request runs the Status
// command on the main window; the others go to `control`.
void AnswerLaterStarts(QObject* owner, int listeningSocket, HWND mainWindow, CopyControl control);
