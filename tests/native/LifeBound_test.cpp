// A glyph cell that is due to redraw in every frame never reaches the frame without a draw in
// which its life is checked; the grace bounds its life all the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "RainRun.h"
#include "model/Letter.h"

namespace zarnek {
namespace {

using testing::ReferenceRun;
using testing::SceneRun;

TEST(LifeBound, ModelDrawsAsTheReferenceWalk) {
    struct Case {
        const char* name;
        int32_t changeSpeed;
        uint32_t period;
        int32_t referenceGrace;
    };
    // At the defaults no check is postponed beyond the grace: the walk without any bound draws
    // the same. At the fastest flicker with slow frames the bound decides, alike in both.
    for (Case c : {Case{"defaults", 500, 100, INT32_MAX}, Case{"flicker every frame", 0, 500, 16}}) {
        SaverSettingsRecord s;
        s.ChangeSpeed = c.changeSpeed;
        std::vector<testing::DrawCall> modelDraws, referenceDraws;
        SceneRun model(s, {}, {""}, 1024, 768, 7, &modelDraws);
        ReferenceRun reference(s, {}, {""}, 1024, 768, 7, &referenceDraws);
        reference.registry->LifeGrace = c.referenceGrace;
        for (uint32_t f = 1; f <= 600; ++f) {
            ASSERT_TRUE(model.Frame(f * c.period) && reference.Frame(f * c.period)) << model.error;
            ASSERT_EQ(modelDraws, referenceDraws) << c.name << ", frame " << f;
            ASSERT_EQ(model.rnd.draws, reference.rnd.draws) << c.name << ", frame " << f;
            modelDraws.clear();
            referenceDraws.clear();
        }
    }
}

TEST(LifeBound, CellsDueInEveryFrameStayBounded) {
    struct Case {
        int32_t changeSpeed;
        uint32_t period;
        bool commitSuicide;
    };
    for (Case c : {Case{0, 500, false}, Case{-500, 100, false}, Case{-500, 100, true}}) {
        SaverSettingsRecord s;
        s.ChangeSpeed = c.changeSpeed;
        s.CommitSuicide = c.commitSuicide;
        SceneRun run(s, {}, {""}, 1024, 768, 11, nullptr);
        // Every stream adds at most one cell a frame, and a cell lives at most its longest life
        // (30 - 12 frames) plus the grace, a blank fade-out and the frame of its removal.
        const size_t bound = run.Streams() * (18 + Letter::LifeGrace + 4 + 1);
        size_t most = 0;
        for (uint32_t f = 1; f <= 10000; ++f) {
            ASSERT_TRUE(run.Frame(f * c.period)) << run.error;
            most = std::max(most, run.LiveCells());
        }
        EXPECT_LE(most, bound) << c.changeSpeed << " ms";
        EXPECT_GT(most, bound / 2) << "cells do live past their life while they flicker";
    }
}

}  // namespace
}  // namespace zarnek
