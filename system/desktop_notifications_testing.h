// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: the bus the program's notices go to, in place of the session bus.
#pragma once

#include <QDBusConnection>
#include <optional>

// Nothing puts the session bus back.
void SetNotificationBus(std::optional<QDBusConnection> connection);
