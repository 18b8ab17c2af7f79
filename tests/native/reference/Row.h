#pragma once
// The reference walk's column stream.

#include <cstdint>
#include <memory>
#include <string>

#include "reference/LetterCollecter.h"
#include "model/ModelEnv.h"

namespace zarnek::reference {

class Row {
public:
    // Runs Reset once, with no grid, no message and no registry yet.
    explicit Row(const ModelEnv& env);

    std::shared_ptr<LetterCollecter> Letters;
    bool StringMode = false;
    std::string RowString;

    // Rows and Lines are the grid's column and line counts; 0 raises DivisionByZeroError.
    void SetScreenSettting(int32_t ScrWid, int32_t ScrHei, int32_t Rows, int32_t Lines);
    void Reset();
    void AddLetter();

    struct Snapshot {
        int32_t ColumnCount, LineCount, CellWid, CellHei, Column, Line, LengthLimit,
            LettersWritten;
        bool BlankRun;
        int32_t MessagePos, MessageDelay, LifeOffset;
    };
    Snapshot Inspect() const;

private:
    void SetStartPosition();
    double U() { return env_.Rnd.Next(); }

    const ModelEnv& env_;
    int32_t ColumnCount = 0, LineCount = 0, CellWid = 0, CellHei = 0;
    int32_t Column = 0, Line = 0;
    int32_t LengthLimit = 0, LettersWritten = 0;
    bool BlankRun = false;
    int32_t MessagePos = 0, MessageDelay = 0, LifeOffset = 0;
};

}  // namespace zarnek::reference
