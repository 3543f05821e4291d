// Every section and key of the profile. No defaults here: each reader passes its own at its call
// site, since the readers do not all agree.
#pragma once

#include <array>

inline constexpr const char* kSectionProperties = "Properties";
inline constexpr const char* kSectionHosts = "Hosts";
inline constexpr const char* kSectionAdvanced = "Advanced";

// "Properties"
inline constexpr const char* kKeyDefaultHost = "Default Host";
inline constexpr const char* kKeyInterval = "Interval";
inline constexpr const char* kKeyAutomatic = "Automatic";

// "Hosts": entry i of the history is this prefix followed by i in decimal (Host0, Host1, ...).
inline constexpr const char* kKeyHostPrefix = "Host";

// "Advanced"
inline constexpr const char* kKeyEcho = "Echo";
inline constexpr const char* kKeyDiscard = "Discard";
inline constexpr const char* kKeyFtp = "FTP";
inline constexpr const char* kKeyTelnet = "Telnet";
inline constexpr const char* kKeySmtp = "SMTP";
inline constexpr const char* kKeyTimeServer = "Time Server";
inline constexpr const char* kKeyAllServices = "All Services";

// The selection key of each tag service, indexed by TagService (0 Echo ... 5 Time Server).
inline constexpr std::array<const char*, 6> kServiceKeys{
    kKeyEcho, kKeyDiscard, kKeyFtp, kKeyTelnet, kKeySmtp, kKeyTimeServer,
};
