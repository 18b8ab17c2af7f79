#include "model/LetterCollecter.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "model/Numeric.h"

namespace zarnek {
namespace {

// Walks from the one in which a cell of life `life` has FrameCount 0 to the first in which
// FrameCount > max(life, 0).
uint32_t LifeSpan(int32_t life) { return static_cast<uint32_t>(std::max(life, 0)) + 1; }

// The flicker test on the wrapping tick counter: a negative interval is always due.
inline bool FlickerDue(const Letter& c, uint32_t now) {
    return static_cast<int64_t>(now - c.LastChangeTick) >= c.ChangeInterval;
}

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

// The walk's draws, handed to the back buffer a few hundred at a time.
class DrawBatch {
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

inline uint8_t Bits(LetterFlags flags) { return std::bit_cast<uint8_t>(flags); }

// Phase bits that the walk tests together, made from the fields (their places in the byte are the
// compiler's). Not constants: not every compiler can take bit-fields apart at compile time.
struct PhaseMasks {
    uint8_t busy;       // the cell acts whatever its clock and life
    uint8_t noFlicker;  // a due flicker is not made
    uint8_t removed;
    PhaseMasks() {
        LetterFlags busyBits{}, noFlickerBits{}, removedBits{};
        busyBits.Finished = busyBits.RedrawPending = busyBits.HilightPhase = true;
        noFlickerBits.NoChange = noFlickerBits.Finished = true;
        removedBits.Removed = true;
        busy = Bits(busyBits);
        noFlicker = Bits(noFlickerBits);
        removed = Bits(removedBits);
    }
};

// What every cell of one walk reads, copied out of the registry and the settings into locals:
// a cell's byte-sized fields may alias anything, so every store to one would otherwise make the
// compiler read all of this again.
struct Walk {
    uint32_t now, number;
    UniformSource& rnd;
    const std::string& characters;
    int32_t changeSpeed, sukaRate, character;
    bool alpha, commitSuicide;
    bool drawing;  // false when there is no back buffer to draw on
    DrawBatch& batch;
    const int64_t* atlasX;
    const int64_t* atlasY;
};

struct Strip {
    bool present;
    DCHandle dc;
};

inline void Draw(const Walk& w, const Letter& c, Strip strip, uint8_t opacity) {
    if (!w.drawing || !strip.present) return;
    const int32_t x = NarrowToInt32(w.atlasX[c.LetterToWriteAscii]);
    const int32_t y = NarrowToInt32(w.atlasY[c.LetterToWriteAscii]);
    w.batch.Add({c.Left, c.Top, c.Wid, c.Hei, x, y, strip.dc, opacity});
}

// Finished, or with CommitSuicide on a glyph cell (or message letter) turns into a fading blank.
inline void EndLife(const Walk& w, Letter& c) {
    if ((!c.SpaceMode || c.Attention) && w.commitSuicide) {
        c.LetterToWriteAscii = 32;
        c.NoChange = true;
        c.SpaceMode = true;
        c.RedrawPending = false;
        c.HilightPhase = true;
        c.LifeEnd = w.number + LifeSpan(c.Life);  // FrameCount 0
        c.FadeStep = 0;
    } else {
        c.Finished = true;
    }
}

// A new glyph for a cell whose flicker is due.
inline void Flicker(const Walk& w, Letter& c) {
    float chance = w.rnd.Next() * 100.0f;
    if (static_cast<double>(chance) > w.sukaRate) [[likely]]
        c.LetterToWriteAscii = RandomCode(w.rnd, w.character, w.characters);
    else
        c.LetterToWriteAscii = 32;
    c.LastChangeTick = w.now;
    c.ChangeInterval = NewChangeInterval(w.rnd, w.changeSpeed);
    c.RedrawPending = true;
}

// What a cell does in its frame after its flicker, if any.
[[gnu::always_inline]] inline void Act(const Walk& w, Letter& c, Strip normal, Strip hilight) {
    // FrameCount - max(Life, 0) - 1: from 0 on, the life has run out.
    const int32_t past = static_cast<int32_t>(w.number - c.LifeEnd);
    // The life is checked only in a frame without a draw, and a cell that flickers at least
    // once per frame never has one: past the grace it ends here instead, drawing nothing.
    if (c.RedrawPending && past >= Letter::LifeGrace) [[unlikely]] {
        EndLife(w, c);
        return;
    }

    if (c.HilightPhase) [[unlikely]] {
        uint8_t opacity = 255;
        if (c.SpaceMode) {
            if (c.FadeStep < 3 && w.alpha) {
                opacity = 64;
                ++c.FadeStep;
            } else {
                c.HilightPhase = false;
                c.FadeStep = 0;
                c.Finished = true;
            }
        } else {
            c.HilightPhase = false;
            if (c.Attention) {
                c.RedrawPending = false;
                if (!w.commitSuicide) c.Finished = true;
            } else {
                c.RedrawPending = true;
            }
        }
        Draw(w, c, hilight, opacity);
        return;
    }

    if (c.RedrawPending && !c.Attention) [[likely]] {
        uint8_t opacity = 255;
        if (!w.alpha) {
            c.RedrawPending = false;
        } else {
            // Three half-strength steps, then the full glyph: chosen without a jump, since the
            // cells of a frame are at every step.
            const unsigned last = c.FadeStep >= 3;
            opacity = static_cast<uint8_t>(128 + 127 * last);
            c.RedrawPending = !last;
            c.FadeStep = static_cast<uint8_t>((c.FadeStep + 1u) & (last - 1u));
        }
        Draw(w, c, normal, opacity);
        return;
    }

    if (past >= 0 && !c.Finished) EndLife(w, c);
}

}  // namespace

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

void LetterCollecter::SetRndLetter(Letter& cell) {
    cell.LetterToWriteAscii = RandomCode(env_.Rnd, env_.Settings.Character, Characters_);
}

int32_t LetterCollecter::FrameCount(const Letter& cell) const {
    return static_cast<int32_t>(walks_ - (cell.LifeEnd - LifeSpan(cell.Life)));
}

int32_t LetterCollecter::AtlasX(const Letter& cell) const {
    return CheckedMul((cell.LetterToWriteAscii + 1) % 50, env_.Settings.LetterWidth);
}

int32_t LetterCollecter::AtlasY(const Letter& cell) const {
    return CheckedMul((cell.LetterToWriteAscii + 1) / 50, env_.Settings.LetterHeight);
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
    cell.LifeEnd = walks_ + LifeSpan(Life);
    cell.Attention = Attention;
    if (SpaceMode)
        cell.LetterToWriteAscii = 32;
    else if (AnyLetter.empty() || RandomLetter)
        SetRndLetter(cell);
    else
        cell.LetterToWriteAscii = static_cast<unsigned char>(AnyLetter.front());
    cell.Left = Left;
    cell.Top = Top;
    cell.Wid = Wid;
    cell.Hei = Hei;
    cell.Key = NextKey_;
    NextKey_ = NextKey_ == INT32_MAX - 1 ? INT32_MIN : NextKey_ + 1;
    // Grown by an eighth at a time: at the densest settings the cells take most of the heap.
    if (cells_.size() == cells_.capacity()) cells_.reserve(cells_.size() + cells_.size() / 8 + 64);
    cells_.push_back(cell);
}

void LetterCollecter::DrawAllLetters() {
    struct ForgetInstant {
        bool& have;
        ~ForgetInstant() { have = false; }
    } forget{haveNow_};
    const SaverSettingsRecord& s = env_.Settings;
    // The strip positions of every code at this frame's glyph size, checked when drawn.
    int64_t atlasX[256], atlasY[256];
    bool atlasFits = true;
    for (int32_t code = 0; code < 256; ++code) {
        atlasX[code] = int64_t{(code + 1) % 50} * s.LetterWidth;
        atlasY[code] = int64_t{(code + 1) / 50} * s.LetterHeight;
        atlasFits &= atlasX[code] == static_cast<int32_t>(atlasX[code]) &&
                     atlasY[code] == static_cast<int32_t>(atlasY[code]);
    }
    DrawBatch batch(BackBuffer.get(), s.LetterWidth, s.LetterHeight);
    const Walk w{Now(), ++walks_, env_.Rnd, Characters_, s.ChangeSpeed, s.SukaRate, s.Character,
                 s.Alpha, s.CommitSuicide, BackBuffer != nullptr, batch, atlasX, atlasY};
    const Strip normal{NormalLetter != nullptr, NormalLetter ? NormalLetter->DC() : nullptr};
    const Strip hilight{HilightLetter != nullptr, HilightLetter ? HilightLetter->DC() : nullptr};
    // A cell's FrameCount is at most the walks made, so it can pass 32 bits only after 2^31 walks.
    const bool checkAge = w.number > static_cast<uint32_t>(INT32_MAX);
    // Flickers draw only random values and draws only take strip positions; when no draw can
    // fail, a group's flickers may come before its draws without changing either sequence.
    const bool flickersFirst = atlasFits && !checkAge;
    const PhaseMasks masks;

    Letter* const cells = cells_.data();
    const size_t count = cells_.size();
    // The frame of a cell that does more than wait; `due` makes its flicker first.
    auto step = [&](Letter& c, bool due) {
        if (c.Finished) {
            c.Removed = true;
            ++removed_;
            return;
        }
        // FrameCount + 1 of the walk before; it counts every call, waiting ones too.
        if (checkAge && w.number - (c.LifeEnd - LifeSpan(c.Life)) > static_cast<uint32_t>(INT32_MAX))
            RaiseOverflow();
        if (due) Flicker(w, c);
        Act(w, c, normal, hilight);
    };
    try {
        // In groups of 64: first which cells act and whose flicker is due, decided without a
        // jump, then only those cells. Which cells wait follows no pattern that a branch
        // predictor could learn.
        for (size_t first = head_; first < count; first += 64) {
            Letter* const group = cells + first;
            const unsigned n = static_cast<unsigned>(std::min<size_t>(64, count - first));
            uint64_t acts = 0, due = 0;
            for (unsigned k = 0; k < n; ++k) {
                const Letter& c = group[k];
                const uint8_t phase = Bits(c);
                const bool flicker = ((phase & masks.noFlicker) == 0) & FlickerDue(c, w.now);
                const bool over = static_cast<int32_t>(w.number - c.LifeEnd) >= 0;
                const bool act = (((phase & masks.busy) != 0) | flicker | over) & ((phase & masks.removed) == 0);
                acts |= uint64_t{act} << k;
                due |= uint64_t{flicker} << k;
            }
            if (!flickersFirst) {
                for (uint64_t a = acts; a; a &= a - 1) {
                    const unsigned k = static_cast<unsigned>(std::countr_zero(a));
                    step(group[k], (due >> k) & 1);
                }
                continue;
            }
            for (uint64_t d = due; d; d &= d - 1) {
                const unsigned k = static_cast<unsigned>(std::countr_zero(d));
                try {
                    Flicker(w, group[k]);
                } catch (...) {
                    // The cells before this one end their frame as they would have before it.
                    for (uint64_t a = acts & ((uint64_t{1} << k) - 1); a; a &= a - 1)
                        step(group[std::countr_zero(a)], false);
                    throw;
                }
            }
            for (uint64_t a = acts; a; a &= a - 1) step(group[std::countr_zero(a)], false);
        }
    } catch (...) {
        batch.Flush();  // what was drawn before the error shows
        throw;
    }
    batch.Flush();
    while (head_ < count && cells[head_].Removed) ++head_;
    if (removed_ > 64 && removed_ > LiveCount() / 8) CloseGaps();
}

void LetterCollecter::CloseGaps() {
    cells_.erase(std::remove_if(cells_.begin(), cells_.end(), [](const Letter& c) { return c.Removed; }),
                 cells_.end());
    head_ = removed_ = 0;
}

}  // namespace zarnek
