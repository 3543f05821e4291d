// SPDX-License-Identifier: GPL-3.0-or-later
// Holds back a stream of looks for a consumer that must not see every one: the same look again is
// nothing, and changes pass at most once per period, the newest always within one period.
#pragma once

#include <chrono>
#include <optional>

#include "system/tray_look.h"

class ChangeThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // `shown` is what the consumer shows since `shownAt`.
    ChangeThrottle(Clock::duration period, TrayLook shown, Clock::time_point shownAt);

    // The look to pass on now, if any; otherwise it is held until Deadline().
    std::optional<TrayLook> Offer(const TrayLook& look, Clock::time_point now);
    // When the held look is due; none while nothing is held.
    std::optional<Clock::time_point> Deadline() const;
    // At or after Deadline(): the held look, to pass on now.
    std::optional<TrayLook> Due(Clock::time_point now);

    const TrayLook& Shown() const { return m_shown; }

private:
    // By value: the look passed on may be the held one, which this drops.
    TrayLook Pass(TrayLook look, Clock::time_point now);

    Clock::duration m_period;
    TrayLook m_shown;
    Clock::time_point m_shownAt;
    std::optional<TrayLook> m_held;
};
