#include "saver/Scene.h"

#include <gtest/gtest.h>

#include <tuple>

#include "Fakes.h"
#include "common/Numeric.h"
#include "model/Random.h"

namespace zarnek {
namespace {

using testing::ConstantRandom;
using testing::DrawCall;
using testing::RecordingSurface;
using testing::ScriptedClock;

TEST(RunSettings, RunOnlyChanges) {
    struct Case { int32_t character; RunKind kind; int32_t runCharacter, size; bool alpha; };
    for (auto c : {Case{15, {}, 0, 16, true}, Case{6, {}, 6, 16, true}, Case{31, {}, 31, 16, true},
                   Case{15, {.IsPreview = true}, 0, 4, true}, Case{1, {.IsWin95 = true}, 1, 16, false}}) {
        SaverSettingsRecord read;
        read.Character = c.character;
        read.LetterWidth = read.LetterHeight = 16;
        const SaverSettingsRecord run = RunSettings(read, c.kind);
        EXPECT_EQ(std::tie(run.Character, run.LetterWidth, run.LetterHeight, run.Alpha),
                  std::make_tuple(c.runCharacter, c.size, c.size, c.alpha))
            << c.character << " preview " << c.kind.IsPreview << " win95 " << c.kind.IsWin95;
        EXPECT_EQ(std::tie(read.Character, read.LetterWidth, read.Alpha), std::make_tuple(c.character, 16, true));
    }
}

class SceneTest : public ::testing::Test {
protected:
    std::unique_ptr<Scene> Make(double W, double H, RunKind kind = {}) {
        return std::make_unique<Scene>(settings, kind, messages, W, H, factory, rnd, clock);
    }

    SaverSettingsRecord settings;
    MessageListType messages{""};
    ConstantRandom rnd{0.5f};  // every stream a glyph stream on the middle line
    ScriptedClock clock;
    std::vector<DrawCall> draws;
    std::vector<std::pair<SceneGeometry, SaverSettingsRecord>> made;
    SurfaceFactory factory = [this](const SceneGeometry& g, const SaverSettingsRecord& run) {
        made.emplace_back(g, run);
        return SceneSurfaces{std::make_shared<RecordingSurface>(&draws, 1),
                             std::make_shared<RecordingSurface>(nullptr, 3),
                             std::make_shared<RecordingSurface>(nullptr, 2)};
    };
};

TEST_F(SceneTest, MessagesAreDealtOutInTurn) {
    messages = {"", "one", "two", "three"};
    auto scene = Make(1024, 768);
    ASSERT_EQ(scene->Rows().size(), 36u);
    for (size_t i = 0; i < 36; ++i) EXPECT_EQ(scene->Rows()[i].RowString, messages[i % 3 + 1]) << i;

    messages = {""};
    auto plain = Make(1024, 768);  // held: a range-for does not keep the scene of Make(...)->Rows() alive
    for (const Row& row : plain->Rows()) EXPECT_EQ(row.RowString, "");
}

TEST_F(SceneTest, SurfacesAndStreamsFollowTheRunSettings) {
    settings.Character = 6;
    settings.Alpha = true;
    auto scene = Make(1024, 768, {.IsPreview = true, .IsWin95 = true});
    ASSERT_EQ(made.size(), 1u);
    auto [g, run] = made[0];
    EXPECT_EQ(std::tie(g.BuffWid, g.BuffHei, g.StripWid, g.StripHei), std::make_tuple(1024, 768, 200, 32));
    EXPECT_FALSE(run.Alpha);
    EXPECT_EQ(scene->Collecter().Characters().size(), 66u);
    EXPECT_EQ(scene->MaxRowIndex(), 559);  // 35 streams' worth at 16 x 16, times 16
    auto s = scene->Rows().front().Inspect();
    EXPECT_EQ(std::tie(s.ColumnCount, s.LineCount, s.CellWid, s.CellHei), std::make_tuple(256, 192, 4, 4));
    EXPECT_EQ(scene->Collecter().BackBuffer, scene->Surfaces().BackBuffer);
    EXPECT_EQ(scene->Collecter().HilightLetter, scene->Surfaces().HilightLetter);
    EXPECT_EQ(scene->Collecter().NormalLetter, scene->Surfaces().NormalLetter);

    settings.Character = 15;
    EXPECT_EQ(Make(1024, 768)->Collecter().Characters(), "") << "all four classes use the built-in mix";
}

TEST_F(SceneTest, AFrameAddsOneCellPerStreamThenDrawsThemInOrder) {
    auto scene = Make(320, 240);  // 4 streams, heads at column 11, line 8
    scene->Frame();
    ASSERT_EQ(scene->Collecter().LiveCount(), 4u);
    ASSERT_EQ(draws.size(), 4u);
    for (const DrawCall& d : draws)
        EXPECT_EQ(std::tie(d.XD, d.YD, d.src, d.alpha),
                  std::make_tuple(160, 112, reinterpret_cast<DCHandle>(3), 255));
    scene->Frame();
    EXPECT_EQ(scene->Collecter().LiveCount(), 8u);
    EXPECT_EQ(draws.back().YD, 128) << "the heads moved one line down";
}

TEST(SceneOrder, StreamsStepInIndexOrderAndTheirCellsDrawInThatOrder) {
    // Streams with heads of their own: each new cell's place tells which stream made it.
    SaverSettingsRecord settings;
    settings.Character = 0;
    SeededUniformSource rnd(7);
    ScriptedClock clock;
    std::vector<DrawCall> draws;
    Scene scene(settings, {}, {""}, 640, 480,
                [&](const SceneGeometry&, const SaverSettingsRecord&) {
                    return SceneSurfaces{std::make_shared<RecordingSurface>(&draws, 1),
                                         std::make_shared<RecordingSurface>(nullptr, 3),
                                         std::make_shared<RecordingSurface>(nullptr, 2)};
                },
                rnd, clock);
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<std::pair<int32_t, int32_t>> heads, drawn;
        for (const Row& row : scene.Rows()) {
            const Row::Snapshot r = row.Inspect();
            if (r.Line >= 1)
                heads.emplace_back((r.Column - 1) * r.CellWid, (r.Line - 1) * r.CellHei);
        }
        ASSERT_GT(heads.size(), 8u);
        draws.clear();
        scene.Frame();
        // The new cells draw last in a frame, after the cells of earlier frames.
        for (size_t i = draws.size() - heads.size(); i < draws.size(); ++i) drawn.emplace_back(draws[i].XD, draws[i].YD);
        EXPECT_EQ(drawn, heads) << "frame " << frame;
    }
}

TEST_F(SceneTest, SettingsThatMakeNoSceneRaiseTheRunsErrors) {
    settings.LetterWidth = 0;
    EXPECT_THROW(Make(1024, 768), DivisionByZeroError);
    settings.LetterWidth = 16;
    settings.Volume = -1;
    EXPECT_THROW(Make(1024, 768), SubscriptError);
    EXPECT_TRUE(made.empty()) << "no surface is made for a scene that cannot run";
}

}  // namespace
}  // namespace zarnek
