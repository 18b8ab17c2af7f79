/*
 * Makes reference cells and walks them once a frame. CreateNewLetter appends a set-up cell under
 * the next key, and DrawAllLetters advances each unfinished cell in order while compacting the
 * finished ones out in place. Every cell reads the same clock value during one walk.
 */
#include "reference/LetterCollecter.h"

#include <algorithm>
#include <cstdio>

namespace zarnek::reference {

std::string LetterCollecter::MakeKey(int32_t key) {
    char text[9];
    // Key 255 gives "      FF" and INT32_MIN gives "80000000"; text holds the 8 places and the
    // terminator.
    std::snprintf(text, sizeof text, "%8X", static_cast<unsigned>(static_cast<uint32_t>(key)));
    return text;
}

void LetterCollecter::CreateNewLetter(int32_t Left, int32_t Top, int32_t Wid, int32_t Hei,
                                      bool RandomLetter, std::string_view AnyLetter, int32_t Life,
                                      bool SpaceMode, bool Attention) {
    if (Top < 0) return;
    // Built aside and moved in, so a cell whose set-up fails is never added.
    Letter cell(cellEnv_);
    cell.BackBuffer = BackBuffer;
    cell.NormalLetters = NormalLetter;
    cell.HilightLetters = HilightLetter;
    cell.SpaceMode = SpaceMode;
    cell.NoChange = !RandomLetter;
    cell.Life = Life;
    cell.Attention = Attention;
    cell.Characters = Characters_;
    cell.LifeGrace = LifeGrace;
    if (SpaceMode)
        cell.LetterToWriteAscii = 32;
    else if (AnyLetter.empty() || RandomLetter)
        cell.SetRndLetter();
    else
        cell.LetterToWriteAscii = static_cast<unsigned char>(AnyLetter.front());
    cell.Left = Left;
    cell.Top = Top;
    cell.Wid = Wid;
    cell.Hei = Hei;

    cell.UniqueString = MakeKey(NextKey_);
    // INT32_MAX - 1 is followed by INT32_MIN, so INT32_MAX is never handed out.
    NextKey_ = NextKey_ == INT32_MAX - 1 ? INT32_MIN : NextKey_ + 1;
    LiveLetters_.push_back(std::move(cell));
}

void LetterCollecter::DrawAllLetters() {
    struct ForgetInstant {
        FrameInstant& instant;
        // Clearing the instant on every exit makes the next walk read the clock afresh.
        ~ForgetInstant() { instant.Forget(); }
    } forget{instant_};
    size_t kept = 0, next = 0;
    // Whatever a cell raises, the cells not yet visited stay, in order, behind the kept ones.
    struct CloseGap {
        std::vector<Letter>& cells;
        size_t& kept;
        size_t& next;
        ~CloseGap() {
            // On a normal end next equals the size, so this only drops the tail. After a raise,
            // the cell that raised has not been counted and stays with the unvisited ones.
            if (kept != next) cells.erase(std::move(cells.begin() + next, cells.end(), cells.begin() + kept), cells.end());
        }
    } closeGap{LiveLetters_, kept, next};
    for (const size_t count = LiveLetters_.size(); next < count; ++next) {
        Letter& cell = LiveLetters_[next];
        // A cell that finishes in its own WriteLetter is kept this frame and dropped in the next
        // walk.
        if (cell.Finished) continue;  // dropped: overwritten or erased below
        cell.WriteLetter();
        if (kept != next) LiveLetters_[kept] = std::move(cell);
        ++kept;
    }
}

}  // namespace zarnek::reference
