#pragma once
// The model's clock for one run: the system's millisecond ticks, standing still while the run
// rests because nobody can see it, so that the rain goes on where it stopped as if no time had
// passed. Cells compare it as wrap-safe 32-bit differences, so a rest may span the wrap.

#include <cstdint>

#include "model/TickClock.h"

namespace zarnek {

// Why a run rests; several may hold at once, and the run rests until none does.
enum class RestReason : uint32_t {
    DisplayOff = 1u << 0,
    SessionLocked = 1u << 1,
    SessionDisconnected = 1u << 2,
    Suspended = 1u << 3,
    WindowUnmapped = 1u << 4,
    WindowObscured = 1u << 5,
};

class RunClock : public TickClock {
public:
    explicit RunClock(TickClock& source) : source_(source) {}

    uint32_t Now() override;

    // Sets or clears one reason to rest. The result is true when this call ended a rest: the
    // caller then repaints in full and starts its frame schedule again.
    bool Hold(RestReason reason, bool holds);
    bool Resting() const { return reasons_ != 0; }

private:
    TickClock& source_;
    uint32_t reasons_ = 0;
    uint32_t rested_ = 0;     // ticks spent resting so far, modulo 2^32
    uint32_t restStart_ = 0;  // the source's ticks when the current rest began
};

}  // namespace zarnek
