#pragma once
// The reference walk's glyph cell: the model's first, straightforward form, kept so that the
// tests can hold the production model against it draw for draw.

#include <cstdint>
#include <memory>
#include <string>

#include "model/ModelEnv.h"
#include "surface/DrawSurface.h"

namespace zarnek::reference {

class Letter {
public:
    explicit Letter(const ModelEnv& env);

    std::shared_ptr<DrawSurface> BackBuffer;
    std::shared_ptr<DrawSurface> NormalLetters;
    std::shared_ptr<DrawSurface> HilightLetters;
    int32_t Left = 0, Top = 0, Wid = 0, Hei = 0;
    bool NoChange = false;
    int32_t LetterToWriteAscii = 0;
    bool SpaceMode = false;
    bool Finished = false;
    std::string UniqueString;
    int32_t Life = 0;
    bool Attention = false;
    // The registry's character set; shared, since the registry replaces rather than edits it.
    std::shared_ptr<const std::string> Characters;
    // Frames past its life after which a cell without a frame free of draws ends anyway;
    // INT32_MAX walks as the model did before it had that bound.
    int32_t LifeGrace = 16;

    // Advances the cell by one frame and draws it when its picture changes.
    void WriteLetter();
    void SetRndLetter();

    // The private state, for tests.
    struct Snapshot {
        int32_t ChangeInterval, FrameCount;
        uint32_t LastChangeTick;
        bool RedrawPending, HilightPhase;
        int32_t FadeStep;
    };
    Snapshot Inspect() const;
    int32_t AtlasX() const;
    int32_t AtlasY() const;

private:
    int32_t PickCharacter();
    void DrawFrom(const std::shared_ptr<DrawSurface>& strip, uint8_t opacity);
    int32_t NewChangeInterval();
    void EndLife();

    const ModelEnv* env_;
    int32_t ChangeInterval;
    int32_t FrameCount = 0;
    uint32_t LastChangeTick;
    bool RedrawPending = true;
    bool HilightPhase = true;
    int32_t FadeStep = 0;
};

}  // namespace zarnek::reference
