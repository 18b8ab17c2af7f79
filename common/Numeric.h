#pragma once
// The saver's arithmetic: floor toward minus infinity, rounding to nearest with ties to even,
// checked 32-bit integer results and wrap-safe tick differences. Every result that a stored
// setting can push out of range raises one of the run's errors instead of overflowing.

#include <cstdint>
#include <stdexcept>

namespace zarnek {

// The descriptions match what the user sees in the run's error box.
struct OverflowError : std::overflow_error {
    OverflowError() : std::overflow_error("Overflow") {}
};
struct DivisionByZeroError : std::domain_error {
    DivisionByZeroError() : std::domain_error("Division by zero") {}
};
struct InvalidArgumentError : std::invalid_argument {
    InvalidArgumentError() : std::invalid_argument("Invalid procedure call or argument") {}
};
struct SubscriptError : std::out_of_range {
    SubscriptError() : std::out_of_range("Subscript out of range") {}
};

// Raises OverflowError; kept out of line so that the checks below stay small enough to inline.
[[noreturn]] void RaiseOverflow();

// A whole (or NaN) double as int32; NaN and values outside int32 raise OverflowError.
inline int32_t WholeToInt32(double whole) {
    // The comparisons are false for NaN.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) [[unlikely]]
        RaiseOverflow();
    return static_cast<int32_t>(whole);
}

// Nearest integer, ties to even; NaN and values outside int32 raise OverflowError.
int32_t RoundToInt32(double v);
// Largest integer not above v; NaN and values outside int32 raise OverflowError.
inline int32_t FloorToInt32(double v) {
    // floor(v) fits exactly when v does, below 2^31; NaN fails both comparisons.
    if (!(v >= -2147483648.0 && v < 2147483648.0)) [[unlikely]]
        RaiseOverflow();
    const int32_t toward0 = static_cast<int32_t>(v);
    return toward0 - (static_cast<double>(toward0) > v);
}

inline int32_t NarrowToInt32(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) [[unlikely]]
        RaiseOverflow();
    return static_cast<int32_t>(v);
}
inline int32_t CheckedAdd(int32_t a, int32_t b) { return NarrowToInt32(int64_t{a} + b); }
inline int32_t CheckedSub(int32_t a, int32_t b) { return NarrowToInt32(int64_t{a} - b); }
inline int32_t CheckedMul(int32_t a, int32_t b) { return NarrowToInt32(int64_t{a} * b); }

// Milliseconds from `earlier` to `later` on the 32-bit tick counter, correct across its wrap.
constexpr uint32_t TickDiff(uint32_t later, uint32_t earlier) { return later - earlier; }

}  // namespace zarnek
