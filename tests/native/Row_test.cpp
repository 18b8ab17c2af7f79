#include "model/Row.h"

#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "common/Numeric.h"

namespace zarnek {
namespace {

// A value that puts the head on `k` of `n` (1-based) in floor(u x n) + 1.
float On(int k, int n) { return (k - 0.5f) / n; }

class RowTest : public testing::ModelFixture {
protected:
    RowTest() {
        settings.Character = 0;
        settings.RowLength = 100;
        settings.RowLengthError = 0;  // a length limit of exactly 110
    }
    // A stream on a grid of 16 x 16 cells whose head starts at (column, line); the registry's
    // cells draw from a random source of their own, so the script holds only the stream's draws.
    std::unique_ptr<Row> Make(int cols, int lines, int column, int line) {
        rnd.Push({0.0f, 0.5f, 0.5f, 0.5f, 0.5f});
        auto row = std::make_unique<Row>(env);
        rnd.Push({On(column, cols), On(line, lines)});
        row->SetScreenSettting(cols * 16, lines * 16, cols, lines);
        row->Letters = reg;
        EXPECT_EQ(rnd.Left(), 0u);
        return row;
    }
    // (column, line, code, message letter) of every live cell, in creation order.
    std::vector<std::tuple<int, int, int, bool>> Cells() const {
        std::vector<std::tuple<int, int, int, bool>> out;
        for (const Letter& l : reg->LiveLetters())
            out.emplace_back(l.Left / 16 + 1, l.Top / 16 + 1, l.LetterToWriteAscii, l.Attention);
        return out;
    }

    testing::ConstantRandom cellRnd{0.5f};  // random cells show 166 + 28
    ModelEnv cellEnv{settings, cellRnd, clock};
    std::shared_ptr<LetterCollecter> reg = std::make_shared<LetterCollecter>(cellEnv);
};

TEST_F(RowTest, ResetDrawsKindPlaceLengthAndLifeInOrder) {
    settings.RowLength = 1000;
    settings.RowLengthError = 100;
    settings.MessageRate = 500;
    rnd.Push({0.9f, 0.5f, 0.5f, 0.5f, 0.5f});  // construction: a blank stream on no grid
    Row row(env);
    auto s = row.Inspect();
    EXPECT_TRUE(s.BlankRun);
    EXPECT_EQ(std::tie(s.Column, s.Line, s.LengthLimit, s.LifeOffset), std::make_tuple(1, 1, 510, -14));

    rnd.Push({0.5f, 0.5f});
    row.SetScreenSettting(1024, 768, 64, 48);
    s = row.Inspect();
    EXPECT_EQ(std::tie(s.CellWid, s.CellHei, s.Column, s.Line), std::make_tuple(16, 16, 33, 25));

    row.RowString = "HELLO";
    // not blank (50 > 50 fails), message (400 < 500), delay floor(0.5 x 53), column, line
    // floor(0 x 53) - 5 + 1, limit 0.25 x 1000 + 10, life offset 0 - 15
    rnd.Push({0.5f, 0.4f, 0.5f, 0.0f, 0.0f, 0.25f, 0.0f});
    row.Reset();
    s = row.Inspect();
    EXPECT_TRUE(row.StringMode);
    EXPECT_FALSE(s.BlankRun);
    EXPECT_EQ(std::tie(s.MessageDelay, s.Column, s.Line, s.LengthLimit, s.LifeOffset, s.MessagePos,
                       s.LettersWritten),
              std::make_tuple(26, 1, -4, 260, -15, 0, 0));

    // From the top: the delay and the start line use the previous limit of 260.
    settings.FromUpperSide = true;
    rnd.Push({0.5f, 0.4f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    row.Reset();
    s = row.Inspect();
    EXPECT_EQ(std::tie(s.MessageDelay, s.Column, s.Line, s.LengthLimit), std::make_tuple(89, 33, -65, 510));

    // A stream that could carry the message but does not keeps the old delay.
    rnd.Push({0.5f, 0.6f, 0.5f, 0.5f, 0.5f, 0.5f});
    row.Reset();
    EXPECT_FALSE(row.StringMode);
    EXPECT_EQ(row.Inspect().MessageDelay, 89);
    EXPECT_EQ(rnd.Left(), 0u);
}

TEST_F(RowTest, StartLineByCase) {
    struct Case { bool upper, destroy; float u; int line; };
    for (auto c : {Case{false, false, 0.0f, 1}, Case{false, false, 0.99999994f, 48},
                   Case{false, true, 0.0f, -29}, Case{false, true, 0.99999994f, 48},
                   Case{true, true, 0.5f, -28}, Case{true, false, 0.0f, 0}}) {
        settings.FromUpperSide = c.upper;
        settings.Destroy = c.destroy;
        rnd.Push({0.0f, 0.5f, 0.5f, 0.0f, 0.5f});  // limit of 110
        Row row(env);
        rnd.Push({0.0f, c.u});
        row.SetScreenSettting(1024, 768, 64, 48);
        EXPECT_EQ(row.Inspect().Line, c.line) << c.upper << c.destroy << c.u;
    }
}

TEST_F(RowTest, BlankStreamsByFillRate) {
    struct Case { int32_t fill; float u; bool blank; };
    for (auto c : {Case{99, 0.99999994f, false}, Case{100, 0.99999994f, false}, Case{0, 0.0f, false},
                   Case{0, 0.02f, true}, Case{50, 0.52f, true}, Case{50, 0.5f, false}}) {
        settings.FillRate = c.fill;
        rnd.Push({c.u, 0.5f, 0.5f, 0.5f, 0.5f});
        Row row(env);
        EXPECT_EQ(row.Inspect().BlankRun, c.blank) << c.fill << " " << c.u;
    }
}

TEST_F(RowTest, GlyphStreamWrapsFromTheLastCellToColumnOne) {
    auto row = Make(4, 3, 4, 3);
    row->AddLetter();
    row->AddLetter();
    row->AddLetter();
    EXPECT_EQ(Cells(), (std::vector<std::tuple<int, int, int, bool>>{
                           {4, 3, 194, false}, {1, 1, 194, false}, {1, 2, 194, false}}));
    EXPECT_EQ(rnd.Left(), 0u) << "wrapping draws nothing";
}

TEST_F(RowTest, DestroyRestartsAtTheBottomAndWritesOnTheNewStartLine) {
    auto row = Make(4, 3, 2, 3);
    settings.Destroy = true;
    rnd.Push({0.0f, On(3, 4), 31.5f / 33, 0.5f, 0.5f});  // column 3, line 2
    row->AddLetter();
    row->AddLetter();
    EXPECT_EQ(Cells(), (std::vector<std::tuple<int, int, int, bool>>{{2, 3, 194, false}, {3, 2, 194, false}}));
}

TEST_F(RowTest, LengthLimitRestartsAndTheNewHeadStepsAtOnce) {
    settings.RowLength = 0;  // limit 10: eleven letters per stream
    auto row = Make(4, 100, 1, 1);
    for (int i = 0; i < 10; ++i) row->AddLetter();
    rnd.Push({0.0f, On(3, 4), On(50, 100), 0.5f, 0.5f});
    row->AddLetter();  // the eleventh letter, at line 11, restarts the stream
    EXPECT_EQ(row->Inspect().Line, 51);
    row->AddLetter();
    EXPECT_EQ(reg->LiveLetters().size(), 12u);
    EXPECT_EQ(Cells().back(), std::make_tuple(3, 51, 194, false));
    EXPECT_EQ(row->Inspect().LettersWritten, 1);
}

TEST_F(RowTest, MessageStreamWritesDelayThenEachLetterOnceThenRestarts) {
    settings.MessageRate = 1000;
    auto row = Make(4, 20, 1, 1);
    row->RowString = "HI";
    rnd.Push({0.0f, 0.0f, 2.5f / 22, 0.0f, 2.5f / 22, 0.0f, 0.0f});  // delay 2, column 1, line 1
    row->Reset();
    for (int i = 0; i < 4; ++i) row->AddLetter();
    EXPECT_EQ(Cells(), (std::vector<std::tuple<int, int, int, bool>>{
                           {1, 1, 194, false}, {1, 2, 194, false}, {1, 3, 'H', true}, {1, 4, 'I', true}}));
    rnd.Push({0.99f, 0.5f, On(5, 20), 0.0f, 0.0f});  // a blank stream at column 3, line 5
    row->AddLetter();
    EXPECT_EQ(reg->LiveLetters().size(), 4u) << "the step after the last letter only restarts";
    row->AddLetter();
    EXPECT_EQ(Cells().back(), std::make_tuple(3, 5, 32, false));
    EXPECT_EQ(rnd.Left(), 0u);
}

TEST_F(RowTest, MessageLettersAboveTheTopAreCountedAndLost) {
    settings.MessageRate = 1000;
    auto row = Make(4, 20, 1, 1);
    row->RowString = "HELLO";
    rnd.Push({0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f});  // no delay, start line -2
    row->Reset();
    for (int i = 0; i < 5; ++i) row->AddLetter();
    EXPECT_EQ(Cells(), (std::vector<std::tuple<int, int, int, bool>>{{1, 1, 'L', true}, {1, 2, 'O', true}}));
    EXPECT_EQ(row->Inspect().MessagePos, 5);
    EXPECT_EQ(row->Inspect().LettersWritten, 5);
}

TEST_F(RowTest, MessageStreamNeverWrapsAtTheBottom) {
    settings.MessageRate = 1000;
    auto row = Make(4, 3, 1, 1);
    row->RowString = "LONG";
    rnd.Push({0.0f, 0.0f, 0.0f, On(2, 4), 3.5f / 7, 0.0f, 0.0f});  // column 2, line 3 - 4 + 1 = 0
    row->Reset();
    EXPECT_EQ(row->Inspect().Line, 0);
    for (int i = 0; i < 3; ++i) row->AddLetter();
    rnd.Push({0.99f, 0.5f, 0.5f, 0.0f, 0.0f});
    row->AddLetter();  // 'G' on line 3, then the bottom restarts it
    EXPECT_EQ(Cells(), (std::vector<std::tuple<int, int, int, bool>>{
                           {2, 1, 'O', true}, {2, 2, 'N', true}, {2, 3, 'G', true}}));
    EXPECT_FALSE(row->StringMode);
}

TEST_F(RowTest, NoMessageStreamWithoutAMessageOrAChance) {
    settings.MessageRate = 0;
    auto row = Make(4, 20, 1, 1);
    row->RowString = "HI";
    rnd.Push({0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f});
    row->Reset();
    EXPECT_FALSE(row->StringMode);
    settings.MessageRate = 1000;
    row->RowString.clear();
    rnd.Push({0.0f, 0.5f, 0.5f, 0.5f, 0.5f});  // no chance drawn without a message
    row->Reset();
    EXPECT_FALSE(row->StringMode);
    EXPECT_EQ(rnd.Left(), 0u);
}

TEST_F(RowTest, SettingsThatBreakTheArithmeticRaiseErrors) {
    rnd.Push({0.0f, 0.5f, 0.5f, 0.5f, 0.5f});
    Row row(env);
    EXPECT_THROW(row.SetScreenSettting(1024, 768, 0, 48), DivisionByZeroError);
    EXPECT_THROW(row.SetScreenSettting(1024, 768, 64, 0), DivisionByZeroError);

    settings.RowLength = INT32_MAX;
    rnd.Push({0.0f, 0.5f, 0.5f, 0.5f});  // the fourth draw is the limit's, which fails
    EXPECT_THROW(row.Reset(), OverflowError) << "RowLength x 100 leaves 32 bits";

    settings.RowLengthError = 100;
    settings.LifeLength = -40;
    settings.LifeLengthError = 1000;
    rnd.Push({0.0f, 0.5f, 0.5f, 0.99999994f, 0.99999994f});
    row.Reset();
    EXPECT_GT(row.Inspect().LengthLimit, 2147483000) << "a huge limit still fits";
    EXPECT_EQ(row.Inspect().LifeOffset, -380);
}

}  // namespace
}  // namespace zarnek
