#pragma once
// One run of the rain without its window: the run's own settings, the glyph registry, the column
// streams with their messages and the three surfaces. The saver window, the tests and the
// benchmark all build it the same way; the window adds input, pacing and the flip.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/SaverSettings.h"
#include "model/LetterCollecter.h"
#include "model/ModelEnv.h"
#include "model/Random.h"
#include "model/Row.h"
#include "model/TickClock.h"
#include "saver/SceneMath.h"
#include "surface/DrawSurface.h"

namespace zarnek {

// How the settings as read differ for one run. The record that was read stays as it was. Own
// letters replace the glyph kinds; messages come coded (GlyphCodes::Coded), one code a letter.
struct RunKind {
    bool IsPreview = false;  // the small preview always shows 4 x 4 glyphs
    bool IsWin95 = false;    // no alpha blending
};
SaverSettingsRecord RunSettings(SaverSettingsRecord settings, RunKind kind);

struct SceneSurfaces {
    std::shared_ptr<DrawSurface> BackBuffer, HilightLetter, NormalLetter;
};
// Makes the back buffer (cleared, blending as the run's Alpha says) and the two filled glyph
// strips at the sizes of the geometry.
using SurfaceFactory = std::function<SceneSurfaces(const SceneGeometry&, const SaverSettingsRecord&)>;

class Scene {
public:
    // Raises the run's errors (Numeric.h) and std::bad_alloc when the settings do not make a
    // scene of a W x H client. Every stream's set-up draws from `rnd` in stream order.
    Scene(const SaverSettingsRecord& settings, RunKind kind, const MessageListType& messages, double W,
          double H, const SurfaceFactory& makeSurfaces, UniformSource& rnd, TickClock& clock);
    // The same scene in steps, for a set-up that must answer input while it works: this begins it
    // (the stream count, the geometry, the registry; the same errors, before any surface exists),
    // UseSurfaces and then MakeStreams until it returns true finish it. A scene dropped half-way
    // holds nothing of anybody else's.
    Scene(const SaverSettingsRecord& settings, RunKind kind, MessageListType messages, double W, double H,
          UniformSource& rnd, TickClock& clock);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Wires the registry to the surfaces made for Geometry() and Settings(); once, before the
    // first stream.
    void UseSurfaces(SceneSurfaces surfaces);
    // Sets up at most `count` more streams, in index order; true once every stream exists.
    bool MakeStreams(size_t count);
    bool Ready() const { return RowArray.size() == static_cast<size_t>(MaxRowIndex_) + 1; }

    // One frame: every stream in index order writes its next cell, then the registry draws.
    void Frame();

    const SaverSettingsRecord& Settings() const { return settings_; }
    const SceneGeometry& Geometry() const { return geometry_; }
    int32_t MaxRowIndex() const { return MaxRowIndex_; }
    const std::vector<Row>& Rows() const { return RowArray; }
    const LetterCollecter& Collecter() const { return *Collecter_; }
    const SceneSurfaces& Surfaces() const { return surfaces_; }

private:
    const SaverSettingsRecord settings_;
    ModelEnv env_;
    int32_t MaxRowIndex_;
    SceneGeometry geometry_;
    // Declared before the registry and the streams, so they end first and the surfaces last.
    SceneSurfaces surfaces_;
    std::shared_ptr<LetterCollecter> Collecter_;
    std::vector<Row> RowArray;
    // Dealt out to the streams; dropped once they all exist.
    MessageListType messages_;
};

}  // namespace zarnek
