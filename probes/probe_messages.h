// SPDX-License-Identifier: GPL-3.0-or-later
// The messages between the scheduler, the probe workers, the tray icon, the history's reader and
// the main window.
#pragma once

#include "winapi/win_types.h"

// The tray icon's callback.
inline constexpr UINT WM_TRAYICON = WM_APP + 0x0001;
// Probe to main window: wParam PROBE_SENDING or PROBE_RECEIVING, lParam 0.
inline constexpr UINT WM_PROBE_ACTIVITY = WM_APP + 0x0002;
// Probe to main window, once per run: wParam the TagService index; lParam the outcome (1 when the
// whole conversation completed, else 0) in the low word, the Windows Sockets error in the high.
inline constexpr UINT WM_PROBE_RESULT = WM_APP + 0x0003;
// Scheduler to worker thread, plus the TagService index: run one probe. wParam the main window's
// handle, lParam 0; the worker takes notice of neither.
inline constexpr UINT WM_RUN_PROBE = WM_APP + 0x0004;
// The history's reader to main window, once its files are read: wParam and lParam 0. Past the
// range of WM_RUN_PROBE and its five that follow.
inline constexpr UINT WM_HISTORY_READ = WM_APP + 0x0010;

inline constexpr WPARAM PROBE_SENDING = 1;
inline constexpr WPARAM PROBE_RECEIVING = 2;
