// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/change_throttle.h"

ChangeThrottle::ChangeThrottle(Clock::duration period, TrayLook shown, Clock::time_point shownAt)
    : m_period(period), m_shown(std::move(shown)), m_shownAt(shownAt) {}

TrayLook ChangeThrottle::Pass(TrayLook look, Clock::time_point now) {
    m_held.reset();
    m_shown = look;
    m_shownAt = now;
    return look;
}

std::optional<TrayLook> ChangeThrottle::Offer(const TrayLook& look, Clock::time_point now) {
    if (look == m_shown) {
        // Back to what is shown: a change held back would now be a change to nothing.
        m_held.reset();
        return std::nullopt;
    }
    // With a period of 2 s and a change shown at 10 s, a look offered at 11 s is held until 12 s.
    if (now - m_shownAt >= m_period) {
        return Pass(look, now);
    }
    // Replaces an older held look but leaves m_shownAt alone, so a steady stream of changes cannot
    // push the deadline back.
    m_held = look;
    return std::nullopt;
}

std::optional<ChangeThrottle::Clock::time_point> ChangeThrottle::Deadline() const {
    if (!m_held) {
        return std::nullopt;
    }
    return m_shownAt + m_period;
}

std::optional<TrayLook> ChangeThrottle::Due(Clock::time_point now) {
    // A call that comes too early keeps the look held for a later one.
    if (!m_held || now - m_shownAt < m_period) {
        return std::nullopt;
    }
    return Pass(*m_held, now);
}
