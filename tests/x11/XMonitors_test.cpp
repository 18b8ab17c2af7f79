// What the X11 program makes of what the server tells it, without a server: the display scale of
// an Xft.dpi text, and the monitors a window shows of those RandR lists.

#include <gtest/gtest.h>
// clang-format off
#include "x11/XMonitors.h"
// clang-format on

#include <string>
#include <vector>

namespace zarnek {
namespace {

// What is no positive finite number counts as unset.
TEST(ScaleOfDpi, TheResourceOver96) {
    EXPECT_EQ(ScaleOfDpi(std::nullopt), 1.0);
    for (auto [dpi, scale] : {std::pair{"144", 1.5}, {"192", 2.0}, {"120.0", 1.25}, {" 144\t", 1.5}, {"abc", 1.0},
                              {"0", 1.0}, {"-96", 1.0}, {"nan", 1.0}, {"inf", 1.0}, {"1e999", 1.0}, {"96x", 1.0},
                              {"24", 0.25}, {"1e300", 1e300 / 96}})
        EXPECT_EQ(ScaleOfDpi(dpi), scale) << dpi;
}

std::string Shown(const std::vector<MonitorArea>& monitors) {
    std::string text;
    for (const MonitorArea& m : monitors)
        text += std::to_string(m.Area.Left) + "," + std::to_string(m.Area.Top) + "," + std::to_string(m.Area.Right) +
                "," + std::to_string(m.Area.Bottom) + (m.Primary ? " main" : "") + "; ";
    return text;
}

// On a 640 x 480 screen, a landscape monitor L listed first and a portrait one P aligned at the
// top where L is not. The main monitor is RandR's primary wherever it is listed (a real server
// lists its primary first, so only a made-up list shows that the first listed does not win), or
// the first listed when there is none, or the first shown when the window does not show the primary.
TEST(ShownMonitors, CutToTheWindowWithItsMainMonitor) {
    const std::vector<PixelRect> listed{{240, 120, 640, 360}, {0, 0, 240, 400}};
    struct Case {
        size_t primary;
        int32_t x, y, w, h;  // the window
        std::string shown;
    };
    const Case cases[] = {
        {0, 0, 0, 640, 480, "240,120,640,360 main; 0,0,240,400; "},
        {1, 0, 0, 640, 480, "240,120,640,360; 0,0,240,400 main; "},
        {0, 100, 50, 400, 300, "140,70,400,300 main; 0,0,140,300; "},
        {1, 100, 50, 400, 300, "140,70,400,300; 0,0,140,300 main; "},
        {1, 300, 150, 100, 100, "0,0,100,100 main; "},
        {0, 0, 410, 200, 70, ""},
    };
    for (const Case& c : cases) {
        const auto monitors = ShownMonitors(listed, c.primary, c.x, c.y, c.w, c.h, 1.5);
        EXPECT_EQ(Shown(monitors), c.shown) << "primary " << c.primary << ", " << c.x << "," << c.y << " " << c.w
                                            << "x" << c.h;
        for (const MonitorArea& m : monitors) EXPECT_EQ(m.Scale, 1.5);
    }
}

}  // namespace
}  // namespace zarnek
