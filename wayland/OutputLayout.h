#pragma once
// Where each Wayland output's pixels lie in the one client area the run draws on: the outputs at
// their logical places (xdg-output), measured in the pixels of the output with the largest scale,
// each showing as many pixels as its buffer has. Portable arithmetic, tested without a compositor.

#include <cstdint>
#include <vector>

#include "saver/MonitorLayout.h"
#include "surface/PixelComposer.h"

namespace zarnek {

// One output as the compositor describes it, and the buffer the program draws for it.
struct OutputPlace {
    double LogicalX = 0, LogicalY = 0;           // its place in the compositor's logical layout
    double LogicalWidth = 0, LogicalHeight = 0;  // its size there
    int32_t Width = 0, Height = 0;               // its buffer's pixels
    double Scale = 1;                            // physical pixels per logical pixel
};

struct ClientLayout {
    int32_t Width = 0, Height = 0;
    // Each output's buffer in the client area, in the order given.
    std::vector<PixelRect> Shown;
    // The monitors the run is told of: each output's buffer cut to its logical place, so that
    // rounding never makes two outputs side by side overlap (the driver leaves an overlapping one
    // out); outputs at the same place are mirrors and stay the same. The first is the primary.
    std::vector<MonitorArea> Monitors;
};

// Places far beyond any real layout (a compositor's mistake) are held within 2^24 pixels, so that
// no conversion leaves 32 bits; a scale that is not a positive finite number counts as 1.
ClientLayout LayOutOutputs(const std::vector<OutputPlace>& outputs);

}  // namespace zarnek
