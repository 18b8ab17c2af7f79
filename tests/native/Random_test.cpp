#include "model/Random.h"

#include <gtest/gtest.h>

#include <random>

namespace zarnek {
namespace {

// The values made a block at a time are std::mt19937's, in order, across blocks and a re-seed.
TEST(SeededUniformSource, GivesTheValuesOfMt19937) {
    for (uint32_t seed : {0u, 12345u, 0xFFFFFFFFu}) {
        SeededUniformSource source(1);
        source.Next();
        source.Seed(seed);
        std::mt19937 expected(seed);
        for (int i = 0; i < 3 * 624 + 7; ++i)
            ASSERT_EQ(source.Next(), static_cast<float>(expected() >> 8) / 16777216.0f) << seed << " " << i;
    }
}

}  // namespace
}  // namespace zarnek
