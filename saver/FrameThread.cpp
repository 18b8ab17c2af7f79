/*
 * Runs one piece of work at a time on its own thread, handed over through the auto-reset events
 * asked_ and done_.
 */
#include "saver/FrameThread.h"

#include <system_error>

namespace zarnek {

FrameThread::FrameThread() {
    // The check comes before the thread starts, so Run never waits on a missing event.
    if (!asked_ || !done_) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    thread_ = std::thread([this] { Run(); });
}

FrameThread::~FrameThread() {
    // Setting ending_ before the signal makes the woken thread return instead of running work.
    ending_ = true;
    SetEvent(asked_.get());
    thread_.join();
}

void FrameThread::Start(std::function<void()> work) {
    work_ = std::move(work);
    SetEvent(asked_.get());  // the events order every access to the fields between the threads
}

void FrameThread::Run() {
    for (;;) {
        WaitForSingleObject(asked_.get(), INFINITE);
        if (ending_) return;
        try {
            work_();
        } catch (...) {
            error_ = std::current_exception();
        }
        // Clearing work_ before signalling releases what it held before the next Start.
        work_ = nullptr;
        SetEvent(done_.get());
    }
}

}  // namespace zarnek
