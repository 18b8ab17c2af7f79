/*
 * Keeps a fixed-period schedule of frame due times and turns a due time into a capped sleep.
 */
#include "saver/FramePacer.h"

#include <cmath>

namespace zarnek {

double FramePacer::FrameEnded(double now) {
    if (period_ <= 0) return now;
    due_ += period_;
    if (now - due_ > period_) due_ = now;
    return due_;
}

int64_t WaitMs(double due, double now, int64_t cap) {
    // The negated test also gives 0 when either time is NaN.
    if (!(due > now)) return 0;
    const double ms = std::ceil(due - now);
    return ms < static_cast<double>(cap) ? static_cast<int64_t>(ms) : cap;
}

}  // namespace zarnek
