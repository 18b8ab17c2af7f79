#include "model/LetterCollecter.h"

#include <algorithm>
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

int32_t LetterCollecter::NewChangeInterval() {
    double u = env_.Rnd.Next();
    return CheckedAdd(env_.Settings.ChangeSpeed, FloorToInt32(u * 500));
}

int32_t LetterCollecter::PickCharacter() {
    const size_t n = Characters_.size();
    if (n == 0) throw InvalidArgumentError();
    double u = env_.Rnd.Next();
    int32_t p = RoundToInt32(u * static_cast<double>(n - 1) + 1);
    return static_cast<unsigned char>(Characters_[static_cast<size_t>(p) - 1]);
}

void LetterCollecter::SetRndLetter(Letter& cell) {
    if (env_.Settings.Character != 0) {
        cell.LetterToWriteAscii = static_cast<uint8_t>(PickCharacter());
        return;
    }
    // All three values are drawn whichever half is taken.
    double u1 = env_.Rnd.Next(), u2 = env_.Rnd.Next(), u3 = env_.Rnd.Next();
    cell.LetterToWriteAscii = static_cast<uint8_t>(FloorToInt32(u1 * 2) == 0 ? 32 + FloorToInt32(u2 * 90)
                                                                             : 166 + FloorToInt32(u3 * 57));
}

uint32_t LetterCollecter::Age(const Letter& cell) const {
    return walks_ - (cell.LifeEnd - LifeSpan(cell.Life));
}

int32_t LetterCollecter::FrameCount(const Letter& cell) const { return static_cast<int32_t>(Age(cell)); }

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
    cell.ChangeInterval = NewChangeInterval();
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
    const uint32_t now = Now();
    ++walks_;
    backDC_ = BackBuffer ? BackBuffer->DC() : nullptr;
    normalDC_ = NormalLetter ? NormalLetter->DC() : nullptr;
    hilightDC_ = HilightLetter ? HilightLetter->DC() : nullptr;

    Letter* const cells = cells_.data();
    const size_t count = cells_.size();
    for (size_t i = head_; i < count; ++i) {
        Letter& c = cells[i];
        if (c.Removed) continue;
        if (c.Finished) {
            c.Removed = true;
            ++removed_;
            continue;
        }
        // A cell that only waits: nothing to draw, no flicker due, life not yet over.
        if (!c.HilightPhase && !c.RedrawPending && (c.NoChange || !FlickerDue(c, now)) &&
            static_cast<int32_t>(walks_ - c.LifeEnd) < 0)
            continue;
        WriteLetter(c, now);
    }
    while (head_ < count && cells[head_].Removed) ++head_;
    if (removed_ > 64 && removed_ > LiveCount() / 8) CloseGaps();
}

void LetterCollecter::CloseGaps() {
    cells_.erase(std::remove_if(cells_.begin(), cells_.end(), [](const Letter& c) { return c.Removed; }),
                 cells_.end());
    head_ = removed_ = 0;
}

void LetterCollecter::WriteLetter(Letter& c, uint32_t now) {
    const SaverSettingsRecord& s = env_.Settings;
    // FrameCount + 1 of the walk before; it counts every call, waiting ones too.
    if (Age(c) > static_cast<uint32_t>(INT32_MAX)) throw OverflowError();

    if (!c.NoChange && FlickerDue(c, now)) {
        float chance = env_.Rnd.Next() * 100.0f;
        if (static_cast<double>(chance) > s.SukaRate)
            SetRndLetter(c);
        else
            c.LetterToWriteAscii = 32;
        c.LastChangeTick = now;
        c.ChangeInterval = NewChangeInterval();
        c.RedrawPending = true;
    }

    // FrameCount - max(Life, 0) - 1: from 0 on, the life has run out.
    const int32_t past = static_cast<int32_t>(walks_ - c.LifeEnd);
    // The life is checked only in a frame without a draw, and a cell that flickers at least
    // once per frame never has one: past the grace it ends here instead, drawing nothing.
    if (c.RedrawPending && past >= Letter::LifeGrace) {
        EndLife(c);
        return;
    }

    if (c.HilightPhase) {
        uint8_t opacity = 255;
        if (c.SpaceMode) {
            if (c.FadeStep < 3 && s.Alpha) {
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
                if (!s.CommitSuicide) c.Finished = true;
            } else {
                c.RedrawPending = true;
            }
        }
        Draw(c, HilightLetter.get(), hilightDC_, opacity);
        return;
    }

    if (c.RedrawPending && !c.Attention) {
        uint8_t opacity = 255;
        if (!s.Alpha) {
            c.RedrawPending = false;
        } else if (c.FadeStep < 3) {
            opacity = 128;
            ++c.FadeStep;
        } else {
            c.RedrawPending = false;
            c.FadeStep = 0;
        }
        Draw(c, NormalLetter.get(), normalDC_, opacity);
        return;
    }

    if (past >= 0 && !c.Finished) EndLife(c);
}

void LetterCollecter::EndLife(Letter& c) {
    if ((!c.SpaceMode || c.Attention) && env_.Settings.CommitSuicide) {
        c.LetterToWriteAscii = 32;
        c.NoChange = true;
        c.SpaceMode = true;
        c.RedrawPending = false;
        c.HilightPhase = true;
        c.LifeEnd = walks_ + LifeSpan(c.Life);  // FrameCount 0
        c.FadeStep = 0;
    } else {
        c.Finished = true;
    }
}

void LetterCollecter::Draw(const Letter& c, const DrawSurface* strip, DCHandle stripDC, uint8_t opacity) {
    if (!BackBuffer || !strip) return;
    const SaverSettingsRecord& s = env_.Settings;
    BackBuffer->DrawPictureDC(backDC_, c.Left, c.Top, c.Wid, c.Hei, stripDC, AtlasX(c), AtlasY(c),
                              s.LetterWidth, s.LetterHeight, kSrcCopy, opacity);
}

}  // namespace zarnek
