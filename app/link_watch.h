// SPDX-License-Identifier: GPL-3.0-or-later
// When the link is down and when it is back, judged from the conversations' results. The link
// is down once every selected service has failed its last `failedChecks` conversations, and back
// at the first conversation that completes after that; a service on its own has failed after
// `failedChecks` failures in a row and is back at its next completed conversation. A service's
// own failure is not told while the link's down covers it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "services/tag_services.h"

struct LinkEvent {
    enum class Kind { LinkDown, LinkBack, ServiceFailed, ServiceBack };
    Kind kind;
    int service;  // the service whose result it came with
    // LinkDown: each selected service's status text, in TagService order; ServiceFailed: the
    // service's own.
    std::vector<std::string> statusTexts;
    std::chrono::steady_clock::duration downFor{};  // LinkBack
};

class LinkWatch {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Rules {
        int failedChecks;
        bool eachService;
    };

    // One conversation's result: `completed` by the tray's Connected rule, `statusText` what the
    // service's failure says; `selected` the services probed now.
    std::vector<LinkEvent> OnResult(int service, bool completed, const std::string& statusText,
                                    TagServiceSet selected, const Rules& rules, TimePoint at);
    // Everything forgotten: a new start of the service.
    void Reset();

private:
    struct ServiceState {
        int failures = 0;  // in a row, since the last completed conversation
        TimePoint failingSince{};
        std::string statusText;
        bool told = false;  // its own failure was told and its return is not yet
    };
    bool AllFailed(TagServiceSet selected, int failedChecks) const;

    ServiceState m_services[kTagServiceCount];
    bool m_bLinkDown = false;
    TimePoint m_downSince{};
};
