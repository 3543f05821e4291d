// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded waits on the main thread's event loop for the widget tests.
#pragma once

#include <chrono>
#include <functional>

// Handles events until done() holds or the limit has passed; returns done().
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(5));

// Handles events for the whole span, to show that something does not happen in it.
void ProcessEventsFor(std::chrono::milliseconds span);
