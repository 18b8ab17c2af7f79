#pragma once
// A thread of the run's own that takes a long frame off the window's thread, so that the window
// goes on answering input while the frame is drawn.

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "saver/ThreadChecks.h"

namespace zarnek {

class FrameWorker {
public:
    // `wake` tells the window's thread, from the worker, that a frame is done; it is not called
    // once the worker is gone.
    explicit FrameWorker(std::function<void()> wake);
    // A frame still under way is left to the worker, which ends once it is done with it and
    // drops what `frame` holds then; otherwise the worker ends now.
    ~FrameWorker();
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    // Hands the worker a frame; no other frame may be under way.
    void Begin(std::function<void()> frame) EXCLUDES(shared_->lock);
    bool Done() const EXCLUDES(shared_->lock);
    // After Done: the frame is over; raises its error.
    void Finish() EXCLUDES(shared_->lock);

private:
    // Shared, so that a worker left with a frame keeps what it needs after this is gone.
    struct Shared {
        Mutex lock;
        std::condition_variable_any changed;
        std::function<void()> frame GUARDED_BY(lock);
        bool done GUARDED_BY(lock) = false;
        std::exception_ptr error GUARDED_BY(lock);
        std::function<void()> wake GUARDED_BY(lock);  // empty once the worker is let go
    };
    static void Run(const std::shared_ptr<Shared>& shared);

    const std::shared_ptr<Shared> shared_;
    std::thread thread_;
    bool busy_ = false;  // a frame was begun and not finished
};

}  // namespace zarnek
