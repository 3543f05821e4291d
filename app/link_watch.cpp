// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/link_watch.h"

#include <algorithm>
#include <limits>

std::vector<LinkEvent> LinkWatch::OnResult(int service, bool completed,
                                           const std::string& statusText, TagServiceSet selected,
                                           const Rules& rules, TimePoint at) {
    std::vector<LinkEvent> events;
    if (service < 0 || service >= kTagServiceCount || !selected.test(service)) {
        return events;
    }
    ServiceState& state = m_services[service];
    if (completed) {
        state.failures = 0;
        if (m_bLinkDown) {
            m_bLinkDown = false;
            events.push_back({LinkEvent::Kind::LinkBack, service, {}, at - m_downSince});
        }
        if (state.told) {
            state.told = false;
            events.push_back({LinkEvent::Kind::ServiceBack, service, {}, {}});
        }
        return events;
    }
    if (state.failures == 0) {
        state.failingSince = at;
    }
    if (state.failures < std::numeric_limits<int>::max()) {
        ++state.failures;
    }
    state.statusText = statusText;
    if (!m_bLinkDown && AllFailed(selected, rules.failedChecks)) {
        m_bLinkDown = true;
        LinkEvent down{LinkEvent::Kind::LinkDown, service, {}, {}};
        // Down from the moment the last service that still answered began to fail.
        m_downSince = TimePoint{};
        for (int i = 0; i < kTagServiceCount; ++i) {
            if (selected.test(i)) {
                down.statusTexts.push_back(m_services[i].statusText);
                m_downSince = std::max(m_downSince, m_services[i].failingSince);
            }
        }
        events.push_back(std::move(down));
        return events;
    }
    if (rules.eachService && !m_bLinkDown && !state.told && state.failures >= rules.failedChecks) {
        state.told = true;
        events.push_back({LinkEvent::Kind::ServiceFailed, service, {statusText}, {}});
    }
    return events;
}

bool LinkWatch::AllFailed(TagServiceSet selected, int failedChecks) const {
    if (selected.none()) {
        return false;
    }
    for (int i = 0; i < kTagServiceCount; ++i) {
        if (selected.test(i) && m_services[i].failures < failedChecks) {
            return false;
        }
    }
    return true;
}

void LinkWatch::Reset() {
    *this = LinkWatch();
}
