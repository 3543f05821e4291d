// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray_icon.h"

#include <algorithm>

#include "app/keepalive_dlg.h"
#include "app/tray_icon_testing.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "settings/profile_keys.h"
#include "winapi/win_app.h"

namespace {

// Shows the service's state as a notification-area icon with a tooltip. Each shell call gets a
// freshly built record, which SetLook fills with icon and tip for Add and Update. The shell
// matches the records by window and icon id, so Add must come before Update or Remove can have an
// effect.
constexpr UINT kFlagsShown = NIF_MESSAGE | NIF_ICON | NIF_TIP;

std::uint64_t compositions = 0;  // main thread

// The look a state selects; anything else is the stopped one.
int LookOf(int nState) {
    switch (nState) {
        case TraySending:
        case TrayReceiving:
        case TrayConnected:
        case TrayNoService:
        case TrayRunning:
            return nState;
        default:
            return TrayStopped;
    }
}

bool NamesHost(int nLook) {
    return nLook == TraySending || nLook == TrayReceiving || nLook == TrayConnected;
}

// As much as the record holds, cut before a letter rather than inside one: a host or a
// translation may hold letters of more than one byte.
void SetTip(NOTIFYICONDATA& record, const CString& tip) {
    std::size_t length = std::min(tip.size(), sizeof record.szTip - 1);
    while (length > 0 && length < tip.size() &&
           (static_cast<unsigned char>(tip[length]) & 0xC0) == 0x80) {
        --length;
    }
    lstrcpyn(record.szTip, tip.c_str(), static_cast<int>(length + 1));
}

// No default: with no host stored the phrase stands alone.
CString Host() {
    return AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost, nullptr);
}

}  // namespace

// The icons are loaded once here, but the owner's window handle is read in Record at each call, so
// the window need not exist until Add.
CTrayIcon::CTrayIcon(CKeepAliveDlg* pOwner)
    : m_pOwner(pOwner),
      m_hTrayStopped(LoadIcon(IDI_STOPPED)),
      m_hTrayRunning(LoadIcon(IDI_RUNNING)),
      m_hTrayNoService(LoadIcon(IDI_NO_SERVICE)),
      m_hTraySending(LoadIcon(IDI_SENDING)),
      m_hTrayReceiving(LoadIcon(IDI_RECEIVING)),
      m_hTrayConnected(LoadIcon(IDI_CONNECTED)) {}

NOTIFYICONDATA CTrayIcon::Record(UINT uFlags) const {
    NOTIFYICONDATA record{};
    record.cbSize = sizeof record;
    record.hWnd = m_pOwner->GetSafeHwnd();
    record.uID = TRAY_ICON_ID;
    record.uFlags = uFlags;
    record.uCallbackMessage = WM_TRAYICON;
    return record;
}

void CTrayIcon::SetLook(NOTIFYICONDATA& record, int nLook, const CString& host) const {
    switch (nLook) {
        case TraySending:
            record.hIcon = m_hTraySending;
            SetTip(record, LoadString(IDS_TIP_SENDING) + host);
            break;
        case TrayReceiving:
            record.hIcon = m_hTrayReceiving;
            SetTip(record, LoadString(IDS_TIP_RECEIVING) + host);
            break;
        case TrayConnected:
            record.hIcon = m_hTrayConnected;
            SetTip(record, LoadString(IDS_TIP_CONNECTED) + host);
            break;
        case TrayNoService:
            record.hIcon = m_hTrayNoService;
            SetTip(record, LoadString(IDS_TIP_NO_SERVICE));
            break;
        case TrayRunning:
            record.hIcon = m_hTrayRunning;
            SetTip(record, LoadString(IDS_TRAY_RUNNING));
            break;
        default:
            record.hIcon = m_hTrayStopped;
            SetTip(record, LoadString(IDS_TRAY_STOPPED));
            break;
    }
}

NOTIFYICONDATA& CTrayIcon::Composed(int nLook, const CString& host) {
    ComposedLook& kept = m_composed[static_cast<std::size_t>(nLook)];
    if (!kept.bComposed || kept.strHost != host) {
        kept.record = Record(kFlagsShown);
        SetLook(kept.record, nLook, host);
        kept.strHost = host;
        kept.bComposed = true;
        ++compositions;
    }
    return kept.record;
}

BOOL CTrayIcon::Add(int nCode) {
    const int nLook = nCode == kTrayAddRunning ? TrayRunning : TrayStopped;
    NOTIFYICONDATA record = Composed(nLook, CString());
    m_bShown = Shell_NotifyIcon(NIM_ADD, &record);
    m_nShownLook = nLook;
    m_strShownHost.clear();
    return m_bShown;
}

BOOL CTrayIcon::Update(int nState) {
    const int nLook = m_pOwner->m_bRunning == 0 ? TrayStopped : LookOf(nState);
    // Read at every update, so the tooltip names the host stored now.
    const CString host = NamesHost(nLook) ? Host() : CString();
    if (nLook == m_nShownLook && host == m_strShownHost) {
        return m_bShown;
    }
    NOTIFYICONDATA record = Composed(nLook, host);
    m_bShown = Shell_NotifyIcon(NIM_MODIFY, &record);
    m_nShownLook = nLook;
    m_strShownHost = host;
    return m_bShown;
}

void CTrayIcon::Remove() {
    NOTIFYICONDATA record = Record(0);
    record.hIcon = LoadIcon(IDI_WINLOGO);
    Shell_NotifyIcon(NIM_DELETE, &record);
    m_nShownLook = 0;
}

std::uint64_t TrayLookCompositions() {
    return compositions;
}
