// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/notification_settings.h"

#include <algorithm>

#include "settings/profile_keys.h"
#include "winapi/win_app.h"

// Gathers the four notification settings from the profile into one value, each with its own
// default for a missing key. Nothing is cached, so a later call sees what the Options sheet has
// stored since.
NotificationSettings ReadNotificationSettings() {
    CWinApp* app = AfxGetApp();
    // A hand-edited count out of range is held at the nearest one the page takes.
    const int failedChecks = static_cast<int>(
        app->GetProfileInt(kSectionNotifications, kKeyFailedChecks, kFailedChecksDefault));
    // The count was made a signed int before the clamp, so a negative one rises to
    // kFailedChecksMin instead of passing for a huge number.
    return {
        .linkDown = app->GetProfileInt(kSectionNotifications, kKeyLinkDown, kLinkDownDefault) != 0,
        .failedChecks = std::clamp(failedChecks, static_cast<int>(kFailedChecksMin),
                                   static_cast<int>(kFailedChecksMax)),
        .linkBack = app->GetProfileInt(kSectionNotifications, kKeyLinkBack, kLinkBackDefault) != 0,
        .eachService =
            app->GetProfileInt(kSectionNotifications, kKeyEachService, kEachServiceDefault) != 0,
    };
}
