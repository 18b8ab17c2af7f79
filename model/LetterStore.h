#pragma once
// The registry's cells, kept part by part in arrays of their own: the parts that decide whether
// a cell acts are read for every cell in every frame, the rest only when it acts. The store
// grows, hands cells out as Letter records and closes the gaps that finished cells leave; the
// walk (LetterCollecter) reads and writes the arrays directly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/CellScan.h"
#include "model/Letter.h"

namespace zarnek {

class LetterStore {
public:
    // What a cell shows and where: read when it acts.
    struct Place {
        int32_t Left, Top;
        uint8_t Code, FadeStep;
    };
    struct Size {
        int32_t Wid, Hei;
    };
    // Read only when a cell's life ends and for its record.
    struct Rare {
        int32_t Life, Key;
    };

    // Adds a cell after the last; a failure to grow leaves the store as it was.
    void Append(const Letter& cell);
    Letter At(size_t i) const;
    bool IsGap(size_t i) const { return phase_[i].Removed; }

    // Cells from Head() to Count(), gaps among them; those before Head() are all gaps.
    size_t Head() const { return head_; }
    size_t Count() const { return count_; }
    size_t LiveCount() const { return count_ - removed_; }

    // After a walk that made `removed` more gaps: skips the gaps in front, and closes them all
    // once they make up a quarter of the live cells.
    void Settle(size_t removed);
    // Counts gaps made by a walk that ended in an error.
    void CountGaps(size_t removed) { removed_ += removed; }

    // The arrays, every one holding whole groups of kGroup entries.
    LetterFlags* Phase() { return phase_.data(); }
    uint32_t* LastChange() { return lastChange_.data(); }
    int32_t* Interval() { return interval_.data(); }
    uint32_t* LifeEnd() { return lifeEnd_.data(); }
    Place* Places() { return place_.data(); }
    const Rare* Rares() const { return rare_.data(); }
    // Null while every cell has CommonSize().
    const Size* Sizes() const { return sizes_.empty() ? nullptr : sizes_.data(); }
    Size CommonSize() const { return size_; }

    // Every array holds room_ entries, a whole number of groups.
    bool InStep() const;

private:
    void Grow();
    void CloseGaps();

    std::vector<LetterFlags> phase_;
    std::vector<uint32_t> lastChange_;
    std::vector<int32_t> interval_;
    std::vector<uint32_t> lifeEnd_;
    std::vector<Place> place_;
    std::vector<Rare> rare_;
    // The streams of a scene make all their cells at one glyph size: sizes_ stays empty while
    // every cell has size_, and holds every cell's size from the first cell of another size on.
    Size size_{};
    std::vector<Size> sizes_;
    size_t room_ = 0, count_ = 0, head_ = 0, removed_ = 0;
};

}  // namespace zarnek
