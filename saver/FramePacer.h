#pragma once
// When the next frame is due. Frame k of a schedule is due at its start + k x period, so the
// part of a timer tick by which every wait ends late does not add up from frame to frame. Times
// are milliseconds as doubles, read from a clock finer than the tick count.

#include <cstdint>

namespace zarnek {

class FramePacer {
public:
    // A period of zero or less does not pace: every frame follows the last at once.
    explicit FramePacer(double periodMs) : period_(periodMs) {}

    // A new schedule whose first frame is due at `now`.
    void Restart(double now) { due_ = now; }

    // A frame has ended at `now`: the time at which the next one is due. It may lie in the past
    // (start at once); a frame that ended more than a whole period after it moves the schedule to
    // `now` instead, so that a late frame never brings a burst of frames to catch up.
    double FrameEnded(double now);

    double Period() const { return period_; }

private:
    double period_;
    double due_ = 0;
};

// How long a wait for `due` may sleep at `now`, in whole milliseconds: rounded up, so that it
// does not end just before `due` and then spin on zero-length waits; 0 once `due` has come, and
// never more than `cap`, also when `due` never comes.
int64_t WaitMs(double due, double now, int64_t cap);

}  // namespace zarnek
