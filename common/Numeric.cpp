#include "common/Numeric.h"

#include <cmath>

namespace zarnek {

void RaiseOverflow() { throw OverflowError(); }

int32_t RoundToInt32(double v) {
    // std::nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even; computing it by hand keeps that independent of the FPU state.
    double lower = std::floor(v);
    double frac = v - lower;
    double whole = lower;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(lower, 2.0) != 0.0)) whole = lower + 1.0;
    return WholeToInt32(whole);
}

}  // namespace zarnek
