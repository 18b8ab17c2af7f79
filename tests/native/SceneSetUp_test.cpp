// The set-up that the saver's window runs while it answers input: turns for the window while the
// surfaces are made and between slices of streams, errors as the all-at-once scene raises them,
// and a set-up abandoned at any turn, by a close that releases everything the run holds, touching
// none of it again (the sanitizer build checks that).

#include "saver/SceneSetUp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "RainRun.h"
#include "common/Numeric.h"

namespace zarnek {
namespace {

using testing::RecordingSurface;
using testing::ScriptedClock;

SceneSurfaces Recording() {
    return {std::make_shared<RecordingSurface>(nullptr, 1), std::make_shared<RecordingSurface>(nullptr, 3),
            std::make_shared<RecordingSurface>(nullptr, 2)};
}

// Everything a run holds, owned here so that a close can release it in the middle of a turn. The
// streams draw random values and the surfaces none: a turn before the first draw comes while the
// surfaces are made.
struct RunParts {
    SaverSettingsRecord settings;
    MessageListType messages{"", "one", "two"};
    testing::CountingRandom rnd{7};
    ScriptedClock clock;
};

TEST(SceneSetUp, TheWindowHasTurnsWhileTheSurfacesAreMadeAndBetweenSlices) {
    RunParts run;  // 1024 x 768 at the defaults: 36 streams
    std::promise<void> turnsSeen;
    std::shared_future<void> mayFinish = turnsSeen.get_future().share();
    int turnsWhileMaking = 0, turnsBetweenSlices = 0;
    auto scene = SetUpScene(
        run.settings, {}, run.messages, 1024, 768,
        [mayFinish](const SceneGeometry&, const SaverSettingsRecord&) {
            mayFinish.wait();  // a stretch that takes as long as the window needs for three turns
            return Recording();
        },
        run.rnd, run.clock, 5, [&] {
            if (run.rnd.draws > 0)
                ++turnsBetweenSlices;
            else if (++turnsWhileMaking == 3)
                turnsSeen.set_value();
            return true;
        });
    ASSERT_TRUE(scene);
    EXPECT_GE(turnsWhileMaking, 3);
    EXPECT_EQ(turnsBetweenSlices, 7) << "a turn after every slice of 5 streams but the last";
    EXPECT_TRUE(scene->Ready());
    EXPECT_EQ(scene->Rows()[5].RowString, "two");
    EXPECT_EQ(scene->Collecter().BackBuffer, scene->Surfaces().BackBuffer);
}

TEST(SceneSetUp, RaisesTheErrorsOfTheSceneSetUpAtOnce) {
    struct Case {
        const char* what;
        int32_t letterWidth;
        bool surfacesFail, surfacesMade;
    };
    for (const Case& c : {Case{"no glyph width", 0, false, false}, Case{"surfaces out of memory", 16, true, true},
                          Case{"no whole column: the streams fail", 2000, false, true}}) {
        SCOPED_TRACE(c.what);
        RunParts run;
        run.settings.LetterWidth = c.letterWidth;
        bool made = false;
        SurfaceFactory make = [&](const SceneGeometry&, const SaverSettingsRecord&) {
            made = true;
            if (c.surfacesFail) throw std::bad_alloc();
            return Recording();
        };
        auto raised = [&](auto&& setUp) -> std::string {
            made = false;
            try {
                setUp();
            } catch (const std::exception& e) {
                return e.what();
            }
            return "";
        };
        const std::string once = raised([&] { Scene(run.settings, {}, run.messages, 1024, 768, make, run.rnd, run.clock); });
        ASSERT_NE(once, "");
        EXPECT_EQ(raised([&] {
                      SetUpScene(run.settings, {}, run.messages, 1024, 768, make, run.rnd, run.clock, 4, [] { return true; });
                  }),
                  once);
        EXPECT_EQ(made, c.surfacesMade);
    }
}

TEST(SceneSetUp, AbandonedAtAnyTurnTouchesNothingAgain) {
    // 36 streams in slices of 5: seven turns between slices. 0 stops while the surfaces are made.
    for (int stopAfterSlice : {0, 1, 4, 7}) {
        SCOPED_TRACE(stopAfterSlice);
        auto run = std::make_unique<RunParts>();
        std::promise<void> stopped;
        std::shared_future<void> mayFinish = stopped.get_future().share();
        auto madeIt = std::make_shared<std::promise<std::weak_ptr<DrawSurface>>>();
        auto handedBack = madeIt->get_future();
        int slices = 0;
        auto scene = SetUpScene(
            run->settings, {}, run->messages, 1024, 768,
            [mayFinish, madeIt, stopAfterSlice](const SceneGeometry&, const SaverSettingsRecord&) {
                if (stopAfterSlice == 0) mayFinish.wait();  // still stretching when the close comes
                SceneSurfaces s = Recording();
                madeIt->set_value(s.BackBuffer);
                return s;
            },
            run->rnd, run->clock, 5, [&] {
                if (run->rnd.draws > 0 && ++slices < stopAfterSlice) return true;
                if (run->rnd.draws == 0 && stopAfterSlice > 0) return true;
                run.reset();  // the close releases everything the run holds
                return false;
            });
        EXPECT_FALSE(scene);
        EXPECT_EQ(slices, stopAfterSlice);
        stopped.set_value();
        // The surfaces go with the set-up that made them, on whichever thread lets go last.
        ASSERT_EQ(handedBack.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        std::weak_ptr<DrawSurface> made = handedBack.get();
        for (int i = 0; i < 1000 && !made.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(made.expired());
    }
}

}  // namespace
}  // namespace zarnek
