#include "model/LetterCollecter.h"

#include <cstdio>

namespace zarnek {

std::string LetterCollecter::MakeKey(int32_t key) {
    char text[9];
    std::snprintf(text, sizeof text, "%8X", static_cast<unsigned>(static_cast<uint32_t>(key)));
    return text;
}

void LetterCollecter::CreateNewLetter(int32_t Left, int32_t Top, int32_t Wid, int32_t Hei,
                                      bool RandomLetter, std::string_view AnyLetter, int32_t Life,
                                      bool SpaceMode, bool Attention) {
    if (Top < 0) return;
    // Built in a list of its own and spliced in, so a cell whose set-up fails is never added.
    std::list<Letter> fresh;
    Letter& cell = fresh.emplace_back(env_);
    cell.BackBuffer = BackBuffer;
    cell.NormalLetters = NormalLetter;
    cell.HilightLetters = HilightLetter;
    cell.SpaceMode = SpaceMode;
    cell.NoChange = !RandomLetter;
    cell.Life = Life;
    cell.Attention = Attention;
    cell.Characters = Characters_;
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
    NextKey_ = NextKey_ == INT32_MAX - 1 ? INT32_MIN : NextKey_ + 1;
    LiveLetters_.splice(LiveLetters_.end(), fresh);
}

void LetterCollecter::DrawAllLetters() {
    for (auto it = LiveLetters_.begin(); it != LiveLetters_.end();) {
        if (it->Finished) {
            it = LiveLetters_.erase(it);
        } else {
            it->WriteLetter();
            ++it;
        }
    }
}

}  // namespace zarnek
