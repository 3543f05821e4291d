// SPDX-License-Identifier: GPL-3.0-or-later
// Holds back a stream of values for a consumer that must not see every one (a tray's looks, the
// properties a bus object announces): the same value again is nothing, and changes pass at most
// once per period, the newest always within one period.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "system/tray_look.h"

template <typename Value>
class BasicChangeThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // `shown` is what the consumer shows since `shownAt`.
    BasicChangeThrottle(Clock::duration period, Value shown, Clock::time_point shownAt)
        : m_period(period), m_shown(std::move(shown)), m_shownAt(shownAt) {}

    // The value to pass on now, if any; otherwise it is held until Deadline().
    std::optional<Value> Offer(const Value& value, Clock::time_point now) {
        if (value == m_shown) {
            // Back to what is shown: a change held back would now be a change to nothing.
            m_held.reset();
            return std::nullopt;
        }
        if (now - m_shownAt >= m_period) {
            return Pass(value, now);
        }
        m_held = value;
        return std::nullopt;
    }
    // When the held value is due; none while nothing is held.
    std::optional<Clock::time_point> Deadline() const {
        if (!m_held) {
            return std::nullopt;
        }
        return m_shownAt + m_period;
    }
    // At or after Deadline(): the held value, to pass on now.
    std::optional<Value> Due(Clock::time_point now) {
        if (!m_held || now - m_shownAt < m_period) {
            return std::nullopt;
        }
        return Pass(*m_held, now);
    }

    const Value& Shown() const { return m_shown; }
    // Whether a change offered now would pass at once, and from when one would: for a consumer
    // that makes its value only when it can pass.
    bool Open(Clock::time_point now) const { return now - m_shownAt >= m_period; }
    Clock::time_point OpensAt() const { return m_shownAt + m_period; }

private:
    // By value: the value passed on may be the held one, which this drops.
    Value Pass(Value value, Clock::time_point now) {
        m_held.reset();
        m_shown = value;
        m_shownAt = now;
        return value;
    }

    Clock::duration m_period;
    Value m_shown;
    Clock::time_point m_shownAt;
    std::optional<Value> m_held;
};

using ChangeThrottle = BasicChangeThrottle<TrayLook>;
