#pragma once
// How every host makes a scene's surfaces: a back buffer and two glyph strips on one composer,
// the strips filled by a glyph source. The host gives the kind of surface and the glyphs.

#include <cstdint>
#include <functional>
#include <memory>

#include "saver/Scene.h"
#include "surface/DrawSurface.h"
#include "surface/SurfaceComposer.h"

namespace zarnek {

struct SurfaceRequest {
    int32_t Width = 0, Height = 0;
    bool BackBuffer = false;  // cleared to black, and what the window shows
    bool AlphaBlending = false;
};
// A surface of the host's kind that draws glyphs among its fellows through `composer`.
using SurfaceMaking = std::function<std::shared_ptr<DrawSurface>(const std::shared_ptr<SurfaceComposer>& composer,
                                                                 const SurfaceRequest& asked)>;

// The glyphs, 50 across and 8 down, highlighted or not.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Draws them over the whole of `strip`, width x height, a surface on `composer`.
    virtual void DrawStrip(DrawSurface& strip, int32_t width, int32_t height, bool hilight,
                           const std::shared_ptr<SurfaceComposer>& composer) const = 0;
};

// The scene's surfaces at the geometry's sizes, the back buffer blending as the run's Alpha says.
// Runs on the set-up's surface thread: `make` and `glyphs` must hold their own references to
// what they read.
SurfaceFactory SurfaceRecipe(SurfaceMaking make, std::shared_ptr<const GlyphSource> glyphs);

}  // namespace zarnek
