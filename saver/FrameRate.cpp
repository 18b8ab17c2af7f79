/*
 * Measures frames per second over spans of at least a second, keeping the last rate between spans.
 */
#include "saver/FrameRate.h"

namespace zarnek {

std::optional<double> FrameRate::At(double nowMs, uint32_t framesShown) {
    if (!since_) {
        since_ = nowMs;
        framesBefore_ = framesShown;
    }
    if (nowMs - *since_ >= kSpanMs) {
        // Subtracting unsigned before converting survives a wrap: 5 - 4294967295 gives 6.
        perSecond_ = static_cast<uint32_t>(framesShown - framesBefore_) * 1000.0 / (nowMs - *since_);
        framesBefore_ = framesShown;
        since_ = nowMs;
    }
    return perSecond_;
}

}  // namespace zarnek
