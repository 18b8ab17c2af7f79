/*
 * Tests the mapping from platform id, major and minor version and service-pack text to a version
 * name: the known combinations, combinations that give no name, and which names count as Windows
 * 95.
 */
#include "common/OSVersionName.h"

#include <gtest/gtest.h>

namespace zarnek {
namespace {

TEST(OSVersionName, FollowsTheTable) {
    struct Case { uint32_t platform, major, minor; const char* sp; const char* name; };
    // On platform 1 version 4.0, a service-pack text of exactly "B" or "C" gives OSR2, while "BC",
    // lowercase "b" and empty fall back to WINDOWS_95. Likewise "A" marks 4.10 as 98 SE. Platform
    // 0 gives WIN32s at both versions shown.
    for (auto c : {Case{2, 3, 51, "", "WINDOWS_3.1"}, Case{2, 4, 0, "x", "WINDOWS_NT"},
                   Case{2, 5, 0, "", "WINDOWS_2000"}, Case{2, 5, 1, "Service Pack 3", "WINDOWS_XP"},
                   Case{2, 5, 2, "", "WINDOWS_SERVER_2003"}, Case{1, 4, 0, "B", "WINDOWS_95_OSR2"},
                   Case{1, 4, 0, "C", "WINDOWS_95_OSR2"}, Case{1, 4, 0, "", "WINDOWS_95"},
                   Case{1, 4, 0, "BC", "WINDOWS_95"}, Case{1, 4, 0, "b", "WINDOWS_95"},
                   Case{1, 4, 10, "A", "WINDOWS_98_SE"}, Case{1, 4, 10, "", "WINDOWS_98"},
                   Case{1, 4, 90, "A", "WINDOWS_ME"}, Case{0, 7, 7, "", "WIN32s"},
                   Case{0, 0, 0, "", "WIN32s"}})
        EXPECT_EQ(OSVersionName(c.platform, c.major, c.minor, c.sp), c.name) << c.name;
}

TEST(OSVersionName, OtherCombinationsSetNoName) {
    struct Case { uint32_t platform, major, minor; };
    // Versions past or before the table on platform 2, unknown minors on platform 1, and platform
    // 3 all return an empty optional.
    for (auto c : {Case{2, 6, 0}, Case{2, 10, 0}, Case{2, 5, 3}, Case{2, 2, 0}, Case{1, 5, 0},
                   Case{1, 4, 1}, Case{3, 4, 0}})
        EXPECT_FALSE(OSVersionName(c.platform, c.major, c.minor, "").has_value());
}

TEST(OSVersionName, OnlyTheTwo95NamesAreWindows95) {
    EXPECT_TRUE(IsWindows95Name("WINDOWS_95"));
    EXPECT_TRUE(IsWindows95Name("WINDOWS_95_OSR2"));
    EXPECT_FALSE(IsWindows95Name("WINDOWS_98"));
    EXPECT_FALSE(IsWindows95Name(""));
}

}  // namespace
}  // namespace zarnek
