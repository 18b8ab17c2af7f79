#pragma once
// The registry of live glyph cells: creates them, runs and draws them in creation order once
// per frame, and drops them once they are finished.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Letter.h"
#include "model/LetterStore.h"
#include "model/ModelEnv.h"
#include "surface/DrawSurface.h"

namespace zarnek {

class LetterCollecter {
public:
    explicit LetterCollecter(const ModelEnv& env) : env_(env) {}

    std::shared_ptr<DrawSurface> BackBuffer;
    std::shared_ptr<DrawSurface> NormalLetter;
    std::shared_ptr<DrawSurface> HilightLetter;

    const std::string& Characters() const { return Characters_; }
    void Characters(std::string chars) { Characters_ = std::move(chars); }

    // Makes nothing, and uses no key, when Top < 0 (above the back buffer).
    void CreateNewLetter(int32_t Left, int32_t Top, int32_t Wid, int32_t Hei, bool RandomLetter,
                         std::string_view AnyLetter, int32_t Life, bool SpaceMode, bool Attention);
    // Advances every live cell by one frame and draws those whose picture changes. The tick
    // clock is read once per frame: creations and the walk of one frame share its instant.
    void DrawAllLetters();

    // The key text of a key number: upper-case hex of its 32 bits, right-aligned in 8 places.
    static std::string MakeKey(int32_t key);

    // The live cells (those not yet removed by a walk) in creation order, each as a record of
    // its whole state at the time it is read.
    std::vector<Letter> LiveLetters() const;
    size_t LiveCount() const { return store_.LiveCount(); }
    // Cells kept in the store: the live ones and the gaps that finished cells left.
    size_t StoredCount() const { return store_.Count(); }

    int32_t NextKey() const { return NextKey_; }
    void NextKey(int32_t key) { NextKey_ = key; }

    // A cell's calls of its frame step since construction, or since it turned into a blank.
    int32_t FrameCount(const Letter& cell) const;
    // Where the cell's glyph lies in a glyph strip; OverflowError past 32 bits.
    int32_t AtlasX(const Letter& cell) const;
    int32_t AtlasY(const Letter& cell) const;
    // A random code for a cell: from Characters when the Character mask is set.
    void SetRndLetter(Letter& cell);

private:
    struct Walk;
    struct Atlas;
    class DrawBatch;

    uint32_t Now();
    Walk MakeWalk(uint32_t number, const Atlas& atlas, DrawBatch& batch, size_t& removed);
    static void WalkGroup(const Walk& w, size_t first, size_t count, bool flickersFirst);

    const ModelEnv& env_;
    std::string Characters_;
    LetterStore store_;
    int32_t NextKey_ = INT32_MIN;
    uint32_t walks_ = 0;  // walks made; a cell's FrameCount is walks_ less the walks before it
    uint32_t now_ = 0;
    bool haveNow_ = false;
};

}  // namespace zarnek
