/*
 * Reproduces the std::mt19937 output stream one whole state block at a time. Seed fills the state
 * with the standard initialisation and marks it used up. Twist remakes all 624 words at once, and
 * Fill tempers words from the current index into floats. Fill never crosses a block, so
 * UniformSource::Next refills from what is left of one block.
 */
#include "model/Random.h"

#include <algorithm>

namespace zarnek {
namespace {

constexpr size_t kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;

inline uint32_t Mix(uint32_t upper, uint32_t lower, uint32_t far) {
    const uint32_t y = (upper & 0x80000000u) | (lower & 0x7FFFFFFFu);
    return far ^ (y >> 1) ^ ((y & 1u) * kMatrix);
}

}  // namespace

void SeededUniformSource::Seed(uint32_t seed) {
    state_[0] = seed;
    for (uint32_t i = 1; i < kState; ++i)
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    // Marking the block used up makes the first Fill twist before it reads, as the generator does
    // on its first draw.
    index_ = kState;
    // Without this, values still buffered from the previous seed would be handed out first.
    Discard();
}

// The standard recurrence, split where the index of the far word wraps so that each loop
// runs straight through memory.
void SeededUniformSource::Twist() {
    size_t i = 0;
    for (; i < kState - kShift; ++i) state_[i] = Mix(state_[i], state_[i + 1], state_[i + kShift]);
    for (; i < kState - 1; ++i) state_[i] = Mix(state_[i], state_[i + 1], state_[i + kShift - kState]);
    // The last word pairs with state_[0], which the first loop has already rewritten, as the
    // recurrence requires.
    state_[kState - 1] = Mix(state_[kState - 1], state_[0], state_[kShift - 1]);
    index_ = 0;
}

size_t SeededUniformSource::Fill(float* out, size_t capacity) {
    if (index_ == kState) Twist();
    // With index_ at 600 and capacity 624, this gives 24 values, and the next call twists.
    const size_t n = std::min(capacity, kState - index_);
    const uint32_t* words = state_ + index_;
    for (size_t k = 0; k < n; ++k) {
        uint32_t y = words[k];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        out[k] = static_cast<float>(y >> 8) * (1.0f / 16777216.0f);
    }
    index_ += n;
    return n;
}

}  // namespace zarnek
