#pragma once
// Where a run's rains go among the monitors that its client area shows, and at which glyph size.

#include <cstdint>
#include <vector>

#include "common/SaverSettings.h"
#include "surface/PixelComposer.h"

namespace zarnek {

// One monitor that the client area shows, in the client area's coordinates, with its display
// scale (effective DPI / 96).
struct MonitorArea {
    PixelRect Area;
    double Scale = 1.0;
    bool Primary = false;
};

// The stored Monitors setting: any number but these means kSpan.
enum class MonitorUse : int32_t { kSpan = 0, kEach = 1, kMain = 2 };
MonitorUse MonitorUseOf(int32_t stored);

// One rain: the part of the client area it covers, its settings (glyph size scaled), and whether
// it draws from a random source of its own.
struct ScenePlace {
    PixelRect Area;
    SaverSettingsRecord Settings;
    bool OwnRandom = false;
};

// The rains of a W x H client area: one across it (kSpan; also a preview, or a window on no
// monitor of its own), one per monitor, or one on the main monitor (the primary, else the first
// listed). A monitor's area is cut to the client; one that then shows nothing, or overlaps one
// listed before it (a mirror), gets none. With ScaleWithDisplay each rain's glyphs are scaled by its
// monitor's scale, kSpan by the main monitor's; a preview keeps its own size. Raises OverflowError
// when a scaled glyph size leaves 32 bits.
std::vector<ScenePlace> PlaceScenes(int32_t W, int32_t H, const std::vector<MonitorArea>& monitors,
                                    const SaverSettingsRecord& settings, bool preview);

// The display scales a rain is drawn at. From 0.25, where the smallest glyph (4 pixels) is one
// pixel, to 8 (768 DPI, twice the densest displays made), where the largest (32) is 256 pixels
// and its two strips of 50 x 8 glyphs take 200 MiB: below, glyphs vanish into no pixel at all;
// above, each step costs memory by the square for glyphs larger than a screen's worth of use.
inline constexpr double kMinDisplayScale = 0.25, kMaxDisplayScale = 8;
inline bool DrawableScale(double scale) { return scale >= kMinDisplayScale && scale <= kMaxDisplayScale; }

// The glyph size times `scale`, rounded to whole pixels (ties to even). A scale that is not a
// positive finite number counts as 1.
SaverSettingsRecord ScaledGlyphs(SaverSettingsRecord settings, double scale);

// What of `client` no rectangle of `covered` covers, as few rectangles.
std::vector<PixelRect> Uncovered(const PixelRect& client, const std::vector<PixelRect>& covered);

}  // namespace zarnek
