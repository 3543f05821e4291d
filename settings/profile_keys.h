// Every section and key of the profile but the tag services' own selection keys, which are in
// their table (services/tag_services.h). No defaults here: each reader passes its own at its call
// site, since the readers do not all agree.
#pragma once

inline constexpr const char* kSectionProperties = "Properties";
inline constexpr const char* kSectionHosts = "Hosts";
inline constexpr const char* kSectionAdvanced = "Advanced";

// "Properties"
inline constexpr const char* kKeyDefaultHost = "Default Host";
inline constexpr const char* kKeyInterval = "Interval";
inline constexpr const char* kKeyAutomatic = "Automatic";

// "Hosts": entry i of the history is this prefix followed by i in decimal (Host0, Host1, ...).
inline constexpr const char* kKeyHostPrefix = "Host";

// "Advanced", beside each tag service's profileKey.
inline constexpr const char* kKeyAllServices = "All Services";
