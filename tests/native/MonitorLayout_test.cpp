// Which rains a run makes on which monitors, at which glyph size, and what it paints black.

#include "saver/MonitorLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/Numeric.h"
#include "saver/SceneMath.h"

namespace zarnek {
namespace {

std::string Describe(const PixelRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// A portrait monitor left of and above a landscape primary, as the window's client area sees them.
const std::vector<MonitorArea> kMixed{{{1080, 420, 3000, 1500}, 1.5, true}, {{0, 0, 1080, 1920}, 2.0, false}};

TEST(PlaceScenes, ModesScalesAndPreview) {
    struct Expected {
        PixelRect area;
        int32_t glyphWidth, glyphHeight;
        bool ownRandom;
    };
    struct Row {
        const char* what;
        int32_t mode;
        bool scale, preview;
        std::vector<MonitorArea> monitors;
        std::vector<Expected> scenes;
    };
    const PixelRect all{0, 0, 3000, 1920};
    for (const Row& row : {
             Row{"span: one rain across the window", 0, false, false, kMixed, {{all, 16, 12, false}}},
             Row{"span, scaled by the main monitor", 0, true, false, kMixed, {{all, 24, 18, false}}},
             Row{"each: one per monitor, its own scale", 1, true, false, kMixed,
                 {{kMixed[0].Area, 24, 18, true}, {kMixed[1].Area, 32, 24, true}}},
             Row{"each, unscaled", 1, false, false, kMixed,
                 {{kMixed[0].Area, 16, 12, true}, {kMixed[1].Area, 16, 12, true}}},
             Row{"main only", 2, true, false, kMixed, {{kMixed[0].Area, 24, 18, true}}},
             Row{"a number other than 1 or 2 means span", 7, false, false, kMixed, {{all, 16, 12, false}}},
             Row{"-1 too", -1, false, false, kMixed, {{all, 16, 12, false}}},
             Row{"a preview: one rain, unscaled", 1, true, true, kMixed, {{all, 16, 12, false}}},
             Row{"no monitors listed: one rain, unscaled", 1, true, false, {}, {{all, 16, 12, false}}},
             Row{"without a primary the first listed is the main", 2, true, false,
                 {{{0, 0, 1000, 1000}, 1.25, false}, {{1000, 0, 3000, 1000}, 2.0, false}},
                 {{{0, 0, 1000, 1000}, 20, 15, true}}},
             Row{"cut to the window; one outside it and a mirror get none", 1, false, false,
                 {{{2000, 1000, 4000, 3000}, 1, true}, {{-500, -500, -10, 10}, 1, false},
                  {{2000, 1000, 4000, 3000}, 1, false}, {{0, 0, 2000, 1000}, 1, false}},
                 {{{2000, 1000, 3000, 1920}, 16, 12, true}, {{0, 0, 2000, 1000}, 16, 12, true}}},
             Row{"main outside the window: one rain across it", 2, false, false,
                 {{{5000, 0, 6000, 100}, 1, true}}, {{all, 16, 12, false}}},
             Row{"a scale no system gives counts as 1", 1, true, false,
                 {{{0, 0, 100, 100}, 0, true}, {{100, 0, 200, 100}, -2, false},
                  {{200, 0, 300, 100}, std::numeric_limits<double>::quiet_NaN(), false},
                  {{300, 0, 400, 100}, std::numeric_limits<double>::infinity(), false}},
                 {{{0, 0, 100, 100}, 16, 12, true}, {{100, 0, 200, 100}, 16, 12, true},
                  {{200, 0, 300, 100}, 16, 12, true}, {{300, 0, 400, 100}, 16, 12, true}}},
         }) {
        SCOPED_TRACE(row.what);
        SaverSettingsRecord s;
        s.LetterWidth = 16;
        s.LetterHeight = 12;
        s.Monitors = row.mode;
        s.ScaleWithDisplay = row.scale;
        const std::vector<ScenePlace> places = PlaceScenes(3000, 1920, row.monitors, s, row.preview);
        ASSERT_EQ(places.size(), row.scenes.size());
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(Describe(places[i].Area), Describe(row.scenes[i].area)) << i;
            EXPECT_EQ(places[i].Settings.LetterWidth, row.scenes[i].glyphWidth) << i;
            EXPECT_EQ(places[i].Settings.LetterHeight, row.scenes[i].glyphHeight) << i;
            EXPECT_EQ(places[i].OwnRandom, row.scenes[i].ownRandom) << i;
        }
    }
}

// Whole pixels, ties to even, not held to the dialog's range; a size past 32 bits is the run's
// overflow error.
TEST(ScaledGlyphs, RoundsAndRaisesOverflow) {
    struct Row {
        int32_t width;
        double scale;
        int32_t scaled;
    };
    for (const Row& row : {Row{16, 1.5, 24}, Row{16, 2.0, 32}, Row{32, 2.0, 64}, Row{5, 1.5, 8}, Row{7, 1.5, 10},
                           Row{4, 1.25, 5}, Row{0, 2.0, 0}, Row{-16, 1.5, -24}}) {
        SaverSettingsRecord s;
        s.LetterWidth = s.LetterHeight = row.width;
        const SaverSettingsRecord out = ScaledGlyphs(s, row.scale);
        EXPECT_EQ(out.LetterWidth, row.scaled) << row.width << " x " << row.scale;
        EXPECT_EQ(out.LetterHeight, row.scaled) << row.width << " x " << row.scale;
    }
    SaverSettingsRecord huge;
    huge.LetterHeight = 2000000000;
    EXPECT_THROW(ScaledGlyphs(huge, 2.0), OverflowError);
    SaverSettingsRecord s;
    s.Monitors = 1;
    s.ScaleWithDisplay = true;
    s.LetterWidth = 1500000000;
    EXPECT_THROW(PlaceScenes(100, 100, {{{0, 0, 100, 100}, 3.0, true}}, s, false), OverflowError);
}

// At both ends of the display scales a rain is drawn at, the smallest and the largest glyph size
// still make a scene on a full-HD monitor; past them, a scale is refused.
TEST(DrawableScale, BothEndsDrawEveryGlyphSize) {
    for (const double scale : {kMinDisplayScale, kMaxDisplayScale})
        for (const int32_t letter : {4, 32}) {
            SCOPED_TRACE(std::to_string(scale) + " x " + std::to_string(letter));
            EXPECT_TRUE(DrawableScale(scale));
            SaverSettingsRecord s;
            s.LetterWidth = s.LetterHeight = letter;
            s.Volume = 7;
            const SaverSettingsRecord scaled = ScaledGlyphs(s, scale);
            EXPECT_GE(scaled.LetterWidth, 1);
            EXPECT_NO_THROW(SceneGeometryFor(1920, 1080, scaled.LetterWidth, scaled.LetterHeight));
            EXPECT_NO_THROW(MaxRowIndexFor(1920, 1080, scaled.LetterWidth, scaled.LetterHeight, scaled.Volume, true,
                                           false));
        }
    for (const double scale : {0.2499, 8.001, 0.0, -1.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(DrawableScale(scale)) << scale;
}

TEST(Uncovered, WhatNoBufferCovers) {
    struct Row {
        const char* what;
        std::vector<PixelRect> covered, uncovered;
    };
    for (const Row& row : {
             Row{"a centred buffer: its four margins", {{2, 3, 98, 97}},
                 {{0, 0, 100, 3}, {0, 3, 2, 97}, {98, 3, 100, 97}, {0, 97, 100, 100}}},
             Row{"all of it covered", {{0, 0, 100, 100}}, {}},
             Row{"nothing covered", {}, {{0, 0, 100, 100}}},
             Row{"two buffers of unlike heights side by side", {{0, 0, 40, 100}, {40, 20, 100, 60}},
                 {{40, 0, 100, 20}, {40, 60, 100, 100}}},
             Row{"a buffer reaching past the client", {{-10, -10, 50, 50}}, {{50, 0, 100, 50}, {0, 50, 100, 100}}},
         }) {
        SCOPED_TRACE(row.what);
        const std::vector<PixelRect> got = Uncovered({0, 0, 100, 100}, row.covered);
        std::string g, e;
        for (const PixelRect& r : got) g += Describe(r) + " ";
        for (const PixelRect& r : row.uncovered) e += Describe(r) + " ";
        EXPECT_EQ(g, e);
    }
}

}  // namespace
}  // namespace zarnek
