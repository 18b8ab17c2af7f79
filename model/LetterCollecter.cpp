#include "model/LetterCollecter.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdio>

#include "model/CellScan.h"
#include "model/Numeric.h"

namespace zarnek {
namespace {

constexpr size_t kPlaceAhead = 2 * kGroup;

// Walks from the one in which a cell of life `life` has FrameCount 0 to the first in which
// FrameCount > max(life, 0).
uint32_t LifeSpan(int32_t life) { return static_cast<uint32_t>(std::max(life, 0)) + 1; }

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

// Where a code's glyph lies in a glyph strip.
struct AtlasSpot {
    int32_t x, y;
};

struct Strip {
    bool present;
    DCHandle dc;
};

}  // namespace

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
    const AtlasSpot* atlas;
    bool atlasFits;  // false when some code's strip position passes 32 bits
    int32_t glyphWidth, glyphHeight;
    Strip normal, hilight;
    // A cell's FrameCount is at most the walks made, so it can pass 32 bits only after 2^31 walks.
    bool checkAge;
    const PhaseMasks& masks;
    bool plainFades;  // PlainFade may hold for a cell
    size_t& removed;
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
        if (!atlasFits) [[unlikely]] {
            CheckedMul((p.Code + 1) % 50, glyphWidth);
            CheckedMul((p.Code + 1) / 50, glyphHeight);
        }
        const auto [x, y] = atlas[p.Code];
        const Size s = sizes ? sizes[i] : size;
        batch.Add({p.Left, p.Top, s.Wid, s.Hei, x, y, strip.dc, opacity});
    }

    // Finished, or with CommitSuicide on a glyph cell (or message letter) turns into a fading blank.
    void EndLife(size_t i) const {
        LetterFlags& f = phase[i];
        if ((!f.SpaceMode || f.Attention) && commitSuicide) {
            place[i].Code = 32;
            f.NoChange = true;
            f.SpaceMode = true;
            f.RedrawPending = false;
            f.HilightPhase = true;
            lifeEnd[i] = number + LifeSpan(rare[i].Life);  // FrameCount 0
            place[i].FadeStep = 0;
        } else {
            f.Finished = true;
        }
    }

    // A new glyph for a cell whose flicker is due.
    void Flicker(size_t i) const {
        float chance = rnd.Next() * 100.0f;
        if (static_cast<double>(chance) > sukaRate) [[likely]]
            place[i].Code = RandomCode(rnd, character, characters);
        else
            place[i].Code = 32;
        lastChange[i] = now;
        interval[i] = NewChangeInterval(rnd, changeSpeed);
        phase[i].RedrawPending = true;
    }

    // What a cell does in its frame after its flicker, if any.
    [[gnu::always_inline]] void Act(size_t i) const {
        LetterFlags& f = phase[i];
        Place& p = place[i];
        // FrameCount - max(Life, 0) - 1: from 0 on, the life has run out.
        const int32_t past = static_cast<int32_t>(number - lifeEnd[i]);
        // The life is checked only in a frame without a draw, and a cell that flickers at least
        // once per frame never has one: past the grace it ends here instead, drawing nothing.
        if (f.RedrawPending && past >= Letter::LifeGrace) [[unlikely]] {
            EndLife(i);
            return;
        }

        if (f.HilightPhase) [[unlikely]] {
            uint8_t opacity = 255;
            if (f.SpaceMode) {
                if (p.FadeStep < 3 && alpha) {
                    opacity = 64;
                    ++p.FadeStep;
                } else {
                    f.HilightPhase = false;
                    p.FadeStep = 0;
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
            Draw(i, p, hilight, opacity);
            return;
        }

        if (f.RedrawPending && !f.Attention) [[likely]] {
            uint8_t opacity = 255;
            if (!alpha) {
                f.RedrawPending = false;
            } else {
                // Three half-strength steps, then the full glyph: chosen without a jump, since the
                // cells of a frame are at every step.
                const unsigned last = p.FadeStep >= 3;
                opacity = static_cast<uint8_t>(128 + 127 * last);
                f.RedrawPending = !last;
                p.FadeStep = static_cast<uint8_t>((p.FadeStep + 1u) & (last - 1u));
            }
            Draw(i, p, normal, opacity);
            return;
        }

        if (past >= 0 && !f.Finished) EndLife(i);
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
        const unsigned last = p.FadeStep >= 3;
        phase[i].RedrawPending = !last;
        p.FadeStep = static_cast<uint8_t>((p.FadeStep + 1u) & (last - 1u));
        const AtlasSpot spot = atlas[p.Code];
        batch.Add({p.Left, p.Top, size.Wid, size.Hei, spot.x, spot.y, normal.dc,
                   static_cast<uint8_t>(128 + 127 * last)});
    }

    // The frame of a cell that does more than wait; `due` makes its flicker first.
    [[gnu::always_inline]] void Step(size_t i, bool due) const {
        if (phase[i].Finished) {
            phase[i].Removed = true;
            ++removed;
            return;
        }
        // FrameCount + 1 of the walk before; it counts every call, waiting ones too.
        if (checkAge && number - (lifeEnd[i] - LifeSpan(rare[i].Life)) > static_cast<uint32_t>(INT32_MAX))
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

bool LetterCollecter::IsGap(size_t i) const { return phase_[i].Removed; }

Letter LetterCollecter::At(size_t i) const {
    Letter cell{};
    static_cast<LetterFlags&>(cell) = phase_[i];
    cell.LetterToWriteAscii = place_[i].Code;
    cell.FadeStep = place_[i].FadeStep;
    cell.LastChangeTick = lastChange_[i];
    cell.ChangeInterval = interval_[i];
    cell.LifeEnd = lifeEnd_[i];
    cell.Left = place_[i].Left;
    cell.Top = place_[i].Top;
    const Size size = sizes_.empty() ? size_ : sizes_[i];
    cell.Wid = size.Wid;
    cell.Hei = size.Hei;
    cell.Life = rare_[i].Life;
    cell.Key = rare_[i].Key;
    return cell;
}

void LetterCollecter::Grow() {
    // By an eighth at a time: at the densest settings the cells take most of the heap. Every
    // array is grown before room_ says so, so a failure leaves the registry as it was.
    const size_t room = (room_ + room_ / 8 + kGroup) & ~(kGroup - 1);
    auto grow = [room](auto& part) {
        part.reserve(room);
        part.resize(room);
    };
    grow(phase_);
    grow(lastChange_);
    grow(interval_);
    grow(lifeEnd_);
    grow(place_);
    grow(rare_);
    if (!sizes_.empty()) grow(sizes_);
    room_ = room;
    assert(InStep());
}

bool LetterCollecter::InStep() const {
    auto holds = [this](const auto& part) { return part.size() == room_; };
    return room_ % kGroup == 0 && holds(phase_) && holds(lastChange_) && holds(interval_) && holds(lifeEnd_) &&
           holds(place_) && holds(rare_) && (sizes_.empty() || holds(sizes_)) && count_ <= room_;
}

void LetterCollecter::Append(const Letter& cell) {
    if (count_ == room_) Grow();
    const Size size{cell.Wid, cell.Hei};
    if (sizes_.empty()) {
        if (count_ == 0)
            size_ = size;
        else if (size.Wid != size_.Wid || size.Hei != size_.Hei)
            sizes_.assign(room_, size_);
    }
    const size_t i = count_;
    if (!sizes_.empty()) sizes_[i] = size;
    phase_[i] = cell;
    lastChange_[i] = cell.LastChangeTick;
    interval_[i] = cell.ChangeInterval;
    lifeEnd_[i] = cell.LifeEnd;
    place_[i] = {cell.Left, cell.Top, cell.LetterToWriteAscii, cell.FadeStep};
    rare_[i] = {cell.Life, cell.Key};
    ++count_;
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
    Append(cell);
    NextKey_ = NextKey_ == INT32_MAX - 1 ? INT32_MIN : NextKey_ + 1;
}

void LetterCollecter::DrawAllLetters() {
    struct ForgetInstant {
        bool& have;
        ~ForgetInstant() { have = false; }
    } forget{haveNow_};
    const SaverSettingsRecord& s = env_.Settings;
    // The strip positions of every code at this frame's glyph size; when one passes 32 bits, each
    // draw checks its own.
    AtlasSpot atlas[256];
    bool atlasFits = true;
    for (int32_t code = 0; code < 256; ++code) {
        const int64_t x = int64_t{(code + 1) % 50} * s.LetterWidth;
        const int64_t y = int64_t{(code + 1) / 50} * s.LetterHeight;
        atlas[code] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
        atlasFits &= x == atlas[code].x && y == atlas[code].y;
    }
    DrawBatch batch(BackBuffer.get(), s.LetterWidth, s.LetterHeight);
    const uint32_t number = ++walks_;
    const PhaseMasks masks;
    const Walk w{Now(),
                 number,
                 env_.Rnd,
                 Characters_,
                 s.ChangeSpeed,
                 s.SukaRate,
                 s.Character,
                 s.Alpha,
                 s.CommitSuicide,
                 BackBuffer != nullptr,
                 batch,
                 atlas,
                 atlasFits,
                 s.LetterWidth,
                 s.LetterHeight,
                 {NormalLetter != nullptr, NormalLetter ? NormalLetter->DC() : nullptr},
                 {HilightLetter != nullptr, HilightLetter ? HilightLetter->DC() : nullptr},
                 number > static_cast<uint32_t>(INT32_MAX),
                 masks,
                 s.Alpha && BackBuffer && NormalLetter && atlasFits && sizes_.empty(),
                 removed_,
                 phase_.data(),
                 lastChange_.data(),
                 interval_.data(),
                 lifeEnd_.data(),
                 place_.data(),
                 rare_.data(),
                 sizes_.empty() ? nullptr : sizes_.data(),
                 size_};
    // Flickers draw only random values and draws only take strip positions; when no draw can
    // fail, a group's flickers may come before its draws without changing either sequence.
    const bool flickersFirst = atlasFits && !w.checkAge;

    const size_t count = count_;
    // The scan reads whole groups: past count_ up to the end of the last group.
    assert(InStep());
    try {
        // Groups start at multiples of 64; the cells before head_ are gaps, which never act.
        for (size_t first = head_ & ~(kGroup - 1); first < count; first += kGroup) {
            GroupMasks m = ScanGroup({w.phase + first, w.lastChange + first, w.interval + first, w.lifeEnd + first},
                                     w.now, w.number, masks);
            // Most cells act in a frame at dense settings: the places of a group further on are
            // fetched while this one acts.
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
                continue;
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
    } catch (...) {
        batch.Flush();  // what was drawn before the error shows
        throw;
    }
    batch.Flush();
    while (head_ < count && IsGap(head_)) ++head_;
    if (removed_ > 64 && removed_ > LiveCount() / 4) CloseGaps();
}

void LetterCollecter::CloseGaps() {
    const bool sized = !sizes_.empty();
    size_t kept = 0;
    for (size_t i = head_; i < count_; ++i) {
        if (IsGap(i)) continue;
        phase_[kept] = phase_[i];
        lastChange_[kept] = lastChange_[i];
        interval_[kept] = interval_[i];
        lifeEnd_[kept] = lifeEnd_[i];
        place_[kept] = place_[i];
        rare_[kept] = rare_[i];
        if (sized) sizes_[kept] = sizes_[i];
        ++kept;
    }
    count_ = kept;
    head_ = removed_ = 0;
}

}  // namespace zarnek
