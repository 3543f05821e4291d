// SPDX-License-Identifier: GPL-3.0-or-later
// What the "Notifications" section says, read afresh at every call as every setting is.
#pragma once

struct NotificationSettings {
    bool linkDown;
    int failedChecks;  // within kFailedChecksMin..kFailedChecksMax, whatever the file holds
    bool linkBack;
    bool eachService;
};

NotificationSettings ReadNotificationSettings();
