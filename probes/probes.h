// SPDX-License-Identifier: GPL-3.0-or-later
// One probe per tag service: a short TCP conversation with the configured host, reported to
// hWndNotify with WM_PROBE_ACTIVITY while data moves and one WM_PROBE_RESULT at its end. Each
// blocks until its conversation has ended.
#pragma once

#include "winapi/win_types.h"

void ProbeEcho(HWND hWndNotify);
void ProbeDiscard(HWND hWndNotify);
void ProbeFtp(HWND hWndNotify);
void ProbeTelnet(HWND hWndNotify);
void ProbeSmtp(HWND hWndNotify);
void ProbeTimeServer(HWND hWndNotify);
