#include "saver/SceneMath.h"

#include "common/Numeric.h"

namespace zarnek {

int32_t MaxRowIndexFor(double W, double H, int32_t LetterWidth, int32_t LetterHeight, double Volume,
                       bool Destroy, bool FromUpperSide) {
    double divisor = 22500.0 * (LetterWidth / 16.0) * (LetterHeight / 16.0);
    if (divisor == 0) throw DivisionByZeroError();
    int32_t index = RoundToInt32(W * H / divisor * Volume);
    if (FromUpperSide && Destroy) {
        index = CheckedMul(index, 6);
    } else if (Destroy) {
        int32_t stripHeight = CheckedMul(8, LetterHeight);
        index = RoundToInt32(static_cast<double>(CheckedMul(index, CheckedAdd(stripHeight, 10))) /
                             stripHeight);
    }
    if (index < 0) throw SubscriptError();
    if (int64_t{index} + 1 > kMaxStreams) throw std::bad_alloc();
    return index;
}

int32_t BufferLength(double clientLength, int32_t letterLength) {
    if (letterLength == 0) throw DivisionByZeroError();
    int32_t whole = RoundToInt32(clientLength);
    return RoundToInt32(clientLength - whole % letterLength);
}

SceneGeometry SceneGeometryFor(double W, double H, int32_t LetterWidth, int32_t LetterHeight) {
    SceneGeometry g{};
    g.StripWid = CheckedMul(50, LetterWidth);
    g.StripHei = CheckedMul(8, LetterHeight);
    g.BuffHei = BufferLength(H, LetterHeight);
    g.BuffWid = BufferLength(W, LetterWidth);
    g.ColumnCount = g.BuffWid / LetterWidth;  // exact: the buffer is whole cells
    g.LineCount = g.BuffHei / LetterHeight;
    return g;
}

void CheckSceneNumbers(double W, double H, const SaverSettingsRecord& run) {
    MaxRowIndexFor(W, H, run.LetterWidth, run.LetterHeight, run.Volume, run.Destroy, run.FromUpperSide);
    const SceneGeometry g = SceneGeometryFor(W, H, run.LetterWidth, run.LetterHeight);
    if (g.ColumnCount == 0 || g.LineCount == 0) throw DivisionByZeroError();
}

bool GlyphsExceed(double W, double H, int32_t LetterWidth, int32_t LetterHeight) {
    return LetterWidth > 0 && LetterHeight > 0 && (W < LetterWidth || H < LetterHeight);
}

int32_t CentringOffset(double clientLength, int32_t bufferLength) {
    return RoundToInt32((clientLength - bufferLength) / 2);
}

std::string MakeCharacters(int32_t Character) {
    std::string set;
    auto append = [&](int first, int last) {
        for (int c = first; c <= last; ++c) set += static_cast<char>(c);
    };
    if (Character & 1) {
        append('a', 'z');
        append('A', 'Z');
    }
    if (Character & 2) append('0', '9');
    if (Character & 4) append(166, 221);
    if (Character & 8) {
        append('!', '/');
        append(':', '@');
    }
    return set;
}

}  // namespace zarnek
