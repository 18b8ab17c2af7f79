#include "model/LetterCollecter.h"

#include <bit>
#include <cassert>
#include <cstdio>

#include "common/Numeric.h"
#include "model/CellScan.h"

namespace zarnek {
namespace {

constexpr size_t kPlaceAhead = 2 * kGroup;

using Place = LetterStore::Place;
using Size = LetterStore::Size;
using Rare = LetterStore::Rare;

struct Strip {
    bool present;
    DCHandle dc;
};

Strip StripOf(const std::shared_ptr<DrawSurface>& surface) { return {surface != nullptr, surface ? surface->DC() : nullptr}; }

}  // namespace

// The walk's draws, handed to the back buffer a few hundred at a time.
class LetterCollecter::DrawBatch {
public:
    DrawBatch(DrawSurface* back, int32_t glyphWidth, int32_t glyphHeight)
        : back_(back), glyphWidth_(glyphWidth), glyphHeight_(glyphHeight) {}
    void Add(const GlyphDraw& draw) {
        draws_[count_++] = draw;
        if (count_ == kSize) Flush();
    }
    void Flush() {
        if (count_) back_->DrawGlyphs(draws_, count_, glyphWidth_, glyphHeight_);
        count_ = 0;
    }

private:
    static constexpr size_t kSize = 256;
    DrawSurface* back_;
    int32_t glyphWidth_, glyphHeight_;
    size_t count_ = 0;
    GlyphDraw draws_[kSize];
};

// The strip positions of every code at one frame's glyph size.
struct LetterCollecter::Atlas {
    struct Spot {
        int32_t x, y;
    };
    Spot spots[256];
    bool fits = true;  // false when some code's position passes 32 bits: each draw checks its own
    Atlas(int32_t width, int32_t height) {
        for (int32_t code = 0; code < 256; ++code) {
            const AtlasPosition at = AtlasOf(code, width, height);
            spots[code] = {static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
            fits &= at.x == spots[code].x && at.y == spots[code].y;
        }
    }
};

// What every acting cell of one walk reads, copied out of the registry and the settings into
// locals: a cell's byte-sized parts may alias anything, so every store to one would otherwise
// make the compiler read all of this again.
struct LetterCollecter::Walk {
    uint32_t now, number;
    UniformSource& rnd;
    const std::string& characters;
    int32_t changeSpeed, sukaRate, character;
    bool alpha, commitSuicide;
    bool drawing;  // false when there is no back buffer to draw on
    DrawBatch& batch;
    const Atlas& atlas;
    int32_t glyphWidth, glyphHeight;
    Strip normal, hilight;
    // A cell's FrameCount is at most the walks made, so it can pass 32 bits only after 2^31 walks.
    bool checkAge;
    const PhaseMasks masks;
    bool plainFades;  // PlainFade may hold for a cell
    size_t& removed;  // gaps made by this walk
    LetterFlags* phase;
    uint32_t* lastChange;
    int32_t* interval;
    uint32_t* lifeEnd;
    Place* place;
    const Rare* rare;
    const Size* sizes;  // null when every cell has `size`
    Size size;

    void Draw(size_t i, const Place& p, Strip strip, uint8_t opacity) const {
        if (!drawing || !strip.present) return;
        if (!atlas.fits) [[unlikely]] {
            const AtlasPosition at = AtlasOf(p.Code, glyphWidth, glyphHeight);
            NarrowToInt32(at.x);
            NarrowToInt32(at.y);
        }
        const auto [x, y] = atlas.spots[p.Code];
        const Size s = sizes ? sizes[i] : size;
        batch.Add({p.Left, p.Top, s.Wid, s.Hei, x, y, strip.dc, opacity});
    }

    void EndLife(size_t i) const {
        if (zarnek::EndLife(phase[i], place[i].Code, place[i].FadeStep, commitSuicide))
            lifeEnd[i] = number + Letter::LifeSpan(rare[i].Life);  // FrameCount 0
    }

    // A new glyph for a cell whose flicker is due.
    void Flicker(size_t i) const {
        place[i].Code = FlickerCode(rnd, sukaRate, character, characters);
        lastChange[i] = now;
        interval[i] = NewChangeInterval(rnd, changeSpeed);
        phase[i].RedrawPending = true;
    }

    // What a cell does in its frame after its flicker, if any.
    [[gnu::always_inline]] void Act(size_t i) const {
        Place& p = place[i];
        // Drawn where the rule draws: a frame handed back as a value and tested again here made
        // the walk some 6 % longer in instructions.
        const auto draw = [&](bool hilit, uint8_t opacity) { Draw(i, p, hilit ? hilight : normal, opacity); };
        if (RunFrame(phase[i], p.FadeStep, static_cast<int32_t>(number - lifeEnd[i]), alpha, commitSuicide, draw))
            EndLife(i);
    }

    // Whether the cell's frame is the commonest one at dense settings, the next step of a glyph's
    // fade with alpha blending, drawn on the back buffer at the registry's one glyph size.
    [[gnu::always_inline]] bool PlainFade(size_t i) const {
        return plainFades && (Bits(phase[i]) & masks.fadeTest) == masks.fading &&
               static_cast<int32_t>(number - lifeEnd[i]) < Letter::LifeGrace;
    }
    // That frame as Act makes it, with what the walk has settled once left out.
    [[gnu::always_inline]] void Fade(size_t i) const {
        Place& p = place[i];
        const FadeInStep step = FadeIn(p.FadeStep);
        phase[i].RedrawPending = step.goesOn;
        p.FadeStep = step.next;
        const Atlas::Spot spot = atlas.spots[p.Code];
        batch.Add({p.Left, p.Top, size.Wid, size.Hei, spot.x, spot.y, normal.dc, step.opacity});
    }

    // The frame of a cell that does more than wait; `due` makes its flicker first.
    [[gnu::always_inline]] void Step(size_t i, bool due) const {
        if (phase[i].Finished) {
            phase[i].Removed = true;
            ++removed;
            return;
        }
        // FrameCount + 1 of the walk before; it counts every call, waiting ones too.
        if (checkAge && number - (lifeEnd[i] - Letter::LifeSpan(rare[i].Life)) > static_cast<uint32_t>(INT32_MAX))
            RaiseOverflow();
        if (due) Flicker(i);
        Act(i);
    }
};

std::string LetterCollecter::MakeKey(int32_t key) {
    char text[9];
    std::snprintf(text, sizeof text, "%8X", static_cast<unsigned>(static_cast<uint32_t>(key)));
    return text;
}

uint32_t LetterCollecter::Now() {
    if (!haveNow_) {
        now_ = env_.Clock.Now();
        haveNow_ = true;
    }
    return now_;
}

std::vector<Letter> LetterCollecter::LiveLetters() const {
    std::vector<Letter> cells;
    cells.reserve(store_.LiveCount());
    for (size_t i = store_.Head(); i < store_.Count(); ++i)
        if (!store_.IsGap(i)) cells.push_back(store_.At(i));
    return cells;
}

void LetterCollecter::SetRndLetter(Letter& cell) {
    cell.LetterToWriteAscii = RandomCode(env_.Rnd, env_.Settings.Character, Characters_);
}

int32_t LetterCollecter::FrameCount(const Letter& cell) const {
    return static_cast<int32_t>(walks_ - (cell.LifeEnd - Letter::LifeSpan(cell.Life)));
}

int32_t LetterCollecter::AtlasX(const Letter& cell) const {
    return NarrowToInt32(AtlasOf(cell.LetterToWriteAscii, env_.Settings.LetterWidth, env_.Settings.LetterHeight).x);
}

int32_t LetterCollecter::AtlasY(const Letter& cell) const {
    return NarrowToInt32(AtlasOf(cell.LetterToWriteAscii, env_.Settings.LetterWidth, env_.Settings.LetterHeight).y);
}

void LetterCollecter::CreateNewLetter(int32_t Left, int32_t Top, int32_t Wid, int32_t Hei,
                                      bool RandomLetter, std::string_view AnyLetter, int32_t Life,
                                      bool SpaceMode, bool Attention) {
    if (Top < 0) return;
    // Built aside and then added, so a cell whose set-up fails is never added.
    Letter cell{};
    cell.LastChangeTick = Now();
    cell.ChangeInterval = NewChangeInterval(env_.Rnd, env_.Settings.ChangeSpeed);
    cell.RedrawPending = true;
    cell.HilightPhase = true;
    cell.SpaceMode = SpaceMode;
    cell.NoChange = !RandomLetter;
    cell.Life = Life;
    cell.LifeEnd = walks_ + Letter::LifeSpan(Life);
    cell.Attention = Attention;
    if (SpaceMode)
        cell.LetterToWriteAscii = Letter::BlankCode;
    else if (AnyLetter.empty() || RandomLetter)
        SetRndLetter(cell);
    else
        cell.LetterToWriteAscii = static_cast<unsigned char>(AnyLetter.front());
    cell.Left = Left;
    cell.Top = Top;
    cell.Wid = Wid;
    cell.Hei = Hei;
    cell.Key = NextKey_;
    store_.Append(cell);
    NextKey_ = NextKey_ == INT32_MAX - 1 ? INT32_MIN : NextKey_ + 1;
}

// MakeWalk and WalkGroup are inlined into DrawAllLetters, so that the walk stays a local whose
// address never leaves it: a walk reached through a pointer may be aliased by every byte stored to
// a cell, and the compiler would read its fields again after each one.
[[gnu::always_inline]] inline LetterCollecter::Walk LetterCollecter::MakeWalk(uint32_t number, const Atlas& atlas,
                                                                              DrawBatch& batch, size_t& removed) {
    const SaverSettingsRecord& s = env_.Settings;
    return {
        .now = Now(),
        .number = number,
        .rnd = env_.Rnd,
        .characters = Characters_,
        .changeSpeed = s.ChangeSpeed,
        .sukaRate = s.SukaRate,
        .character = s.Character,
        .alpha = s.Alpha,
        .commitSuicide = s.CommitSuicide,
        .drawing = BackBuffer != nullptr,
        .batch = batch,
        .atlas = atlas,
        .glyphWidth = s.LetterWidth,
        .glyphHeight = s.LetterHeight,
        .normal = StripOf(NormalLetter),
        .hilight = StripOf(HilightLetter),
        .checkAge = number > static_cast<uint32_t>(INT32_MAX),
        .masks = PhaseMasks(),
        .plainFades = s.Alpha && BackBuffer && NormalLetter && atlas.fits && !store_.Sizes(),
        .removed = removed,
        .phase = store_.Phase(),
        .lastChange = store_.LastChange(),
        .interval = store_.Interval(),
        .lifeEnd = store_.LifeEnd(),
        .place = store_.Places(),
        .rare = store_.Rares(),
        .sizes = store_.Sizes(),
        .size = store_.CommonSize(),
    };
}

// The group of kGroup cells from `first`, of which those before `count` are cells.
[[gnu::always_inline]] inline void LetterCollecter::WalkGroup(const Walk& w, size_t first, size_t count,
                                                              bool flickersFirst) {
    GroupMasks m = ScanGroup({w.phase + first, w.lastChange + first, w.interval + first, w.lifeEnd + first}, w.now,
                             w.number, w.masks);
    // Most cells act in a frame at dense settings: the places of a group further on are fetched
    // while this one acts.
    const char* ahead = reinterpret_cast<const char*>(w.place + first + kPlaceAhead);
    for (size_t line = 0; line < sizeof(Place) * kGroup; line += 64) __builtin_prefetch(ahead + line);
    if (count - first < kGroup) {
        const uint64_t cells = (uint64_t{1} << (count - first)) - 1;
        m.acts &= cells;
        m.due &= cells;
    }
    if (!flickersFirst) {
        for (uint64_t a = m.acts; a; a &= a - 1) {
            const unsigned k = static_cast<unsigned>(std::countr_zero(a));
            w.Step(first + k, (m.due >> k) & 1);
        }
        return;
    }
    for (uint64_t d = m.due; d; d &= d - 1) {
        const unsigned k = static_cast<unsigned>(std::countr_zero(d));
        try {
            w.Flicker(first + k);
        } catch (...) {
            // The cells before this one end their frame as they would have before it.
            for (uint64_t a = m.acts & ((uint64_t{1} << k) - 1); a; a &= a - 1)
                w.Step(first + std::countr_zero(a), false);
            throw;
        }
    }
    for (uint64_t a = m.acts; a; a &= a - 1) {
        const size_t i = first + std::countr_zero(a);
        if (w.PlainFade(i))
            w.Fade(i);
        else
            w.Step(i, false);
    }
}

void LetterCollecter::DrawAllLetters() {
    struct ForgetInstant {
        bool& have;
        ~ForgetInstant() { have = false; }
    } forget{haveNow_};
    const Atlas atlas(env_.Settings.LetterWidth, env_.Settings.LetterHeight);
    DrawBatch batch(BackBuffer.get(), env_.Settings.LetterWidth, env_.Settings.LetterHeight);
    size_t removed = 0;
    const Walk w = MakeWalk(++walks_, atlas, batch, removed);
    // Flickers draw only random values and draws only take strip positions; when no draw can
    // fail, a group's flickers may come before its draws without changing either sequence.
    const bool flickersFirst = atlas.fits && !w.checkAge;
    const size_t count = store_.Count();
    // The scan reads whole groups: past the last cell up to the end of its group.
    assert(store_.InStep());
    try {
        // Groups start at multiples of kGroup; the cells before the store's head are gaps, which
        // never act.
        for (size_t first = store_.Head() & ~(kGroup - 1); first < count; first += kGroup)
            WalkGroup(w, first, count, flickersFirst);
    } catch (...) {
        batch.Flush();  // what was drawn before the error shows
        store_.CountGaps(removed);
        throw;
    }
    batch.Flush();
    store_.Settle(removed);
}

}  // namespace zarnek
