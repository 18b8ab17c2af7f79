// -fps's figure: frames per second over each second, none before the first one is measured.

#include "saver/FrameRate.h"

#include <gtest/gtest.h>

namespace zarnek {
namespace {

TEST(FrameRate, FramesOverEachSecondMeasured) {
    struct Step {
        double nowMs;
        uint32_t frames;
        std::optional<double> rate;
    };
    const Step steps[] = {
        {5000, 7, std::nullopt},   // the measure starts here
        {5999, 47, std::nullopt},  // not a second yet
        {6000, 47, 40.0},          // 40 frames in the first second
        {6500, 60, 40.0},          // kept until the next second is measured
        {8000, 77, 15.0},          // 30 frames over two seconds
        {9250, 77, 0.0},           // nothing shown: a rest
    };
    FrameRate rate;
    for (const Step& s : steps) EXPECT_EQ(rate.At(s.nowMs, s.frames), s.rate) << s.nowMs;
}

TEST(FrameRate, CountThatWrapsAround) {
    FrameRate rate;
    EXPECT_EQ(rate.At(0, 0xFFFFFFF0u), std::nullopt);
    EXPECT_EQ(rate.At(2000, 0x10u), 16.0);
}

}  // namespace
}  // namespace zarnek
