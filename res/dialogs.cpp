// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates.
#include <array>

#include "res/resource.h"
#include "winapi/dialog_template.h"
#include "winapi/resource_text.h"

namespace {

using enum DialogControlKind;

// The connection status window, the program's main window: a host line and one icon and text per
// service.
constexpr std::array kKeepAliveControls{
    DialogControl{IDC_STATIC, GroupBox, RESOURCE_TEXT("Dialogs", "Connection Status"), 0, 7, 7, 218,
                  172},
    DialogControl{IDC_ECHO_ICON, Icon, "", IDI_STOPPED, 17, 42, 18, 20},
    DialogControl{IDC_ECHO_STATUS, LeftText,
                  RESOURCE_TEXT("Dialogs", "Echo Service: Service not selected"), 0, 44, 47, 171,
                  9},
    DialogControl{IDC_HOST, LeftText, RESOURCE_TEXT("Dialogs", "Host:"), 0, 20, 24, 164, 9},
    DialogControl{IDC_DISCARD_ICON, Icon, "", 0, 17, 63, 18, 20},
    DialogControl{IDC_FTP_ICON, Icon, "", 0, 17, 85, 18, 20},
    DialogControl{IDC_TELNET_ICON, Icon, "", 0, 17, 107, 18, 20},
    DialogControl{IDC_SMTP_ICON, Icon, "", 0, 17, 128, 18, 20},
    DialogControl{IDC_TIME_ICON, Icon, "", 0, 17, 149, 18, 20},
    DialogControl{IDC_DISCARD_STATUS, LeftText, "", 0, 44, 68, 171, 9},
    DialogControl{IDC_FTP_STATUS, LeftText, "", 0, 45, 90, 168, 9},
    DialogControl{IDC_TELNET_STATUS, LeftText, "", 0, 44, 113, 168, 9},
    DialogControl{IDC_SMTP_STATUS, LeftText, "", 0, 44, 135, 168, 9},
    DialogControl{IDC_TIME_STATUS, LeftText, "", 0, 44, 155, 168, 9},
};

// The Options sheet's pages.
constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION | DS_SETFONT;

constexpr std::array kPropertiesControls{
    DialogControl{IDC_STATIC, RightText, RESOURCE_TEXT("Dialogs", "&Host:"), 0, 18, 14, 23, 11},
    DialogControl{IDC_HOST_COMBO, DropDownCombo, "", 0, 48, 12, 129, 92, CBS_SORT | WS_TABSTOP},
    // Two units further left than it was, for its German and French texts; it ends where it did.
    DialogControl{IDC_STATIC, RightText, RESOURCE_TEXT("Dialogs", "&Interval (s):"), 0, 3, 33, 39,
                  11},
    DialogControl{IDC_INTERVAL, Edit, "", 0, 48, 32, 60, 12, WS_TABSTOP},
    DialogControl{IDC_STATIC, GroupBox, RESOURCE_TEXT("Dialogs", "&Connection Check"), 0, 7, 54,
                  213, 49},
    DialogControl{IDC_MANUAL, AutoRadioButton,
                  RESOURCE_TEXT("Dialogs", "&Manual (Recommended for Windows 95 Users)"), 0, 15, 70,
                  165, 9, WS_GROUP | WS_TABSTOP},
    DialogControl{IDC_AUTOMATIC, AutoRadioButton,
                  RESOURCE_TEXT("Dialogs", "A&utomatic (Recommended for Windows NT Users)"), 0, 15,
                  86, 174, 9, WS_TABSTOP},
};

constexpr std::array kAdvancedControls{
    DialogControl{IDC_CHK_ECHO, AutoCheckBox, RESOURCE_TEXT("Dialogs", "&Echo"), 0, 15, 15, 48, 11,
                  WS_TABSTOP},
    DialogControl{IDC_CHK_DISCARD, AutoCheckBox, RESOURCE_TEXT("Dialogs", "&Discard"), 0, 15, 33,
                  49, 8, WS_TABSTOP},
    DialogControl{IDC_CHK_FTP, AutoCheckBox, RESOURCE_TEXT("Dialogs", "&FTP"), 0, 15, 48, 48, 11,
                  WS_TABSTOP},
    DialogControl{IDC_CHK_TELNET, AutoCheckBox, RESOURCE_TEXT("Dialogs", "&Telnet"), 0, 126, 15, 48,
                  11, WS_TABSTOP},
    DialogControl{IDC_CHK_SMTP, AutoCheckBox, RESOURCE_TEXT("Dialogs", "&SMTP"), 0, 126, 33, 48, 11,
                  WS_TABSTOP},
    // Wider than it was, for its French text.
    DialogControl{IDC_CHK_TIME_SERVER, AutoCheckBox, RESOURCE_TEXT("Dialogs", "T&ime Server"), 0,
                  126, 48, 75, 11, WS_TABSTOP},
    DialogControl{IDC_CHK_ALL_SERVICES, AutoCheckBox,
                  RESOURCE_TEXT("Dialogs", "A&ll Services (Not Recommended)"), 0, 16, 72, 206, 11,
                  WS_TABSTOP},
    DialogControl{IDC_GRP_SERVICES, GroupBox, RESOURCE_TEXT("Dialogs", "Ta&g Services"), 0, 7, 4,
                  214, 60},
};

// Notices of the link's state: the count belongs to the first box's sentence, and the two boxes
// below it go with it.
constexpr std::array kNotificationsControls{
    DialogControl{IDC_CHK_LINK_DOWN, AutoCheckBox,
                  RESOURCE_TEXT("Dialogs", "&Tell me when the link goes down"), 0, 15, 15, 200, 11,
                  WS_TABSTOP},
    DialogControl{IDC_FAILED_CHECKS_BEFORE, RightText, RESOURCE_TEXT("Dialogs", "a&fter"), 0, 27,
                  33, 20, 11},
    DialogControl{IDC_FAILED_CHECKS, Edit, "", 0, 50, 32, 24, 12, WS_TABSTOP,
                  RESOURCE_TEXT("Dialogs", "Failed checks")},
    DialogControl{IDC_FAILED_CHECKS_AFTER, LeftText, RESOURCE_TEXT("Dialogs", "failed chec&ks"), 0,
                  78, 33, 100, 11},
    DialogControl{IDC_CHK_LINK_BACK, AutoCheckBox, RESOURCE_TEXT("Dialogs", "and when it is &back"),
                  0, 27, 51, 190, 11, WS_TABSTOP},
    DialogControl{IDC_CHK_EACH_SERVICE, AutoCheckBox,
                  RESOURCE_TEXT("Dialogs", "also for &each service"), 0, 27, 67, 190, 11,
                  WS_TABSTOP},
};

// The About box: the application icon, OK, and the one line that names the product and the
// version the build carries.
constexpr std::array kAboutControls{
    DialogControl{IDC_STATIC, Icon, "", IDR_MAINFRAME, 8, 12, 18, 20},
    DialogControl{IDC_STATIC, LeftText, "Tethrin " TETHRIN_VERSION, 0, 40, 15, 170, 9},
    DialogControl{IDOK, DefPushButton, RESOURCE_TEXT("Dialogs", "OK"), 0, 224, 12, 32, 14},
};

constexpr std::array kDialogs{
    DialogTemplate{IDD_ABOUTBOX, RESOURCE_TEXT("Dialogs", "About Tethrin"),
                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 268, 40,
                   "MS Sans Serif", 8, kAboutControls},
    DialogTemplate{IDD_KEEPALIVE_DIALOG, "Tethrin",
                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, WS_EX_APPWINDOW,
                   232, 190, "MS Sans Serif", 8, kKeepAliveControls},
    DialogTemplate{IDD_PROPERTIES, RESOURCE_TEXT("Dialogs", "Properties"), kPageStyle, 0, 227, 111,
                   "MS Sans Serif", 8, kPropertiesControls},
    DialogTemplate{IDD_ADVANCED, RESOURCE_TEXT("Dialogs", "Advanced"), kPageStyle, 0, 229, 106,
                   "MS Sans Serif", 8, kAdvancedControls},
    DialogTemplate{IDD_NOTIFICATIONS, RESOURCE_TEXT("Dialogs", "Notifications"), kPageStyle, 0, 229,
                   106, "MS Sans Serif", 8, kNotificationsControls},
};

}  // namespace

std::span<const DialogTemplate> ApplicationDialogTable() {
    // The span refers to kDialogs itself, which has static storage, so it stays valid as long as
    // the program runs.
    return kDialogs;
}
