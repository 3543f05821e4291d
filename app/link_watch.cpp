// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/link_watch.h"

#include <algorithm>
#include <limits>
#include <utility>

// Judges each result and returns the events it causes, often none. A completed conversation clears
// the service's failures, then tells held failures of other services, the link's return and the
// service's own, in that order. A failure is counted and may bring the link down, or else be told
// or held as the service's own. With failedChecks 2, service 0 failing at 10 and 20 seconds and
// service 1 at 12 and 22, service 0 is held at 20 and the link goes down at 22, counted from 10.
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
        state.held = false;
        // The outage the held failures waited for has not come.
        for (int i = 0; i < kTagServiceCount; ++i) {
            ServiceState& other = m_services[i];
            // The exchange clears the mark as it tests it, so a held failure is told once. The
            // service that just completed was cleared above and isn't told.
            if (selected.test(i) && std::exchange(other.held, false)) {
                other.told = true;
                events.push_back({LinkEvent::Kind::ServiceFailed, i, {other.statusText}, {}, {}});
            }
        }
        if (m_bLinkDown) {
            m_bLinkDown = false;
            events.push_back({LinkEvent::Kind::LinkBack, service, {}, at - m_downSince, {}});
        }
        if (state.told) {
            state.told = false;
            events.push_back({LinkEvent::Kind::ServiceBack, service, {}, {}, {}});
        }
        return events;
    }
    if (state.failures == 0) {
        state.failingSince = at;
    }
    // The count stops at the largest int, as going past it would be undefined behaviour.
    if (state.failures < std::numeric_limits<int>::max()) {
        ++state.failures;
    }
    state.statusText = statusText;
    if (!m_bLinkDown && AllFailed(selected, rules.failedChecks)) {
        m_bLinkDown = true;
        LinkEvent down{LinkEvent::Kind::LinkDown, service, {}, {}, {}};
        // Down from the outage's first failure.
        m_downSince = at;
        for (int i = 0; i < kTagServiceCount; ++i) {
            if (selected.test(i)) {
                ServiceState& each = m_services[i];
                down.statusTexts.push_back(each.statusText);
                m_downSince = std::min(m_downSince, each.failingSince);
                down.folded.set(i, each.told);
                // With told cleared, the service's next completed conversation brings no
                // ServiceBack of its own; the link's return speaks for it.
                each.told = false;
                each.held = false;
            }
        }
        events.push_back(std::move(down));
        return events;
    }
    if (rules.eachService && !m_bLinkDown && !state.told && !state.held &&
        state.failures >= rules.failedChecks) {
        if (AnotherAnswers(selected, service)) {
            state.told = true;
            events.push_back({LinkEvent::Kind::ServiceFailed, service, {statusText}, {}, {}});
        } else {
            state.held = true;
        }
    }
    return events;
}

bool LinkWatch::AnotherAnswers(TagServiceSet selected, int service) const {
    for (int i = 0; i < kTagServiceCount; ++i) {
        // A count of zero also fits a selected service that has had no result since the last
        // reset, so it passes as answering.
        if (i != service && selected.test(i) && m_services[i].failures == 0) {
            return true;
        }
    }
    return false;
}

bool LinkWatch::AllFailed(TagServiceSet selected, int failedChecks) const {
    // With nothing selected the loop would find no service short of the limit and report an
    // outage.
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

// Assigning a fresh watch clears counts, marks and the link's state together, so no return is told
// for a failure from before.
void LinkWatch::Reset() {
    *this = LinkWatch();
}
