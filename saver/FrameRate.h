#pragma once
// The frame rate a window shows on request (-fps): the run's frames shown (RunDriver's
// FramesShown, which counts a frame of several scenes once) per second, measured afresh over
// each second or so.

#include <cstdint>
#include <optional>

namespace zarnek {

class FrameRate {
public:
    // The rate at `nowMs` (a monotonic clock) given the frames shown so far; nothing until the
    // first second has been measured. The count may wrap around.
    std::optional<double> At(double nowMs, uint32_t framesShown);

private:
    static constexpr double kSpanMs = 1000;
    std::optional<double> since_;
    uint32_t framesBefore_ = 0;  // the count when `since_` began
    std::optional<double> perSecond_;
};

}  // namespace zarnek
