#include "model/Letter.h"
#include "model/LetterCollecter.h"

#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "common/Numeric.h"

namespace zarnek {
namespace {

constexpr int N = 2, H = 3;  // surface ids of the normal and highlight strips
using Draws = std::vector<std::pair<int, int>>;

class LetterTest : public testing::ModelFixture {
protected:
    LetterTest() { settings.Character = 0; }  // as the saver window leaves a mask of 15

    // One cell at (32, 48), 16 x 16, alone in a fresh registry, made as a stream asks for it:
    // its construction draws the flicker interval, and a flickering glyph cell its code (65).
    void Make(bool noChange, int32_t life, bool spaceMode = false, bool attention = false,
              float intervalDraw = 0.5f) {
        reg = std::make_unique<LetterCollecter>(env);
        reg->BackBuffer = back;
        reg->NormalLetter = normal;
        reg->HilightLetter = hilight;
        rnd.Push({intervalDraw});
        if (!noChange && !spaceMode) rnd.Push({0.0f, 33.5f / 90, 0.0f});
        reg->CreateNewLetter(32, 48, 16, 16, !noChange, spaceMode ? " " : "A", life, spaceMode, attention);
    }
    // The first cell's whole state as it is now; a test whose cell is gone fails, and the next
    // ones still run.
    Letter Cell() const { return reg->LiveLetters().at(0); }
    // Frames of the registry, each one call of the cell's frame step.
    Draws Run(int calls) {
        for (int i = 0; i < calls; ++i) reg->DrawAllLetters();
        return TakeDraws();
    }

    std::unique_ptr<LetterCollecter> reg;
};

TEST_F(LetterTest, ConstructionReadsTheClockAndDrawsTheInterval) {
    settings.ChangeSpeed = 200;
    clock.now = 1234;
    Make(true, 10, false, false, 0.999f);
    EXPECT_EQ(Cell().ChangeInterval, 200 + 499);
    EXPECT_EQ(Cell().LastChangeTick, 1234u);
    EXPECT_EQ(reg->FrameCount(Cell()), 0);
    EXPECT_TRUE(Cell().RedrawPending);
    EXPECT_TRUE(Cell().HilightPhase);
    EXPECT_FALSE(Cell().Finished);
}

TEST_F(LetterTest, NewGlyphHighlightsThenFadesToNormal) {
    Make(true, 100);
    reg->DrawAllLetters();
    ASSERT_EQ(draws.size(), 1u);
    const testing::DrawCall& d = draws[0];
    EXPECT_EQ(d.dest, Handle(1));
    EXPECT_EQ(d.src, Handle(H));
    EXPECT_EQ(std::tie(d.XD, d.YD, d.WidD, d.HeiD), std::make_tuple(32, 48, 16, 16));
    EXPECT_EQ(std::tie(d.xSrc, d.ySrc, d.WidSrc, d.HeiSrc), std::make_tuple(16 * 16, 16, 16, 16));
    EXPECT_EQ(d.rop, kSrcCopy);
    EXPECT_EQ(d.alpha, 255);
    TakeDraws();
    EXPECT_EQ(Run(10), (Draws{{N, 128}, {N, 128}, {N, 128}, {N, 255}}));
    EXPECT_FALSE(Cell().Finished);
}

TEST_F(LetterTest, WithoutAlphaOneHighlightAndOneNormalFrame) {
    settings.Alpha = false;
    Make(true, 100);
    EXPECT_EQ(Run(5), (Draws{{H, 255}, {N, 255}}));
}

TEST_F(LetterTest, BlankFadesOutAndFinishesOnItsFourthCall) {
    Make(true, 100, true);
    EXPECT_EQ(Run(3), (Draws{{H, 64}, {H, 64}, {H, 64}}));
    EXPECT_FALSE(Cell().Finished);
    EXPECT_EQ(Run(1), (Draws{{H, 255}}));
    EXPECT_TRUE(Cell().Finished);

    settings.Alpha = false;
    Make(true, 100, true);
    EXPECT_EQ(Run(1), (Draws{{H, 255}}));
    EXPECT_TRUE(Cell().Finished);
}

TEST_F(LetterTest, MessageLetterWithoutCommitSuicideFinishesInItsOnlyDraw) {
    Make(true, 100, false, true);
    EXPECT_EQ(Run(1), (Draws{{H, 255}}));
    EXPECT_TRUE(Cell().Finished);
}

TEST_F(LetterTest, MessageLetterWithCommitSuicideWaitsOutItsLifeThenFades) {
    settings.CommitSuicide = true;
    Make(true, 2, false, true);
    EXPECT_EQ(Run(2), (Draws{{H, 255}}));
    EXPECT_TRUE(Run(1).empty()) << "FrameCount 3 > Life 2: turns blank, draws nothing";
    EXPECT_TRUE(Cell().SpaceMode);
    EXPECT_EQ(Cell().LetterToWriteAscii, 32);
    EXPECT_EQ(Run(4), (Draws{{H, 64}, {H, 64}, {H, 64}, {H, 255}}));
    EXPECT_TRUE(Cell().Finished);
}

TEST_F(LetterTest, LifeRunsOutOnlyInACallThatDrawsNothing) {
    for (bool suicide : {false, true}) {
        settings.CommitSuicide = suicide;
        Make(true, 0);
        EXPECT_EQ(Run(5).size(), 5u) << "Life 0 still shows the whole fade";
        EXPECT_FALSE(Cell().Finished);
        EXPECT_TRUE(Run(1).empty());
        EXPECT_EQ(Cell().Finished, !suicide);
        EXPECT_EQ(Cell().SpaceMode, suicide);
    }
}

TEST_F(LetterTest, CellFlickeringInEveryCallEndsAfterTheGrace) {
    // A negative stored life counts as 0; CommitSuicide turns the cell into its fading blank.
    struct Case { int32_t life; bool suicide; int lastDraw; };
    for (auto c : {Case{5, false, 21}, Case{-40, false, 16}, Case{5, true, 21}}) {
        settings.ChangeSpeed = -500;  // due at every call
        settings.CommitSuicide = c.suicide;
        Make(false, c.life, false, false, 0.0f);
        for (int call = 1; call <= c.lastDraw; ++call) {
            rnd.Push({0.5f, 0.0f, 0.0f, 0.0f, 0.0f});  // chance, code, next interval
            ASSERT_EQ(Run(1).size(), 1u) << c.life << ": call " << call;
        }
        rnd.Push({0.5f, 0.0f, 0.0f, 0.0f, 0.0f});  // the flicker of the last call still draws
        EXPECT_TRUE(Run(1).empty());
        EXPECT_EQ(rnd.Left(), 0u);
        EXPECT_EQ(Cell().Finished, !c.suicide);
        if (c.suicide) {
            EXPECT_EQ(Run(4), (Draws{{H, 64}, {H, 64}, {H, 64}, {H, 255}}));
            EXPECT_TRUE(Cell().Finished);
        }
    }
}

TEST_F(LetterTest, FlickerFiresAcrossTheTickCounterWrapAndItsSignBit) {
    // 256 ms before the wrap of the counter, and before it passes 2^31 (about 24.8 days up).
    for (uint32_t start : {0xFFFFFF00u, 0x7FFFFF00u}) {
        clock.now = start;
        Make(false, 1000);  // interval 750
        Run(5);
        clock.now = start + 749;
        EXPECT_TRUE(Run(1).empty()) << start;
        EXPECT_EQ(Cell().LetterToWriteAscii, 65);
        clock.now = start + 750;
        rnd.Push({0.5f, 0.0f, 0.0f, 0.0f, 0.2f});  // chance, three code draws, next interval
        EXPECT_EQ(Run(1), (Draws{{N, 128}})) << start;
        EXPECT_EQ(Cell().LetterToWriteAscii, 32);  // code draw: first half, 32 + 0
        EXPECT_EQ(Cell().LastChangeTick, start + 750);
        EXPECT_EQ(Cell().ChangeInterval, 500 + 100);
        EXPECT_EQ(Run(3), (Draws{{N, 128}, {N, 128}, {N, 255}}));
        EXPECT_EQ(rnd.Left(), 0u);
    }
}

TEST_F(LetterTest, SukaRateDecidesBetweenBlankAndNewGlyph) {
    struct Case { int32_t suka; float chance; bool blank; };
    for (auto c : {Case{0, 0.0f, true}, Case{0, 1e-7f, false}, Case{100, 0.99999994f, true},
                   Case{50, 0.5f, true}, Case{50, 0.50001f, false}}) {
        settings.SukaRate = c.suka;
        Make(false, 1000);
        Run(5);
        clock.now += 750;
        if (c.blank)
            rnd.Push({c.chance, 0.5f});
        else
            rnd.Push({c.chance, 0.9f, 0.0f, 0.5f, 0.5f});  // second half: 166 + 28
        Run(1);
        EXPECT_EQ(Cell().LetterToWriteAscii, c.blank ? 32 : 194) << c.suka << " " << c.chance;
        EXPECT_EQ(rnd.Left(), 0u);
        TakeDraws();
    }
}

TEST_F(LetterTest, OneFrameReadsTheClockOnce) {
    // Two flickering cells, made and walked in one frame: one instant for the frame.
    Make(false, 1000);
    rnd.Push({0.5f, 0.0f, 0.5f, 0.0f});
    reg->CreateNewLetter(0, 0, 16, 16, true, "", 1000, false, false);
    int before = clock.reads;
    Run(1);
    EXPECT_EQ(clock.reads, before);
    for (int frame = 0; frame < 6; ++frame) {
        before = clock.reads;
        Run(1);
        EXPECT_EQ(clock.reads, before + 1);
    }
}

TEST_F(LetterTest, RandomCodesWithoutACharacterSet) {
    settings.Character = 0;
    struct Case { float u1, u2, u3; int32_t code; };
    for (auto c : {Case{0.0f, 0.0f, 0.9f, 32}, Case{0.49999997f, 0.99999994f, 0.0f, 121},
                   Case{0.5f, 0.0f, 0.0f, 166}, Case{0.99999994f, 0.5f, 0.99999994f, 222}}) {
        Make(true, 1);
        Letter cell = Cell();
        rnd.Push({c.u1, c.u2, c.u3});
        reg->SetRndLetter(cell);
        EXPECT_EQ(cell.LetterToWriteAscii, c.code);
        EXPECT_EQ(rnd.Left(), 0u) << "all three values are always drawn";
    }
    // A sweep never lands in 122..165.
    Make(true, 1);
    Letter cell = Cell();
    for (int i = 0; i < 1 << 12; ++i) {
        float u = static_cast<float>(i) / (1 << 12);
        rnd.Push({u, u, u});
        reg->SetRndLetter(cell);
        int32_t code = cell.LetterToWriteAscii;
        EXPECT_TRUE((code >= 32 && code <= 121) || (code >= 166 && code <= 222)) << code;
    }
}

TEST_F(LetterTest, PickCharacterFavoursTheMiddle) {
    settings.Character = 1;
    struct Case { const char* set; float u; char picked; };
    for (auto c : {Case{"x", 0.0f, 'x'}, Case{"x", 0.99f, 'x'}, Case{"ab", 0.49f, 'a'},
                   Case{"ab", 0.5f, 'b'}, Case{"abc", 0.25f, 'b'}, Case{"abc", 0.24f, 'a'},
                   Case{"abc", 0.75f, 'b'}, Case{"abc", 0.76f, 'c'}}) {
        Make(true, 1);
        Letter cell = Cell();
        reg->Characters(c.set);
        rnd.Push({c.u});
        reg->SetRndLetter(cell);
        EXPECT_EQ(cell.LetterToWriteAscii, c.picked) << c.set << " " << c.u;
    }
    Make(true, 1);
    Letter high = Cell();
    reg->Characters("\xDD");
    rnd.Push({0.3f});
    reg->SetRndLetter(high);
    EXPECT_EQ(high.LetterToWriteAscii, 221) << "codes are unsigned bytes";
}

TEST_F(LetterTest, EmptyCharacterSetWithAMaskIsAnInvalidArgument) {
    settings.Character = 16;
    Make(true, 1);
    Letter cell = Cell();
    EXPECT_THROW(reg->SetRndLetter(cell), InvalidArgumentError);
}

TEST_F(LetterTest, AtlasPositionOfACode) {
    settings.LetterWidth = 10;
    settings.LetterHeight = 12;
    struct Case { int32_t code, x, y; };
    for (auto c : {Case{32, 330, 0}, Case{49, 0, 12}, Case{255, 60, 60}, Case{0, 10, 0}}) {
        Make(true, 1);
        Letter cell = Cell();
        cell.LetterToWriteAscii = c.code;
        EXPECT_EQ(reg->AtlasX(cell), c.x) << c.code;
        EXPECT_EQ(reg->AtlasY(cell), c.y) << c.code;
    }
}

}  // namespace
}  // namespace zarnek
