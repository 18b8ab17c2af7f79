#pragma once
// The -fps figure drawn into a frame's pixels: a compositor has no fonts to lend, so the few
// characters it takes ("FPS: 12.3") come from a small built-in bitmap, white on a black box.
// Portable, tested without a compositor.

#include <cstdint>
#include <string>
#include <string_view>

#include "surface/PixelComposer.h"

namespace zarnek {

// "FPS: " and the rate with one decimal, five characters wide as X's figure is.
std::string FpsLine(double perSecond);

// Draws `text` (digits, "FPS:", '.', ' '; any other character as a blank) into `pixels` with
// its box's lower left corner `margin` pixels from the lower left corner, each bitmap dot
// `dot` x `dot` pixels; returns the box, clipped to the pixels (empty when nothing fits).
PixelRect DrawFpsText(const PixelView& pixels, std::string_view text, int32_t dot, int32_t margin);

}  // namespace zarnek
