/*
 * Steps a reference glyph cell through its life one frame per WriteLetter call: it counts the
 * frame, may change the letter once its interval has passed, then draws at most once, from the
 * highlight strip first and the normal strip after, fading in steps when Alpha is set. Ending
 * either marks the cell Finished or, with CommitSuicide, turns it into a space that is highlighted
 * once more before finishing. The order of Rnd calls here fixes every later random value.
 */
#include "reference/Letter.h"

#include <algorithm>
#include <cmath>

#include "common/Numeric.h"

namespace zarnek::reference {

Letter::Letter(const ModelEnv& env)
    : env_(&env), LastChangeTick(env.Clock.Now()) {
    ChangeInterval = NewChangeInterval();
}

// With ChangeSpeed 400 and a draw of 0.5 the interval is 400 + 250 = 650 ticks.
int32_t Letter::NewChangeInterval() {
    double u = env_->Rnd.Next();
    return CheckedAdd(env_->Settings.ChangeSpeed, FloorToInt32(u * 500));
}

void Letter::SetRndLetter() {
    if (env_->Settings.Character != 0) {
        LetterToWriteAscii = PickCharacter();
        return;
    }
    // All three values are drawn whichever half is taken.
    double u1 = env_->Rnd.Next(), u2 = env_->Rnd.Next(), u3 = env_->Rnd.Next();
    // For example, u1 0.3 takes the first half and u2 0.5 gives 32 + 45 = 77.
    if (FloorToInt32(u1 * 2) == 0)
        LetterToWriteAscii = 32 + FloorToInt32(u2 * 90);
    else
        LetterToWriteAscii = 166 + FloorToInt32(u3 * 57);
}

int32_t Letter::PickCharacter() {
    size_t n = Characters ? Characters->size() : 0;
    if (n == 0) throw InvalidArgumentError();
    double u = env_->Rnd.Next();
    // Maps u onto positions 1..n by rounding, so with n = 10 a draw of 0.25 gives 3.25, position
    // 3, index 2. The first and last positions each get half the share of the others.
    int32_t p = RoundToInt32(u * static_cast<double>(n - 1) + 1);
    return static_cast<unsigned char>((*Characters)[static_cast<size_t>(p) - 1]);
}

int32_t Letter::AtlasX() const {
    // The strip holds 50 glyphs a row, indexed by code + 1: code 77 is column 28 of row 1.
    return CheckedMul((LetterToWriteAscii + 1) % 50, env_->Settings.LetterWidth);
}

int32_t Letter::AtlasY() const {
    return CheckedMul((LetterToWriteAscii + 1) / 50, env_->Settings.LetterHeight);
}

void Letter::DrawFrom(const std::shared_ptr<DrawSurface>& strip, uint8_t opacity) {
    if (!BackBuffer || !strip) return;
    BackBuffer->DrawPictureDC(BackBuffer->DC(), Left, Top, Wid, Hei, strip->DC(), AtlasX(), AtlasY(),
                              env_->Settings.LetterWidth, env_->Settings.LetterHeight, kSrcCopy,
                              opacity);
}

void Letter::WriteLetter() {
    const SaverSettingsRecord& s = env_->Settings;
    FrameCount = CheckedAdd(FrameCount, 1);

    if (!NoChange &&
        static_cast<int64_t>(TickDiff(env_->Clock.Now(), LastChangeTick)) >= ChangeInterval) {
        float chance = env_->Rnd.Next() * 100.0f;
        if (static_cast<double>(chance) > s.SukaRate)
            SetRndLetter();
        else
            LetterToWriteAscii = 32;
        LastChangeTick = env_->Clock.Now();
        ChangeInterval = NewChangeInterval();
        RedrawPending = true;
    }

    // A change or an unfinished fade keeps RedrawPending set. With Life 5 and grace 16, such a
    // cell ends at frame 22 however its draws stand.
    if (RedrawPending && FrameCount - LifeGrace > std::max(Life, 0)) {
        EndLife();
        return;
    }

    if (HilightPhase) {
        uint8_t opacity = 255;
        if (SpaceMode) {
            // With Alpha, a space draws at 64 for three frames and then once opaque as it
            // finishes; without Alpha it makes only the opaque draw.
            if (FadeStep < 3 && s.Alpha) {
                opacity = 64;
                ++FadeStep;
            } else {
                HilightPhase = false;
                FadeStep = 0;
                Finished = true;
            }
        } else {
            HilightPhase = false;
            if (Attention) {
                RedrawPending = false;
                if (!s.CommitSuicide) Finished = true;
            } else {
                // The normal-strip draw follows in the next frame.
                RedrawPending = true;
            }
        }
        DrawFrom(HilightLetters, opacity);
        return;
    }

    if (RedrawPending && !Attention) {
        uint8_t opacity = 255;
        if (!s.Alpha) {
            RedrawPending = false;
        } else if (FadeStep < 3) {
            opacity = 128;
            ++FadeStep;
        } else {
            RedrawPending = false;
            FadeStep = 0;
        }
        DrawFrom(NormalLetters, opacity);
        return;
    }

    // Reached only in a frame with nothing to draw.
    if (FrameCount > Life && !Finished) EndLife();
}

void Letter::EndLife() {
    // With CommitSuicide, a letter cell or an attention cell becomes a space that highlights again
    // with a fresh frame count; any other cell finishes outright.
    if ((!SpaceMode || Attention) && env_->Settings.CommitSuicide) {
        LetterToWriteAscii = 32;
        NoChange = true;
        SpaceMode = true;
        RedrawPending = false;
        HilightPhase = true;
        FrameCount = 0;
        FadeStep = 0;
    } else {
        Finished = true;
    }
}

Letter::Snapshot Letter::Inspect() const {
    return {ChangeInterval, FrameCount, LastChangeTick, RedrawPending, HilightPhase, FadeStep};
}

}  // namespace zarnek::reference
