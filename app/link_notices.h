// SPDX-License-Identifier: GPL-3.0-or-later
// The notices of the link's and the services' state: each result goes to the link watch, and
// what it finds goes to the desktop as the "Notifications" settings say. The link's notices
// share one place on the desktop, so that its return replaces its down; each service has one of
// its own.
#pragma once

#include <QDBusConnection>
#include <memory>
#include <optional>

#include "app/link_watch.h"

class DesktopNotifications;

class LinkNotices {
public:
    LinkNotices();
    ~LinkNotices();
    LinkNotices(const LinkNotices&) = delete;
    LinkNotices& operator=(const LinkNotices&) = delete;

    // One conversation's result, as WM_PROBE_RESULT gives it, while the service runs;
    // `selected` the services the scheduler probes now.
    void OnResult(int service, int outcome, int errorCode, TagServiceSet selected,
                  LinkWatch::TimePoint at);
    // A start or a stop of the service: nothing of before counts, and its notices go.
    void Reset();
    // The notices from now on go to `bus` instead of the session bus (a test's private one).
    void UseBus(QDBusConnection bus);

private:
    void Tell(const LinkEvent& event, bool tellBack);
    DesktopNotifications& Desktop();

    LinkWatch m_watch;
    std::optional<QDBusConnection> m_bus;              // the session bus when not given
    std::unique_ptr<DesktopNotifications> m_pDesktop;  // made for the first notice
};
