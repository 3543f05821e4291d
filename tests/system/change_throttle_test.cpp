// SPDX-License-Identifier: GPL-3.0-or-later
// The hold-back of tray looks, on a clock the test sets: what passes at once, what is held, when
// the held look is due, and that the newest look always arrives.
#include "system/change_throttle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = ChangeThrottle::Clock;

const Clock::time_point t0{};
constexpr auto kPeriod = 16ms;

// Tooltips as long as real ones, so that they live on the heap, where a look used after it was
// dropped shows (under AddressSanitizer, at least).
TrayLook Look(const char* tip) {
    return TrayLook{nullptr, std::string("Tag service connected to ") + tip};
}

std::string Tip(const char* tip) {
    return Look(tip).tip;
}

TEST(ChangeThrottle, TheSameLookAgainIsNothingAndHoldsNothing) {
    ChangeThrottle throttle(kPeriod, Look("a"), t0);
    EXPECT_FALSE(throttle.Offer(Look("a"), t0 + 1h));
    EXPECT_FALSE(throttle.Deadline());
}

TEST(ChangeThrottle, AChangeAfterAQuietPeriodPassesAtOnce) {
    ChangeThrottle throttle(kPeriod, Look("a"), t0);
    const auto passed = throttle.Offer(Look("b"), t0 + kPeriod);
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->tip, Tip("b"));
    EXPECT_EQ(throttle.Shown().tip, Tip("b"));
    EXPECT_FALSE(throttle.Deadline());
}

TEST(ChangeThrottle, AnIconChangeCountsEvenWithTheSameTip) {
    const QIcon* other = reinterpret_cast<const QIcon*>(&kPeriod);
    ChangeThrottle throttle(kPeriod, Look("a"), t0);
    const auto passed = throttle.Offer(TrayLook{other, Tip("a")}, t0 + kPeriod);
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->icon, other);
}

// A burst within one period: the first change after a pass is held, each later one replaces it,
// and the newest is due exactly one period after the last pass.
TEST(ChangeThrottle, ABurstIsHeldAndOnlyItsNewestPassesWhenDue) {
    ChangeThrottle throttle(kPeriod, Look("a"), t0);
    const std::vector<std::string> burst = {"b", "c", "b", "d"};
    for (std::size_t i = 0; i < burst.size(); ++i) {
        EXPECT_FALSE(throttle.Offer(Look(burst[i].c_str()), t0 + 1ms * (i + 1))) << i;
    }
    ASSERT_TRUE(throttle.Deadline());
    EXPECT_EQ(*throttle.Deadline(), t0 + kPeriod);
    EXPECT_FALSE(throttle.Due(t0 + kPeriod - 1ns));
    const auto passed = throttle.Due(t0 + kPeriod);
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->tip, Tip("d"));
    EXPECT_FALSE(throttle.Deadline());
    EXPECT_FALSE(throttle.Due(t0 + 2 * kPeriod));
}

TEST(ChangeThrottle, ABurstThatEndsOnTheShownLookPassesNothing) {
    ChangeThrottle throttle(kPeriod, Look("a"), t0);
    EXPECT_FALSE(throttle.Offer(Look("b"), t0 + 1ms));
    EXPECT_FALSE(throttle.Offer(Look("a"), t0 + 2ms));
    EXPECT_FALSE(throttle.Deadline());
    EXPECT_FALSE(throttle.Due(t0 + kPeriod));
    EXPECT_EQ(throttle.Shown().tip, Tip("a"));
}

// A late timer: an offer made after the deadline passes at once with the newest look.
TEST(ChangeThrottle, AnOfferPastTheDeadlinePassesTheNewestAtOnce) {
    ChangeThrottle throttle(kPeriod, Look("a"), t0);
    EXPECT_FALSE(throttle.Offer(Look("b"), t0 + 1ms));
    const auto passed = throttle.Offer(Look("c"), t0 + kPeriod + 5ms);
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->tip, Tip("c"));
    EXPECT_FALSE(throttle.Deadline());
}

// However fast the looks come, passes are one period apart at least, and the last look offered is
// shown within one period of its offer.
TEST(ChangeThrottle, AThousandChangesAMillisecondApartPassOncePerPeriod) {
    ChangeThrottle throttle(kPeriod, Look("start"), t0);
    std::vector<Clock::time_point> passes;
    auto now = t0;
    std::string last;
    for (int i = 0; i < 1000; ++i) {
        now += 1ms;
        if (auto deadline = throttle.Deadline(); deadline && *deadline <= now) {
            if (throttle.Due(*deadline)) {
                passes.push_back(*deadline);
            }
        }
        last = (i % 2 == 0 ? "send " : "receive ") + std::to_string(i);
        if (throttle.Offer(Look(last.c_str()), now)) {
            passes.push_back(now);
        }
    }
    ASSERT_TRUE(throttle.Deadline());
    EXPECT_LE(*throttle.Deadline() - now, kPeriod);
    const auto final = throttle.Due(*throttle.Deadline());
    ASSERT_TRUE(final);
    EXPECT_EQ(final->tip, Tip(last.c_str()));
    EXPECT_GE(passes.size(), 1000u / 17);
    EXPECT_LE(passes.size(), 1000u / 16 + 1);
    for (std::size_t i = 1; i < passes.size(); ++i) {
        EXPECT_GE(passes[i] - passes[i - 1], kPeriod) << i;
    }
}

}  // namespace
