#include "common/SaverSettings.h"
#include "saver/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zarnek {
namespace {

// Frames end at the given times; the pacer must name these due times for the next frames.
struct Case {
    const char* name;
    double period;
    double start;
    std::vector<double> frameEnds;
    std::vector<double> dues;
};

class FramePacerTable : public ::testing::TestWithParam<Case> {};

TEST_P(FramePacerTable, NamesTheNextDueTime) {
    const Case& c = GetParam();
    FramePacer pacer(c.period);
    pacer.Restart(c.start);
    for (size_t i = 0; i < c.frameEnds.size(); ++i)
        EXPECT_DOUBLE_EQ(pacer.FrameEnded(c.frameEnds[i]), c.dues[i]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, FramePacerTable,
    ::testing::Values(
        // A wait that ends late makes the next frame start late, not the ones after it.
        Case{"LateStartsDoNotAddUp", 100, 1000, {1040, 1147, 1245, 1340}, {1100, 1200, 1300, 1400}},
        // A period of 100.5 ms: the due times keep the half milliseconds.
        Case{"FractionalPeriod", 100.5, 0, {10, 110, 210, 310}, {100.5, 201, 301.5, 402}},
        // A frame that ends past the next due time is followed at once, and the schedule holds.
        Case{"OverrunWithinAPeriod", 100, 0, {150, 180, 350}, {100, 200, 300}},
        // One that ends more than a whole period late moves the schedule to its end: no burst.
        Case{"OverrunBeyondAPeriod", 100, 0, {250, 300, 420}, {250, 350, 450}},
        // A period of zero or less does not pace.
        Case{"NoPeriod", 0, 0, {5, 9}, {5, 9}},
        Case{"NegativePeriod", -25, 0, {5, 9}, {5, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacer, PeriodOfTheSpeedSetting) {
    EXPECT_DOUBLE_EQ(FramePeriod(1.0), 100.0);
    EXPECT_DOUBLE_EQ(FramePeriod(-0.5), 25.0);
    EXPECT_DOUBLE_EQ(FramePeriod(3.0), 200.0);
    EXPECT_NEAR(FramePeriod(1.01f), 100.5, 1e-6);
}

TEST(FramePacer, WaitMs) {
    struct Row {
        double due, now;
        int64_t cap, ms;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    for (const Row& row : {Row{100.2, 100, 1000, 1}, Row{101, 100, 1000, 1}, Row{101.0001, 100, 1000, 2},
                           Row{100, 100, 1000, 0}, Row{99, 100, 1000, 0}, Row{5000, 100, 1000, 1000},
                           Row{inf, 100, 250, 250}, Row{nan, 100, 1000, 0}, Row{100, nan, 1000, 0},
                           Row{-inf, 100, 1000, 0}}) {
        EXPECT_EQ(WaitMs(row.due, row.now, row.cap), row.ms) << row.due << " at " << row.now << ", cap " << row.cap;
    }
}

}  // namespace
}  // namespace zarnek
