#include "saver/SurfaceRecipe.h"

#include <utility>

namespace zarnek {

SurfaceFactory SurfaceRecipe(SurfaceMaking make, std::shared_ptr<const GlyphSource> glyphs) {
    return [make = std::move(make), glyphs = std::move(glyphs)](const SceneGeometry& g, const SaverSettingsRecord& run) {
        // The three surfaces draw glyphs among themselves on their pixels.
        auto composer = std::make_shared<SurfaceComposer>();
        std::shared_ptr<DrawSurface> back = make(composer, {g.BuffWid, g.BuffHei, true, run.Alpha});
        std::shared_ptr<DrawSurface> hilight = make(composer, {g.StripWid, g.StripHei, false, false});
        std::shared_ptr<DrawSurface> normal = make(composer, {g.StripWid, g.StripHei, false, false});
        glyphs->DrawStrip(*hilight, g.StripWid, g.StripHei, true, composer);
        glyphs->DrawStrip(*normal, g.StripWid, g.StripHei, false, composer);
        return SceneSurfaces{std::move(back), std::move(hilight), std::move(normal)};
    };
}

}  // namespace zarnek
