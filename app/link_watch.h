// SPDX-License-Identifier: GPL-3.0-or-later
// When the link is down and when it is back, judged from the conversations' results. The link
// is down once every selected service has failed its last `failedChecks` conversations, and back
// at the first conversation that completes after that; a service on its own has failed after
// `failedChecks` failures in a row and is back at its next completed conversation. A service's
// own failure is told only while another selected service still answers: while all fail it is
// held, to be told in the link's down or, should another answer first, then. One told before
// the link went down becomes part of the link's: one outage, one down and one back, the time
// down counted from its first failure.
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
    TagServiceSet folded;  // LinkDown: the services whose own failure was told, now the link's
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
        bool held = false;  // its own failure is due, held while every service failed
    };
    bool AllFailed(TagServiceSet selected, int failedChecks) const;
    bool AnotherAnswers(TagServiceSet selected, int service) const;

    ServiceState m_services[kTagServiceCount];
    bool m_bLinkDown = false;
    TimePoint m_downSince{};
};
