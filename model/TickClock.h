#pragma once
#include <cstdint>

namespace zarnek {

// The millisecond tick counter; it wraps at 2^32.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual uint32_t Now() = 0;
};

}  // namespace zarnek
