#include "saver/RunClock.h"

namespace zarnek {

uint32_t RunClock::Now() { return (Resting() ? restStart_ : source_.Now()) - rested_; }

bool RunClock::Hold(RestReason reason, bool holds) {
    const uint32_t bit = static_cast<uint32_t>(reason);
    const bool wasResting = Resting();
    reasons_ = holds ? reasons_ | bit : reasons_ & ~bit;
    if (!wasResting && Resting()) restStart_ = source_.Now();
    if (wasResting && !Resting()) {
        rested_ += source_.Now() - restStart_;
        return true;
    }
    return false;
}

}  // namespace zarnek
