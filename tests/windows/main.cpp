#include <gtest/gtest.h>

#include "Harness.h"

// Every test starts from an empty settings store and leaves none behind.
class CleanStore : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { zarnek::testing::ClearStore(); }
    void OnTestEnd(const ::testing::TestInfo&) override { zarnek::testing::ClearStore(); }
};

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStore);
    return RUN_ALL_TESTS();
}
