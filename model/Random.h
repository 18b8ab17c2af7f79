#pragma once
// The uniform random values u in [0, 1) that every formula of the rain draws, one at each use.

#include <cstdint>
#include <random>

namespace zarnek {

class UniformSource {
public:
    virtual ~UniformSource() = default;
    virtual float Next() = 0;
};

// The process-wide generator, seeded from the clock at start-up. A value is made from 24 random
// bits, so it is exactly representable as a float and never reaches 1.0.
class SeededUniformSource final : public UniformSource {
public:
    explicit SeededUniformSource(uint32_t seed = 0) : engine_(seed) {}
    void Seed(uint32_t seed) { engine_.seed(seed); }
    float Next() override { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }

private:
    std::mt19937 engine_;
};

}  // namespace zarnek
