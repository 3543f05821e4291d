// SPDX-License-Identifier: GPL-3.0-or-later
// How scripts and launchers reach the running copy: its state, and starts and stops of the
// service as a left press on the icon gives them; on the session bus (system/control_bus.h), and
// over the single-instance socket (app/single_instance.h).
#include <QApplication>
#include <cstdio>

#include "app/keepalive_dlg.h"
#include "res/resource.h"
#include "settings/profile_keys.h"
#include "settings/service_selection.h"
#include "status_texts/status_lines.h"
#include "system/control_bus.h"
#include "winapi/post_message.h"
#include "winapi/resource_text.h"
#include "winapi/win_app.h"

namespace {

ControlBusState BusStateOf(const CopyState& state) {
    ControlBusState bus{state.running, QString::fromStdString(state.host), {}};
    for (const ServiceState& service : state.services) {
        bus.services.push_back({QString::fromLatin1(kTagServices[service.service].portLookupName),
                                QString::fromLatin1(OutcomeWord(service)),
                                QString::fromStdString(service.statusLine),
                                service.time ? static_cast<qint64>(service.time->count()) : -1});
    }
    return bus;
}

}  // namespace

Steering CKeepAliveDlg::StartOnRequest() {
    if (m_bRunning != 0) {
        return Steering::AlreadyThere;
    }
    StartService();
    return m_bRunning != 0 ? Steering::Done : Steering::Failed;
}

Steering CKeepAliveDlg::StopOnRequest() {
    if (m_bRunning == 0) {
        return Steering::AlreadyThere;
    }
    StopService();
    return Steering::Done;
}

CopyState CKeepAliveDlg::CopyStateNow() const {
    CopyState state{
        m_bRunning != 0,
        AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost, HostDefault().c_str()),
        {}};
    const TagServiceSet selected = SelectedForProbing();
    for (int i = 0; i < kTagServiceCount; ++i) {
        if (selected.test(static_cast<std::size_t>(i))) {
            state.services.push_back({static_cast<TagService>(i), m_lastResult[i], m_lastTime[i],
                                      m_stStatus[i].GetWindowText()});
        }
    }
    return state;
}

void CKeepAliveDlg::StartControlBus() {
    const HWND window = GetSafeHwnd();
    // A box, a sheet or a menu waits for the user: Options would open inside it.
    const auto noModalWindow = [] {
        return QApplication::activeModalWidget() == nullptr &&
               QApplication::activePopupWidget() == nullptr;
    };
    m_pControlBus = std::make_unique<ControlBus>(
        ControlBus::Commands{
            .start = [this] { StartOnRequest(); },
            .stop = [this] { StopOnRequest(); },
            .showStatus = [window] { PostMessage(window, WM_COMMAND, ID_TRAY_STATUS, 0); },
            // Asked again as it runs: a window may have opened since the call was answered.
            .showOptions =
                [this, noModalWindow] {
                    if (noModalWindow()) {
                        OnOptions();
                    }
                },
            .optionsAllowed = noModalWindow},
        [this] { return BusStateOf(CopyStateNow()); });
    if (m_pControlBus->Connected() && !m_pControlBus->OwnsName()) {
        std::fprintf(stderr, "%s\n",
                     FormatText(TranslateText("Startup",
                                              "tethrin: another program has the name %1 on the "
                                              "session bus; scripts reach this copy only with "
                                              "tethrin --status, --start and --stop"),
                                {ControlBus::kServiceName})
                         .c_str());
    }
}

void CKeepAliveDlg::PublishCopyState() {
    if (m_pControlBus) {
        m_pControlBus->StateChanged();
    }
}
