/*
 * Tests the numeric helpers: rounding and flooring doubles into 32-bit integers, the checked add,
 * subtract and multiply, the tick difference across a counter wrap, and the message each error
 * type carries.
 */
#include "common/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarnek {
namespace {

TEST(Numeric, RoundsHalfToEvenAndFloorsTowardMinusInfinity) {
    struct Case { double v; int32_t round, floor; };
    // Halves round to the even neighbour (2.5 gives 2, -2.5 gives -2), while floor goes toward
    // minus infinity, so -0.0001 floors to -1 but rounds to 0.
    for (auto c : {Case{0.5, 0, 0}, Case{1.5, 2, 1}, Case{2.5, 2, 2}, Case{-0.5, 0, -1},
                   Case{-1.5, -2, -2}, Case{-2.5, -2, -3}, Case{34.5, 34, 34}, Case{34.95, 35, 34},
                   Case{-0.0001, 0, -1}, Case{2147483647.0, 2147483647, 2147483647}}) {
        EXPECT_EQ(RoundToInt32(c.v), c.round) << c.v;
        EXPECT_EQ(FloorToInt32(c.v), c.floor) << c.v;
    }
}

TEST(Numeric, ResultsOutside32BitsRaiseOverflow) {
    // 2147483647.5 + 1 is 2147483648.5, one past INT32_MAX either way; NaN, infinity and 1e300
    // have no 32-bit value.
    for (double v : {2147483647.5 + 1, -2147483649.0, std::nan(""),
                     std::numeric_limits<double>::infinity(), 1e300}) {
        EXPECT_THROW(RoundToInt32(v), OverflowError) << v;
        EXPECT_THROW(FloorToInt32(v), OverflowError) << v;
    }
    EXPECT_THROW(CheckedAdd(INT32_MAX, 1), OverflowError);
    EXPECT_THROW(CheckedSub(INT32_MIN, 1), OverflowError);
    // 65536 * 65536 is 2^32, past INT32_MAX, yet -65536 * 32768 is exactly -2^31 and still fits.
    EXPECT_THROW(CheckedMul(65536, 65536), OverflowError);
    EXPECT_EQ(CheckedMul(-65536, 32768), INT32_MIN);
}

TEST(Numeric, TickDifferenceSurvivesTheCounterWrap) {
    // 0xFFFFFFF6 is 10 below the wrap, so reaching 10 takes 20 ticks.
    EXPECT_EQ(TickDiff(10u, 0xFFFFFFF6u), 20u);
    EXPECT_EQ(TickDiff(0x80000005u, 0x7FFFFFFBu), 10u);
}

TEST(Numeric, ErrorsCarryTheirDescriptions) {
    EXPECT_STREQ(OverflowError().what(), "Overflow");
    EXPECT_STREQ(DivisionByZeroError().what(), "Division by zero");
    EXPECT_STREQ(InvalidArgumentError().what(), "Invalid procedure call or argument");
    EXPECT_STREQ(SubscriptError().what(), "Subscript out of range");
}

}  // namespace
}  // namespace zarnek
