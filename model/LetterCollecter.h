#pragma once
// The registry of live glyph cells: creates them, runs and draws them in creation order once
// per frame, and drops them once they are finished.

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Letter.h"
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

    // The live cells (those not yet removed by a walk) in creation order.
    template <class Cell>
    class Range {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Letter;
            using difference_type = std::ptrdiff_t;
            using pointer = Cell*;
            using reference = Cell&;
            iterator(Cell* at, Cell* end) : at_(at), end_(end) { Skip(); }
            Cell& operator*() const { return *at_; }
            Cell* operator->() const { return at_; }
            iterator& operator++() {
                ++at_;
                Skip();
                return *this;
            }
            iterator operator++(int) {
                iterator was = *this;
                ++*this;
                return was;
            }
            bool operator==(const iterator& o) const { return at_ == o.at_; }

        private:
            void Skip() {
                while (at_ != end_ && at_->Removed) ++at_;
            }
            Cell *at_, *end_;
        };
        Range(Cell* first, Cell* last, size_t live) : first_(first), last_(last), live_(live) {}
        iterator begin() const { return {first_, last_}; }
        iterator end() const { return {last_, last_}; }
        size_t size() const { return live_; }
        bool empty() const { return live_ == 0; }
        Cell& operator[](size_t i) const {
            auto it = begin();
            while (i--) ++it;
            return *it;
        }

    private:
        Cell *first_, *last_;
        size_t live_;
    };
    Range<const Letter> LiveLetters() const {
        return {cells_.data() + head_, cells_.data() + cells_.size(), LiveCount()};
    }
    Range<Letter> LiveLetters() {
        return {cells_.data() + head_, cells_.data() + cells_.size(), LiveCount()};
    }
    size_t LiveCount() const { return cells_.size() - removed_; }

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
    uint32_t Now();
    void CloseGaps();

    const ModelEnv& env_;
    std::string Characters_;
    // In creation order. A cell found finished stays as a gap, marked Removed, until the gaps
    // make up an eighth of the live cells; cells before head_ are all gaps.
    std::vector<Letter> cells_;
    size_t head_ = 0, removed_ = 0;
    int32_t NextKey_ = INT32_MIN;
    uint32_t walks_ = 0;  // walks made; a cell's FrameCount is walks_ less the walks before it
    uint32_t now_ = 0;
    bool haveNow_ = false;
};

}  // namespace zarnek
