#pragma once
// One glyph cell of the back buffer as one record: its glyph, its highlight and fades, flicker
// and lifetime. The registry (LetterCollecter) keeps its cells' parts in arrays of their own and
// hands a cell out as this record; the surfaces, the character set and the settings are the
// registry's, not every cell's.

#include <cstdint>
#include <string>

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

}  // namespace zarnek
