#pragma once
// One glyph cell of the back buffer and the rules of its frames: its highlight and fades, its
// flicker, its glyph's place in a strip, and its lifetime. The registry (LetterCollecter) keeps
// its cells' parts in a store of arrays (LetterStore) and applies these rules to them; a cell is
// handed out as the Letter record. The surfaces, the character set and the settings are the
// registry's, not every cell's.

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/Numeric.h"
#include "model/Random.h"

namespace zarnek {

// A cell's phase bits, in one byte that the walk reads and tests at once.
struct LetterFlags {
    bool NoChange : 1;
    bool SpaceMode : 1;
    bool Finished : 1;
    bool Attention : 1;
    bool RedrawPending : 1;
    bool HilightPhase : 1;
    bool Removed : 1;  // finished and found so by a walk: a gap that a later walk closes
    bool Unused : 1;   // fills the byte, so that every bit of it has a value
};

struct Letter : LetterFlags {
    // Frames past its life after which a cell that has had no frame without a draw ends anyway.
    static constexpr int32_t LifeGrace = 16;
    // Partial-opacity draws of a fade, before its last, opaque one.
    static constexpr uint8_t FadeSteps = 3;
    static constexpr uint8_t Opaque = 255;
    static constexpr uint8_t FadeInOpacity = 128;   // a glyph fading to the normal colour
    static constexpr uint8_t FadeOutOpacity = 64;   // a blank darkening what lies beneath
    static constexpr uint8_t BlankCode = 32;        // its atlas cell is empty
    static constexpr int32_t AtlasColumns = 50;

    // Walks from the one in which a cell of life `life` has FrameCount 0 to the first in which
    // FrameCount > max(life, 0): the life has run out.
    static constexpr uint32_t LifeSpan(int32_t life) { return static_cast<uint32_t>(std::max(life, 0)) + 1; }

    uint8_t LetterToWriteAscii;
    uint8_t FadeStep;
    uint32_t LastChangeTick;  // the frame's tick at construction or at the last flicker
    int32_t ChangeInterval;   // milliseconds from LastChangeTick to the next flicker
    // The registry's walk from which FrameCount > max(Life, 0); FrameCount itself follows
    // from it and the registry's count of walks, so a waiting cell is never written.
    uint32_t LifeEnd;
    int32_t Left, Top, Wid, Hei;
    int32_t Life;
    int32_t Key;  // the number behind UniqueString

    // The cell's key in the registry: its number in upper-case hex, right-aligned in 8 places.
    std::string UniqueString() const;
};

// Where a code's glyph lies in a strip of `width` x `height` cells: atlas cell code + 1. In 64
// bits, since a stored glyph size can push it past 32.
struct AtlasPosition {
    int64_t x, y;
};
constexpr AtlasPosition AtlasOf(int32_t code, int32_t width, int32_t height) {
    return {int64_t{(code + 1) % Letter::AtlasColumns} * width, int64_t{(code + 1) / Letter::AtlasColumns} * height};
}

// Milliseconds from a flicker (or the cell's construction) to the next one.
inline int32_t NewChangeInterval(UniformSource& rnd, int32_t changeSpeed) {
    double u = rnd.Next();
    return CheckedAdd(changeSpeed, FloorToInt32(u * 500));
}

// A random code: from `characters` when the Character mask is set, else the built-in mix.
inline uint8_t RandomCode(UniformSource& rnd, int32_t character, const std::string& characters) {
    if (character != 0) {
        const size_t n = characters.size();
        if (n == 0) throw InvalidArgumentError();
        double u = rnd.Next();
        int32_t p = RoundToInt32(u * static_cast<double>(n - 1) + 1);
        return static_cast<uint8_t>(characters[static_cast<size_t>(p) - 1]);
    }
    // All three values are drawn whichever half is taken. The half is picked before the floor,
    // so that the choice needs no jump and only the value of the chosen half is converted.
    double u1 = rnd.Next(), u2 = rnd.Next(), u3 = rnd.Next();
    const int latin = FloorToInt32(u1 * 2) == 0;
    const double scaled[2] = {u3 * 57, u2 * 90};
    return static_cast<uint8_t>(166 - 134 * latin + FloorToInt32(scaled[latin]));
}

// The code a due flicker shows: blank when the chance drawn (in single precision) is not above
// SukaRate, else a random one.
inline uint8_t FlickerCode(UniformSource& rnd, int32_t sukaRate, int32_t character, const std::string& characters) {
    float chance = rnd.Next() * 100.0f;
    if (static_cast<double>(chance) > sukaRate) [[likely]]
        return RandomCode(rnd, character, characters);
    return Letter::BlankCode;
}

// One step of a glyph's fade to the normal colour with alpha blending: FadeSteps draws at half
// strength, then the full glyph. Chosen without a jump, since the cells of a frame are at every
// step.
struct FadeInStep {
    uint8_t opacity, next;
    bool goesOn;
};
constexpr FadeInStep FadeIn(uint8_t step) {
    const unsigned last = step >= Letter::FadeSteps;
    return {static_cast<uint8_t>(Letter::FadeInOpacity + (Letter::Opaque - Letter::FadeInOpacity) * last),
            static_cast<uint8_t>((step + 1u) & (last - 1u)), !last};
}

// The frame of a cell with phase bits `f` and fade step `fadeStep`, both brought up to date.
// `past` is FrameCount - max(Life, 0) - 1: from 0 on, the life has run out. A frame with a draw
// calls `draw(hilight, opacity)`, hilight naming the highlight strip, else the normal one, after
// the cell's own changes. True when the life ends in this frame: EndLife.
template <typename DrawGlyph>
[[gnu::always_inline]] inline bool RunFrame(LetterFlags& f, uint8_t& fadeStep, int32_t past, bool alpha,
                                            bool commitSuicide, DrawGlyph&& draw) {
    // The life is checked only in a frame without a draw, and a cell that flickers at least once
    // per frame never has one: past the grace it ends here instead, drawing nothing.
    if (f.RedrawPending && past >= Letter::LifeGrace) [[unlikely]]
        return true;

    if (f.HilightPhase) [[unlikely]] {
        uint8_t opacity = Letter::Opaque;
        if (f.SpaceMode) {
            // A blank's fade-out.
            if (fadeStep < Letter::FadeSteps && alpha) {
                opacity = Letter::FadeOutOpacity;
                ++fadeStep;
            } else {
                f.HilightPhase = false;
                fadeStep = 0;
                f.Finished = true;
            }
        } else {
            f.HilightPhase = false;
            if (f.Attention) {
                f.RedrawPending = false;
                if (!commitSuicide) f.Finished = true;
            } else {
                f.RedrawPending = true;
            }
        }
        draw(true, opacity);
        return false;
    }

    if (f.RedrawPending && !f.Attention) [[likely]] {
        uint8_t opacity = Letter::Opaque;
        if (!alpha) {
            f.RedrawPending = false;
        } else {
            const FadeInStep step = FadeIn(fadeStep);
            f.RedrawPending = step.goesOn;
            fadeStep = step.next;
            opacity = step.opacity;
        }
        draw(false, opacity);
        return false;
    }

    return past >= 0 && !f.Finished;
}

// The end of a cell's life: it finishes, or with CommitSuicide a glyph cell (or message letter)
// turns into a fading blank, whose FrameCount starts again at 0. True when it turns.
inline bool EndLife(LetterFlags& f, uint8_t& code, uint8_t& fadeStep, bool commitSuicide) {
    if ((!f.SpaceMode || f.Attention) && commitSuicide) {
        code = Letter::BlankCode;
        f.NoChange = true;
        f.SpaceMode = true;
        f.RedrawPending = false;
        f.HilightPhase = true;
        fadeStep = 0;
        return true;
    }
    f.Finished = true;
    return false;
}

}  // namespace zarnek
