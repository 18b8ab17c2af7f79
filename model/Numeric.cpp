#include "model/Numeric.h"

#include <cmath>
#include <limits>

namespace zarnek {
namespace {

int32_t ToInt32OrRaise(double whole) {
    // `whole` is integral or NaN here; the comparisons are false for NaN.
    if (!(whole >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          whole <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        throw OverflowError();
    return static_cast<int32_t>(whole);
}

int32_t Narrow(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw OverflowError();
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t RoundToInt32(double v) {
    // std::nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even; computing it by hand keeps that independent of the FPU state.
    double lower = std::floor(v);
    double frac = v - lower;
    double whole = lower;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(lower, 2.0) != 0.0)) whole = lower + 1.0;
    return ToInt32OrRaise(whole);
}

int32_t FloorToInt32(double v) { return ToInt32OrRaise(std::floor(v)); }

int32_t CheckedAdd(int32_t a, int32_t b) { return Narrow(int64_t{a} + b); }
int32_t CheckedSub(int32_t a, int32_t b) { return Narrow(int64_t{a} - b); }
int32_t CheckedMul(int32_t a, int32_t b) { return Narrow(int64_t{a} * b); }

}  // namespace zarnek
