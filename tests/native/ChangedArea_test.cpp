/*
 * Checks how ChangedArea turns marked pixel rectangles into a few tile-aligned rectangles. Each
 * mark is widened outward to 8-pixel tiles and clipped to the surface. Tiles stacked in one column
 * join into runs, and neighbouring columns with the same runs merge. Take hands the result over
 * once and leaves the area empty.
 */
#include "surface/ChangedArea.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarnek {
namespace {

TEST(ChangedArea, JoinsColumnsIntoFewRectangles) {
    struct Case {
        const char* what;
        std::vector<PixelRect> marks;
        std::vector<PixelRect> shown;
    };
    // Worked case: 17..21 widens to 16..24, and 49 reaches into the tile at 48, so that edge
    // becomes 56. A mark wholly right of the 100-pixel surface disappears, and 95..200 is cut to
    // 88..100.
    for (const Case& c : std::vector<Case>{
             {"nothing", {}, {}},
             {"one cell, widened to whole tiles", {{17, 3, 21, 7}}, {{16, 0, 24, 8}}},
             {"a bottom or right edge one pixel past a tile takes the next tile", {{40, 8, 49, 17}},
              {{40, 8, 56, 24}}},
             {"a falling stream's cells: one run", {{16, 8, 32, 16}, {16, 16, 32, 24}, {16, 32, 32, 40}},
              {{16, 8, 32, 24}, {16, 32, 32, 40}}},
             {"side by side with the same runs: one rectangle", {{0, 8, 8, 16}, {8, 8, 16, 16}, {16, 8, 24, 16}},
              {{0, 8, 24, 16}}},
             {"neighbours with other runs stay apart", {{0, 0, 8, 16}, {8, 0, 16, 8}}, {{0, 0, 8, 16}, {8, 0, 16, 8}}},
             {"clipped to the surface", {{-5, -5, 3, 3}, {95, 45, 200, 200}, {200, 0, 300, 10}},
              {{0, 0, 8, 8}, {88, 40, 100, 50}}},
             {"the whole surface", {{0, 0, 100, 50}}, {{0, 0, 100, 50}}},
         }) {
        // Each case gets a fresh 100 by 50 area, so marks from one case never reach the next.
        ChangedArea area(100, 50);
        for (const PixelRect& r : c.marks) area.Mark(r);
        EXPECT_EQ(area.Empty(), c.shown.empty()) << c.what;
        EXPECT_EQ(area.Take(), c.shown) << c.what;
        EXPECT_TRUE(area.Empty()) << c.what;
        // Take drains the area, so a second call returns nothing.
        EXPECT_TRUE(area.Take().empty()) << c.what << ": taken once";
    }
}

TEST(ChangedArea, MarkAllAndAnEmptySurface) {
    ChangedArea area(20, 9);
    area.MarkAll();
    EXPECT_EQ(area.Take(), (std::vector<PixelRect>{{0, 0, 20, 9}}));
    // A 0 by 0 surface clips every mark away, so neither MarkAll nor Mark leaves anything to take.
    ChangedArea none(0, 0);
    none.MarkAll();
    none.Mark({0, 0, 5, 5});
    EXPECT_TRUE(none.Empty());
}

}  // namespace
}  // namespace zarnek
