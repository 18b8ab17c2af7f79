#include "model/LetterCollecter.h"

#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "RainRun.h"
#include "common/Numeric.h"

namespace zarnek {
namespace {

class LetterCollecterTest : public testing::ModelFixture {
protected:
    LetterCollecterTest() {
        settings.Character = 0;
        reg.BackBuffer = back;
        reg.NormalLetter = normal;
        reg.HilightLetter = hilight;
    }
    // A message letter: one random draw (its flicker interval), no code draw.
    void AddMessageLetter(char c, int32_t top = 0) {
        rnd.Push({0.5f});
        reg.CreateNewLetter(0, top, 16, 16, false, std::string(1, c), 10, false, true);
    }
    // A glyph that never flickers: one random draw, its flicker interval.
    void AddGlyph(char c) {
        rnd.Push({0.5f});
        reg.CreateNewLetter(0, 0, 16, 16, false, std::string(1, c), 10, false, false);
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const Letter& l : reg.LiveLetters()) keys.push_back(l.UniqueString());
        return keys;
    }
    LetterCollecter reg{env};
};

TEST_F(LetterCollecterTest, NothingAboveTheTopAndNoKeyUsed) {
    reg.CreateNewLetter(0, -1, 16, 16, true, "", 10, false, false);
    EXPECT_TRUE(reg.LiveLetters().empty());
    EXPECT_EQ(reg.NextKey(), INT32_MIN);
    EXPECT_EQ(rnd.Left(), 0u);
    AddMessageLetter('A', 0);
    EXPECT_EQ(reg.LiveLetters().size(), 1u);
}

TEST_F(LetterCollecterTest, KeysRunInOrderAndWrapSkipping7FFFFFFF) {
    for (char c : {'a', 'b', 'c'}) AddMessageLetter(c);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"80000000", "80000001", "80000002"}));
    reg.NextKey(-1);
    AddMessageLetter('d');
    AddMessageLetter('e');
    reg.NextKey(INT32_MAX - 1);
    AddMessageLetter('f');
    AddMessageLetter('g');
    EXPECT_EQ(Keys(), (std::vector<std::string>{"80000000", "80000001", "80000002", "FFFFFFFF",
                                                "       0", "7FFFFFFE", "80000000"}));
    EXPECT_EQ(LetterCollecter::MakeKey(255), "      FF");
}

TEST_F(LetterCollecterTest, CellTakesItsPlaceKindAndCode) {
    reg.Characters("xyz");
    AddMessageLetter('Q');
    rnd.Push({0.5f});
    reg.CreateNewLetter(16, 32, 8, 9, false, "Z", 7, true, false);  // blank wins over the letter
    rnd.Push({0.5f, 0.0f, 0.5f, 0.0f});
    reg.CreateNewLetter(0, 0, 16, 16, false, "", 10, false, false);  // no letter: random
    const std::vector<Letter> cells = reg.LiveLetters();
    ASSERT_EQ(cells.size(), 3u);
    auto it = cells.begin();
    const Letter& message = *it++;
    EXPECT_EQ(message.LetterToWriteAscii, 'Q');
    EXPECT_TRUE(message.NoChange);
    EXPECT_TRUE(message.Attention);
    const Letter& blank = *it++;
    EXPECT_EQ(blank.LetterToWriteAscii, 32);
    EXPECT_TRUE(blank.SpaceMode);
    EXPECT_EQ(std::tie(blank.Left, blank.Top, blank.Wid, blank.Hei, blank.Life),
              std::make_tuple(16, 32, 8, 9, 7));
    EXPECT_EQ(it->LetterToWriteAscii, 77);  // 32 + floor(0.5 x 90)
    EXPECT_EQ(rnd.Left(), 0u);
}

TEST_F(LetterCollecterTest, CellsOfAnotherSizeDrawAtTheirOwnSize) {
    AddGlyph('a');
    rnd.Push({0.5f});
    reg.CreateNewLetter(16, 0, 8, 9, false, "b", 10, false, false);
    AddGlyph('c');
    for (int frame = 0; frame < 2; ++frame) {  // the highlight, then the first fade step
        reg.DrawAllLetters();
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(std::tie(draws[0].WidD, draws[0].HeiD), std::make_tuple(16, 16));
        EXPECT_EQ(std::tie(draws[1].WidD, draws[1].HeiD), std::make_tuple(8, 9));
        EXPECT_EQ(std::tie(draws[2].WidD, draws[2].HeiD), std::make_tuple(16, 16));
        draws.clear();
    }
}

TEST_F(LetterCollecterTest, WalkRemovesFinishedCellsAndVisitsEveryOtherOnce) {
    // The message letters finish in their one highlight draw; the glyphs fade on after theirs.
    AddGlyph('a');
    AddMessageLetter('b');
    AddMessageLetter('c');
    AddGlyph('d');
    reg.DrawAllLetters();
    EXPECT_EQ(draws.size(), 4u);
    draws.clear();
    reg.DrawAllLetters();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"80000000", "80000003"}));
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].xSrc, ('a' + 1) % 50 * 16);
    EXPECT_EQ(draws[1].xSrc, ('d' + 1) % 50 * 16);
}

TEST_F(LetterCollecterTest, ErrorDuringTheWalkKeepsTheRemainingCellsInOrder) {
    settings.Alpha = false;  // the blank finishes in its one highlight draw
    rnd.Push({0.5f});
    reg.CreateNewLetter(0, 0, 16, 16, false, " ", 10, true, false);
    rnd.Push({0.0f, 0.0f, 0.0f, 0.0f});  // a flickering cell, interval 500
    reg.CreateNewLetter(16, 0, 16, 16, true, "", 10, false, false);
    AddMessageLetter('c');
    settings.CommitSuicide = true;  // the message letter stays after its highlight
    reg.DrawAllLetters();           // the frame of their creation, at tick 0
    settings.Character = 16;        // no glyph can be chosen at the flicker
    clock.now = 500;
    rnd.Push({0.5f});
    EXPECT_THROW(reg.DrawAllLetters(), InvalidArgumentError);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"80000001", "80000002"}));
}

TEST_F(LetterCollecterTest, ErrorAtAFlickerComesAfterTheDrawsOfTheCellsBeforeIt) {
    rnd.Push({0.5f});
    reg.CreateNewLetter(0, 0, 16, 16, false, "A", 100, false, false);  // fades in the second frame
    rnd.Push({0.0f, 0.0f, 0.0f, 0.0f});                                // flickers at tick 500
    reg.CreateNewLetter(16, 0, 16, 16, true, "", 100, false, false);
    reg.DrawAllLetters();
    TakeDraws();
    settings.Character = 16;  // no glyph can be chosen at the flicker
    clock.now = 500;
    rnd.Push({0.5f});
    EXPECT_THROW(reg.DrawAllLetters(), InvalidArgumentError);
    EXPECT_EQ(TakeDraws(), (std::vector<std::pair<int, int>>{{2, 128}}));
    EXPECT_EQ(rnd.Left(), 0u);
}

TEST_F(LetterCollecterTest, CellWhoseGlyphCannotBeChosenIsNotAdded) {
    settings.Character = 16;
    rnd.Push({0.5f});
    EXPECT_THROW(reg.CreateNewLetter(0, 0, 16, 16, true, "", 10, false, false), InvalidArgumentError);
    EXPECT_TRUE(reg.LiveLetters().empty());
}

TEST_F(LetterCollecterTest, ReleasingTheRegistryReleasesCellsAndSurfaces) {
    std::weak_ptr<DrawSurface> watch = back;
    {
        LetterCollecter local(env);
        local.BackBuffer = std::move(back);
        rnd.Push({0.5f});
        local.CreateNewLetter(0, 0, 16, 16, false, "A", 10, false, true);
        reg.BackBuffer.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

TEST(LetterStore, GapsAreClosedSoTheStoreFollowsTheLiveCells) {
    // Short lives, dense glyphs and blanks: thousands of cells end and are made in a run.
    SaverSettingsRecord s;
    s.LetterWidth = s.LetterHeight = 4;
    s.Volume = 2.0f;
    s.LifeLength = 20;
    s.RowLength = 30;
    s.ChangeSpeed = 0;
    testing::SceneRun run(s, RunKind{}, {""}, 320, 240, 11, nullptr);
    size_t made = 0, peak = 0;
    for (uint32_t frame = 1; frame <= 1500; ++frame) {
        ASSERT_TRUE(run.Frame(frame * 50)) << run.error;
        const LetterCollecter& cells = run.scene->Collecter();
        const size_t live = cells.LiveCount();
        ASSERT_LE(cells.StoredCount(), live + std::max<size_t>(64, live / 4)) << "frame " << frame;
        made = static_cast<size_t>(cells.NextKey() - INT32_MIN);
        peak = std::max(peak, live);
    }
    EXPECT_GT(made, 20 * peak) << "the run turned its cells over many times";
}

}  // namespace
}  // namespace zarnek
