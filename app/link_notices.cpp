// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/link_notices.h"

#include <QIcon>
#include <QPixmap>
#include <string>

#include "res/resource.h"
#include "settings/notification_settings.h"
#include "settings/profile_keys.h"
#include "status_texts/notice_texts.h"
#include "system/desktop_notifications.h"
#include "system/desktop_tray.h"
#include "winapi/icon.h"
#include "winapi/win_app.h"

namespace {

// Turns each probe result into desktop notices. OnResult reads the settings, passes the result to
// the link watch and hands the events it gets back to Tell, which picks a slot and a text for
// each. Showing a notice in a slot replaces what the slot held, so a return takes the place of its
// failure. The connection to the desktop is made by Desktop() at first need and kept until UseBus
// drops it.
constexpr unsigned kLinkSlot = 0;
constexpr int kPictureSize = 64;

unsigned ServiceSlot(int service) {
    // Slot 0 is the link's, so service 0 has slot 1 and service 2 has slot 3.
    return kLinkSlot + 1 + static_cast<unsigned>(service);
}

// Read from the profile for each notice, so a changed host shows in the next one without a
// restart.
CString Host() {
    return AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost,
                                         HostDefault().c_str());
}

QString Text(const CString& text) {
    return QString::fromStdString(text);
}

QString Lines(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines) {
        joined << Text(line);
    }
    return joined.join(QLatin1Char('\n'));
}

}  // namespace

LinkNotices::LinkNotices() = default;

// Defined here, where DesktopNotifications is a complete type: the header only declares it, and
// unique_ptr needs the whole type to delete it.
LinkNotices::~LinkNotices() = default;

void LinkNotices::OnResult(int service, int outcome, int errorCode, TagServiceSet selected,
                           LinkWatch::TimePoint at) {
    if (service < 0 || service >= kTagServiceCount) {
        return;
    }
    // Read at every result, so a change in the settings counts from the next one.
    const NotificationSettings settings = ReadNotificationSettings();
    if (!settings.linkDown) {
        // Failures count from the moment the user asks to hear of them.
        m_watch.Reset();
        return;
    }
    // Completed by the tray's rule: an answer that was not what the service gives fails.
    const bool completed = outcome == 1;
    const std::vector<LinkEvent> events = m_watch.OnResult(
        service, completed, completed ? CString() : NoticeStatusLine(service, errorCode), selected,
        {settings.failedChecks, settings.eachService}, at);
    // Told in the watch's order: a held service failure comes before the link's return.
    for (const LinkEvent& event : events) {
        Tell(event, settings.linkBack);
    }
}

void LinkNotices::Reset() {
    m_watch.Reset();
    // Nothing has been shown yet, so there is nothing to close, and no connection is made just for
    // that.
    if (!m_pDesktop) {
        return;
    }
    m_pDesktop->Close(kLinkSlot);
    for (int i = 0; i < kTagServiceCount; ++i) {
        m_pDesktop->Close(ServiceSlot(i));
    }
}

void LinkNotices::UseBus(QDBusConnection bus) {
    // Dropped so that the next call of Desktop() builds a new one on the given bus; notices shown
    // through the old one can no longer be closed from here.
    m_pDesktop.reset();
    m_bus = std::move(bus);
}

void LinkNotices::Tell(const LinkEvent& event, bool tellBack) {
    using Kind = LinkEvent::Kind;
    const bool link = event.kind == Kind::LinkDown || event.kind == Kind::LinkBack;
    // A return gets the same slot as its failure, which lets it replace or close that notice.
    const unsigned slot = link ? kLinkSlot : ServiceSlot(event.service);
    if (event.kind == Kind::LinkBack || event.kind == Kind::ServiceBack) {
        if (!tellBack) {
            // The down it followed is no longer true.
            Desktop().Close(slot);
            return;
        }
    }
    if (event.kind == Kind::LinkDown) {
        // Services whose own failure was told lose their notice, so one outage doesn't stand on
        // the desktop twice.
        for (int i = 0; i < kTagServiceCount; ++i) {
            if (event.folded.test(i)) {
                Desktop().Close(ServiceSlot(i));  // told in the link's notice now
            }
        }
    }
    const CString host = Host();
    DesktopNotice notice;
    switch (event.kind) {
        case Kind::LinkDown:
            notice = {Text(LinkDownSummary(host)), Lines(event.statusTexts),
                      DesktopNotice::Urgency::Critical};
            break;
        case Kind::LinkBack:
            // The time down is cut to whole seconds: 90.9 seconds are given as 90.
            notice = {
                Text(LinkBackSummary(host)),
                Text(DownForBody(std::chrono::duration_cast<std::chrono::seconds>(event.downFor))),
                DesktopNotice::Urgency::Normal};
            break;
        case Kind::ServiceFailed:
            notice = {Text(ServiceFailedSummary(event.service, host)), Lines(event.statusTexts),
                      DesktopNotice::Urgency::Critical};
            break;
        case Kind::ServiceBack:
            notice = {Text(ServiceBackSummary(event.service, host)), QString(),
                      DesktopNotice::Urgency::Normal};
            break;
    }
    Desktop().Show(slot, notice);
}

// Makes the desktop connection on the first call and returns the same one afterwards. The fallback
// hands a notice to the tray as a message, keeping its summary, body and whether it is critical.
DesktopNotifications& LinkNotices::Desktop() {
    if (!m_pDesktop) {
        const HICON icon = LoadIcon(IDR_MAINFRAME);
        m_pDesktop = std::make_unique<DesktopNotifications>(
            m_bus.value_or(QDBusConnection::sessionBus()),
            DesktopNotifications::Sender{
                .appName = Text(LoadString(AFX_IDS_APP_TITLE)),
                .iconName = QStringLiteral("tethrin"),
                .desktopEntry = QStringLiteral("tethrin"),
                .picture = icon != nullptr ? icon->pixmap(kPictureSize).toImage() : QImage(),
                .fallback = [](const DesktopNotice& notice) {
                    return ShowTrayMessage(notice.summary, notice.body,
                                           notice.urgency == DesktopNotice::Urgency::Critical);
                }});
    }
    return *m_pDesktop;
}
