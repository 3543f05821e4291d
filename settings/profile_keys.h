// SPDX-License-Identifier: GPL-3.0-or-later
// Every section and key of the profile but the tag services' own selection keys, which are in
// their table (services/tag_services.h) with their defaults. Beside a key is the default its
// readers share; each reader still passes it at its own call site, since not every reader takes
// it (the tray tooltip's host has none).
#pragma once

#include "res/resource.h"
#include "winapi/string_table.h"

inline constexpr const char* kSectionProperties = "Properties";
inline constexpr const char* kSectionHosts = "Hosts";
inline constexpr const char* kSectionAdvanced = "Advanced";
inline constexpr const char* kSectionHistory = "History";
inline constexpr const char* kSectionNotifications = "Notifications";

// "Properties"
inline constexpr const char* kKeyDefaultHost = "Default Host";
inline CString HostDefault() {
    return LoadString(IDS_DEFAULT_HOST);
}

inline constexpr const char* kKeyInterval = "Interval";
inline constexpr int kIntervalDefault = 60;  // seconds

inline constexpr const char* kKeyAutomatic = "Automatic";
// Manual on Windows 95, Automatic everywhere else.
constexpr int AutomaticDefault(bool isWindows95) {
    return isWindows95 ? 0 : 1;
}

// Which addresses of the host the probes use. Automatic takes IPv6 only for an IPv6 address or a
// name the IPv4 lookup finds nothing for; any value but 4 and 6 reads as automatic.
inline constexpr const char* kKeyAddressFamily = "Address Family";
inline constexpr int kAddressFamilyAutomatic = 0;
inline constexpr int kAddressFamilyIPv4Only = 4;
inline constexpr int kAddressFamilyIPv6Only = 6;
inline constexpr int kAddressFamilyDefault = kAddressFamilyAutomatic;

// "Hosts": entry i of the history is this prefix followed by i in decimal (Host0, Host1, ...).
inline constexpr const char* kKeyHostPrefix = "Host";

// "Advanced", beside each tag service's profileKey.
inline constexpr const char* kKeyAllServices = "All Services";

// "History": 0 keeps no history file; anything else keeps it.
inline constexpr const char* kKeyKeep = "Keep";
inline constexpr int kKeepDefault = 1;
// "Notifications": a notice when the link goes down, after how many failed conversations of
// every selected service, one when it is back, and the same for each service on its own.
inline constexpr const char* kKeyLinkDown = "Link Down";
inline constexpr int kLinkDownDefault = 1;
inline constexpr const char* kKeyFailedChecks = "Failed Checks";
inline constexpr int kFailedChecksDefault = 3;
inline constexpr unsigned kFailedChecksMin = 1;
inline constexpr unsigned kFailedChecksMax = 99;
inline constexpr const char* kKeyLinkBack = "Link Back";
inline constexpr int kLinkBackDefault = 1;
inline constexpr const char* kKeyEachService = "Each Service";
inline constexpr int kEachServiceDefault = 0;
