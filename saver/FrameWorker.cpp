/*
 * Runs frames on a worker thread that shares one Shared block with the owner. Begin posts a frame,
 * and Run takes it, runs it, and records done and any error before calling wake under the lock.
 * Done polls the result, and Finish rethrows the error. Clearing wake tells the worker to stop.
 */
#include "saver/FrameWorker.h"

#include <utility>

namespace zarnek {

FrameWorker::FrameWorker(std::function<void()> wake) : shared_(std::make_shared<Shared>()) {
    {
        MutexLock hold(shared_->lock);
        shared_->wake = std::move(wake);
    }
    // std::thread copies the shared_ptr, so the worker keeps Shared alive after its owner is gone.
    thread_ = std::thread(&FrameWorker::Run, shared_);
}

FrameWorker::~FrameWorker() {
    {
        MutexLock hold(shared_->lock);
        shared_->wake = nullptr;
    }
    shared_->changed.notify_all();
    if (busy_)
        thread_.detach();
    else
        thread_.join();
}

void FrameWorker::Begin(std::function<void()> frame) {
    busy_ = true;
    {
        MutexLock hold(shared_->lock);
        // done is cleared before the frame is posted, so Done never reports the previous frame.
        shared_->done = false;
        shared_->frame = std::move(frame);
    }
    shared_->changed.notify_all();
}

bool FrameWorker::Done() const {
    MutexLock hold(shared_->lock);
    return shared_->done;
}

void FrameWorker::Finish() {
    busy_ = false;
    std::exception_ptr error;
    {
        MutexLock hold(shared_->lock);
        error = std::exchange(shared_->error, nullptr);
    }
    if (error) std::rethrow_exception(error);
}

void FrameWorker::Run(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        std::function<void()> frame;
        {
            MutexLock hold(shared->lock);
            while (!shared->frame && shared->wake) shared->changed.wait(shared->lock);
            if (!shared->frame) return;
            frame = std::exchange(shared->frame, nullptr);
        }
        std::exception_ptr error;
        try {
            frame();
        } catch (...) {
            error = std::current_exception();
        }
        frame = nullptr;  // what the frame held goes here when the run has let go of it
        MutexLock hold(shared->lock);
        shared->done = true;
        shared->error = std::move(error);
        // A worker left by its destroyed owner ends here after its frame instead of waiting again.
        if (!shared->wake) return;
        shared->wake();
    }
}

}  // namespace zarnek
