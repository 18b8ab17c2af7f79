#include "saver/FramePacer.h"

namespace zarnek {

double FramePacer::FrameEnded(double now) {
    if (period_ <= 0) return now;
    due_ += period_;
    if (now - due_ > period_) due_ = now;
    return due_;
}

}  // namespace zarnek
