/*
 * A Row is one stream of letters falling through a grid of ColumnCount x LineCount cells.
 * SetScreenSettting sizes the cells and places the stream. Reset draws a new stream: blank,
 * message or glyphs, plus its length, delay and life offset. AddLetter emits one letter at the
 * current cell through Letters and moves down a line, calling Reset when the stream ends.
 */
#include "model/Row.h"

#include "common/Numeric.h"

namespace zarnek {

Row::Row(const ModelEnv& env) : env_(env) { Reset(); }

void Row::SetScreenSettting(int32_t ScrWid, int32_t ScrHei, int32_t Rows, int32_t Lines) {
    // Both counts divide the screen size, so zero raises before any field changes.
    if (Rows == 0 || Lines == 0) throw DivisionByZeroError();
    ColumnCount = Rows;
    LineCount = Lines;
    // For example, ScrWid 1000 and Rows 30 give 33.33, so CellWid is 33.
    CellWid = RoundToInt32(static_cast<double>(ScrWid) / Rows);
    CellHei = RoundToInt32(static_cast<double>(ScrHei) / Lines);
    SetStartPosition();
}

void Row::Reset() {
    const SaverSettingsRecord& s = env_.Settings;
    BlankRun = FloorToInt32(U() * 100) > s.FillRate;
    // Only a non-blank stream with a message to show can enter message mode.
    if (!RowString.empty() && !BlankRun) {
        float draw = env_.Rnd.Next() * 1000.0f;  // compared in single precision
        StringMode = s.MessageRate > static_cast<double>(draw);
        if (StringMode) {
            // The span uses the previous stream's LengthLimit, since LengthLimit is recomputed
            // only below.
            double span = s.FromUpperSide ? LineCount + LengthLimit / 2.0
                                          : LineCount + static_cast<double>(RowString.size());
            MessageDelay = FloorToInt32(U() * span);
        }
    } else {
        StringMode = false;
    }
    MessagePos = 0;
    SetStartPosition();  // still with the previous stream's LengthLimit
    // For RowLength 40, RowLengthError 25 and a draw of 0.5: 5 + 30 + 10 = 45 letters.
    LengthLimit = RoundToInt32(U() * s.RowLength * s.RowLengthError * 0.01 +
                               CheckedMul(s.RowLength, CheckedSub(100, s.RowLengthError)) * 0.01 +
                               10);
    LettersWritten = 0;
    // For LifeLength 100, LifeLengthError 50 and a draw of 0.5: 25 - 50 gives -25.
    LifeOffset = RoundToInt32(U() * s.LifeLength * s.LifeLengthError * 0.01 - s.LifeLength * 0.5);
}

void Row::SetStartPosition() {
    const SaverSettingsRecord& s = env_.Settings;
    // Columns and lines are 1-based, and line values up to 0 lie above the screen.
    Column = CheckedAdd(FloorToInt32(U() * ColumnCount), 1);
    if (s.FromUpperSide) {
        Line = FloorToInt32(U() * -static_cast<double>(LengthLimit) / 2);
    } else if (StringMode) {
        double n = static_cast<double>(RowString.size());
        // With LineCount 20 and a 5-letter message, Line ranges from -4 to 20, so the message can
        // start wholly above the screen.
        Line = FloorToInt32(FloorToInt32(U() * (LineCount + n)) - n + 1);
    } else if (s.Destroy) {
        // Destroy mode lets a stream start up to 29 lines above the screen.
        Line = CheckedAdd(FloorToInt32(U() * (LineCount + 30.0) - 30), 1);
    } else {
        Line = CheckedAdd(FloorToInt32(U() * LineCount), 1);
    }
}

void Row::AddLetter() {
    const SaverSettingsRecord& s = env_.Settings;
    int32_t life = CheckedAdd(s.LifeLength, LifeOffset);
    int32_t left = CheckedMul(CheckedSub(Column, 1), CellWid);
    int32_t top = CheckedMul(CheckedSub(Line, 1), CellHei);

    // Until MessageDelay letters are written, a message stream writes ordinary random glyphs.
    if (StringMode && LettersWritten < MessageDelay) {
        Letters->CreateNewLetter(left, top, CellWid, CellHei, true, {}, life, false, false);
    } else if (StringMode) {
        MessagePos = CheckedAdd(MessagePos, 1);
        // MessagePos is 1-based. Once it passes the message's end, the stream restarts without
        // writing.
        if (static_cast<size_t>(MessagePos) > RowString.size()) {
            Reset();
            return;
        }
        Letters->CreateNewLetter(left, top, CellWid, CellHei, false,
                                 std::string_view(RowString).substr(MessagePos - 1, 1), life,
                                 false, true);
    } else if (BlankRun) {
        Letters->CreateNewLetter(left, top, CellWid, CellHei, false, " ", life, true, false);
    } else {
        Letters->CreateNewLetter(left, top, CellWid, CellHei, true, {}, life, false, false);
    }

    LettersWritten = CheckedAdd(LettersWritten, 1);
    // No return here: after the restart, Line still advances by one from the new start position.
    if (LettersWritten > LengthLimit) Reset();

    Line = CheckedAdd(Line, 1);
    if (Line > LineCount) {
        // Message and destroy streams end at the bottom. Others continue at the top of the next
        // column, wrapping after the last.
        if (StringMode || s.Destroy) {
            Reset();
            return;
        }
        Line = 1;
        Column = Column >= ColumnCount ? 1 : Column + 1;
    }
}

Row::Snapshot Row::Inspect() const {
    return {ColumnCount, LineCount, CellWid, CellHei, Column, Line, LengthLimit, LettersWritten,
            BlankRun, MessagePos, MessageDelay, LifeOffset};
}

}  // namespace zarnek
