// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids: strings, dialog templates, menus, icons and commands.
#pragma once

#include "winapi/win_types.h"

// Strings
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDP_SOCKETS_INIT_FAILED = 103;
inline constexpr UINT IDS_OPTIONS_CAPTION = 105;
inline constexpr UINT IDS_NO_HOST = 32774;
inline constexpr UINT IDS_NO_TIMERS = 32775;
inline constexpr UINT IDS_DEFAULT_HOST = 32776;
inline constexpr UINT IDS_PROBE_PAYLOAD = 32777;
inline constexpr UINT IDS_TRAY_STOPPED = 32778;
inline constexpr UINT IDS_TRAY_RUNNING = 32779;
inline constexpr UINT IDS_SERVICE_NOT_SELECTED = 32780;
// The tray tooltip's phrases; the first three are followed by the host.
inline constexpr UINT IDS_TIP_SENDING = 32781;
inline constexpr UINT IDS_TIP_RECEIVING = 32782;
inline constexpr UINT IDS_TIP_CONNECTED = 32783;
inline constexpr UINT IDS_TIP_NO_SERVICE = 32784;
// A choice the Options sheet could not store: %1 the settings file, %2 the reason.
inline constexpr UINT IDS_SETTINGS_NOT_SAVED = 32785;
// A status line's tooltip: %1 the last time, %2 the hour's average, %3 of %4 conversations
// failed; without a completed conversation in the hour, %1 of %2 failed. %1 ms is a time.
inline constexpr UINT IDS_TIP_TIMES = 32800;
inline constexpr UINT IDS_TIP_FAILURES_ONLY = 32801;
inline constexpr UINT IDS_MILLISECONDS = 32802;
// The History window and its entry in the status window's context menu.
inline constexpr UINT IDS_HISTORY_MENU = 32803;
inline constexpr UINT IDS_HISTORY_CAPTION = 32804;
inline constexpr UINT IDS_HISTORY_SPAN = 32805;
inline constexpr UINT IDS_HISTORY_LAST_HOUR = 32806;
inline constexpr UINT IDS_HISTORY_LAST_DAY = 32807;
inline constexpr UINT IDS_HISTORY_LAST_WEEK = 32808;
// %1 the service, %2 its availability.
inline constexpr UINT IDS_HISTORY_AVAILABILITY = 32809;
inline constexpr UINT IDS_HISTORY_NO_CONVERSATIONS = 32810;
inline constexpr UINT IDS_HISTORY_NONE_SELECTED = 32811;
inline constexpr UINT IDS_HISTORY_LAST_MONTH = 32870;
inline constexpr UINT IDS_HISTORY_LAST_YEAR = 32871;
// What a chart shows: %1 the span, %2 the availability, %3 the average response time, %4 the
// failed periods, %5 how long the longest run of them lasted and %6 when it began.
inline constexpr UINT IDS_HISTORY_SUMMARY = 32872;
inline constexpr UINT IDS_HISTORY_SUMMARY_NO_FAILURES = 32873;
// One period: %1 its time, %2 its average, %3 its conversations, %4 those that failed.
inline constexpr UINT IDS_HISTORY_PERIOD = 32874;
inline constexpr UINT IDS_HISTORY_PERIOD_EMPTY = 32875;
// The average where no conversation completed.
inline constexpr UINT IDS_HISTORY_NO_TIME = 32876;
// A length of time: %1 minutes, hours or days.
inline constexpr UINT IDS_HISTORY_MINUTES = 32877;
inline constexpr UINT IDS_HISTORY_HOURS = 32878;
inline constexpr UINT IDS_HISTORY_DAYS = 32879;
// The notices of the link and of each service: %1 the host, or the service and %2 the host.
inline constexpr UINT IDS_NOTICE_LINK_DOWN = 32820;
inline constexpr UINT IDS_NOTICE_LINK_BACK = 32821;
inline constexpr UINT IDS_NOTICE_SERVICE_FAILED = 32822;
inline constexpr UINT IDS_NOTICE_SERVICE_BACK = 32823;
// How long the link was down (%1), and the parts of that time.
inline constexpr UINT IDS_NOTICE_DOWN_FOR = 32824;
inline constexpr UINT IDS_NOTICE_SECONDS = 32825;
inline constexpr UINT IDS_NOTICE_MINUTES_SECONDS = 32826;
inline constexpr UINT IDS_NOTICE_HOURS_MINUTES = 32827;
inline constexpr UINT IDS_NOTICE_DAYS_HOURS = 32828;
// A service that answered, but not as it should: the word of a notice and of a check for what
// the status line calls connected.
inline constexpr UINT IDS_UNEXPECTED_ANSWER = 32829;
// Winsock error texts take 0xE001..0xE036; only the fallback is named, the rest are reached
// through the error-code table.
inline constexpr UINT IDS_WINSOCK_ERROR_NOT_DEFINED = 0xE034;

// Dialog templates
inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDD_KEEPALIVE_DIALOG = 102;
inline constexpr UINT IDD_PROPERTIES = 106;
inline constexpr UINT IDD_ADVANCED = 107;
inline constexpr UINT IDD_NOTIFICATIONS = 108;

// Menus
inline constexpr UINT IDR_TRAY_MENU = 104;

// Icons
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDI_NO_SERVICE = 131;
inline constexpr UINT IDI_SENDING = 133;
inline constexpr UINT IDI_RECEIVING = 134;
inline constexpr UINT IDI_CONNECTED = 135;
inline constexpr UINT IDI_STOPPED = 138;
inline constexpr UINT IDI_RUNNING = 139;

// Controls of the status window
inline constexpr UINT IDC_ECHO_ICON = 1014;
inline constexpr UINT IDC_ECHO_STATUS = 1015;
inline constexpr UINT IDC_HOST = 1016;
inline constexpr UINT IDC_DISCARD_ICON = 1017;
inline constexpr UINT IDC_FTP_ICON = 1020;
inline constexpr UINT IDC_TELNET_ICON = 1021;
inline constexpr UINT IDC_SMTP_ICON = 1022;
inline constexpr UINT IDC_TIME_ICON = 1023;
inline constexpr UINT IDC_DISCARD_STATUS = 1026;
inline constexpr UINT IDC_FTP_STATUS = 1028;
inline constexpr UINT IDC_TELNET_STATUS = 1029;
inline constexpr UINT IDC_SMTP_STATUS = 1030;
inline constexpr UINT IDC_TIME_STATUS = 1031;

// Controls of the Properties page
inline constexpr UINT IDC_HOST_COMBO = 1000;
inline constexpr UINT IDC_INTERVAL = 1001;
inline constexpr UINT IDC_MANUAL = 1013;
inline constexpr UINT IDC_AUTOMATIC = 1014;

// Controls of the Advanced page
inline constexpr UINT IDC_CHK_ECHO = 1002;
inline constexpr UINT IDC_CHK_DISCARD = 1003;
inline constexpr UINT IDC_CHK_FTP = 1005;
inline constexpr UINT IDC_CHK_TELNET = 1006;
inline constexpr UINT IDC_CHK_SMTP = 1007;
inline constexpr UINT IDC_CHK_TIME_SERVER = 1008;
inline constexpr UINT IDC_CHK_ALL_SERVICES = 1011;
inline constexpr UINT IDC_GRP_SERVICES = 1012;

// Controls of the Notifications page
inline constexpr UINT IDC_CHK_LINK_DOWN = 1040;
inline constexpr UINT IDC_FAILED_CHECKS_BEFORE = 1041;
inline constexpr UINT IDC_FAILED_CHECKS = 1042;
inline constexpr UINT IDC_FAILED_CHECKS_AFTER = 1043;
inline constexpr UINT IDC_CHK_LINK_BACK = 1044;
inline constexpr UINT IDC_CHK_EACH_SERVICE = 1045;

// Commands
inline constexpr UINT IDM_ABOUTBOX = 0x0010;
inline constexpr UINT IDM_HISTORY = 0x0020;
inline constexpr UINT ID_TRAY_EXIT = 32771;
inline constexpr UINT ID_TRAY_ABOUT = 32772;
inline constexpr UINT ID_TRAY_OPTIONS = 32773;
inline constexpr UINT ID_TRAY_HELP = 32775;
inline constexpr UINT ID_TRAY_STATUS = 32776;
