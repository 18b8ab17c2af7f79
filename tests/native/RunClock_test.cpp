#include "saver/RunClock.h"

#include <gtest/gtest.h>

#include <vector>

#include "Fakes.h"

namespace zarnek {
namespace {

using testing::ScriptedClock;

// One step of a script: the system's ticks move to `source`, then `reason` is held or cleared
// (none: only read the clock); the run's clock must then read `runNow`.
struct Step {
    uint32_t source;
    uint32_t reason;  // 0: no change
    bool holds;
    bool ended;  // the step ended a rest
    uint32_t runNow;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

constexpr uint32_t kOff = static_cast<uint32_t>(RestReason::DisplayOff);
constexpr uint32_t kLocked = static_cast<uint32_t>(RestReason::SessionLocked);
constexpr uint32_t kSuspended = static_cast<uint32_t>(RestReason::Suspended);

class RunClockTable : public ::testing::TestWithParam<Case> {};

TEST_P(RunClockTable, StandsStillWhileResting) {
    ScriptedClock source;
    RunClock clock(source);
    for (const Step& s : GetParam().steps) {
        source.now = s.source;
        bool ended = false;
        if (s.reason) ended = clock.Hold(static_cast<RestReason>(s.reason), s.holds);
        EXPECT_EQ(ended, s.ended) << "at source " << s.source;
        EXPECT_EQ(clock.Now(), s.runNow) << "at source " << s.source;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rests, RunClockTable,
    ::testing::Values(
        Case{"Unrested", {{0, 0, false, false, 0}, {1000, 0, false, false, 1000}}},
        Case{"OneRest",
             {{100, kOff, true, false, 100}, {5000, 0, false, false, 100}, {5000, kOff, false, true, 100},
              {5100, 0, false, false, 200}}},
        Case{"ZeroLengthRest", {{700, kOff, true, false, 700}, {700, kOff, false, true, 700}, {750, 0, false, false, 750}}},
        // The system's ticks wrap during the rest and again after it.
        Case{"AcrossTheWrap",
             {{0xFFFFFF00u, kLocked, true, false, 0xFFFFFF00u}, {0x00000100u, 0, false, false, 0xFFFFFF00u},
              {0x00000100u, kLocked, false, true, 0xFFFFFF00u}, {0x00000200u, 0, false, false, 0x00000000u}}},
        // The rest lasts until the last reason goes: an unlock while the display is off wakes nothing.
        Case{"OverlappingReasons",
             {{1000, kLocked, true, false, 1000}, {2000, kOff, true, false, 1000}, {3000, kLocked, false, false, 1000},
              {4000, kOff, false, true, 1000}, {4500, 0, false, false, 1500}}},
        // Holding a reason twice, or clearing one that does not hold, changes nothing.
        Case{"RepeatedNotices",
             {{10, kOff, false, false, 10}, {20, kSuspended, true, false, 20}, {30, kSuspended, true, false, 20},
              {40, kSuspended, false, true, 20}, {50, kSuspended, false, false, 30}}},
        // Rested time adds up over several rests.
        Case{"TwoRests",
             {{0, kOff, true, false, 0}, {100, kOff, false, true, 0}, {150, kOff, true, false, 50},
              {400, kOff, false, true, 50}, {410, 0, false, false, 60}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnek
