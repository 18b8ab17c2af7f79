#pragma once
// The registry of live glyph cells: creates them, runs and draws them in creation order once
// per frame, and drops them once they are finished.

#include <cstddef>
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

    // The live cells (those not yet removed by a walk) in creation order, each as a record of
    // its whole state at the time it is read.
    class Range {
    public:
        class iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = Letter;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = Letter;
            iterator(const LetterCollecter* registry, size_t at) : registry_(registry), at_(at) { Skip(); }
            Letter operator*() const { return registry_->At(at_); }
            struct Arrow {
                Letter cell;
                const Letter* operator->() const { return &cell; }
            };
            Arrow operator->() const { return {**this}; }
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
                while (at_ != registry_->count_ && registry_->IsGap(at_)) ++at_;
            }
            const LetterCollecter* registry_;
            size_t at_;
        };
        explicit Range(const LetterCollecter* registry) : registry_(registry) {}
        iterator begin() const { return {registry_, registry_->head_}; }
        iterator end() const { return {registry_, registry_->count_}; }
        size_t size() const { return registry_->LiveCount(); }
        bool empty() const { return size() == 0; }
        Letter operator[](size_t i) const {
            auto it = begin();
            while (i--) ++it;
            return *it;
        }

    private:
        const LetterCollecter* registry_;
    };
    Range LiveLetters() const { return Range(this); }
    size_t LiveCount() const { return count_ - removed_; }
    // Cells kept in the arrays: the live ones and the gaps that finished cells left.
    size_t StoredCount() const { return count_; }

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

    uint32_t Now();
    bool IsGap(size_t i) const;
    Letter At(size_t i) const;
    void Append(const Letter& cell);
    void Grow();
    void CloseGaps();
    // Every array holds room_ entries, a whole number of groups.
    bool InStep() const;

    const ModelEnv& env_;
    std::string Characters_;
    // Every cell's parts at one index of these arrays, in creation order. The phase bits, the
    // flicker clock and the end of life decide whether a cell acts and are read for every cell
    // in every frame; the rest only when it acts. Every array holds room_ entries, a whole
    // number of the walk's groups of 64, of which the first count_ are cells. A cell found
    // finished stays as a gap, marked Removed, until the gaps make up a quarter of the live
    // cells; cells before head_ are all gaps.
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
    int32_t NextKey_ = INT32_MIN;
    uint32_t walks_ = 0;  // walks made; a cell's FrameCount is walks_ less the walks before it
    uint32_t now_ = 0;
    bool haveNow_ = false;
};

}  // namespace zarnek
