#pragma once
// The uniform random values u in [0, 1) that every formula of the rain draws, one at each use.

#include <cstddef>
#include <cstdint>

namespace zarnek {

// Hands out values one at a time from batches that the generator makes ahead; the values and
// their order are the generator's, whatever the batch size.
class UniformSource {
public:
    virtual ~UniformSource() = default;
    float Next() {
        if (next_ == end_) {
            end_ = Fill(batch_, kBatch);
            next_ = 0;
        }
        return batch_[next_++];
    }

protected:
    static constexpr size_t kBatch = 624;
    // Writes the generator's next values to out[0, n), 1 <= n <= capacity, and returns n.
    virtual size_t Fill(float* out, size_t capacity) = 0;
    // Forgets the values made ahead, for a generator that starts again.
    void Discard() { next_ = end_ = 0; }

private:
    float batch_[kBatch];
    size_t next_ = 0, end_ = 0;
};

// The process-wide generator, seeded from the clock at start-up: the values of std::mt19937 with
// that seed, a whole state block at a time. A value is made from the top 24 bits of an output,
// so it is exactly representable as a float and never reaches 1.0.
class SeededUniformSource final : public UniformSource {
public:
    explicit SeededUniformSource(uint32_t seed = 0) { Seed(seed); }
    void Seed(uint32_t seed);

protected:
    size_t Fill(float* out, size_t capacity) override;

private:
    static constexpr size_t kState = 624;
    void Twist();
    uint32_t state_[kState];
    size_t index_ = kState;
};

}  // namespace zarnek
