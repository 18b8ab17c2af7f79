#pragma once
// A thread of its own for the work of a frame: at stored values far beyond the dialog's a frame
// of millions of streams takes seconds, and the window's thread must answer a key meanwhile.

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "win32/Win32Handles.h"

namespace zarnek {

class FrameThread {
public:
    FrameThread();
    // Only once no work runs: waits for the thread to end.
    ~FrameThread();
    FrameThread(const FrameThread&) = delete;
    FrameThread& operator=(const FrameThread&) = delete;

    // Hands `work` to the thread; one piece at a time. Done() is signalled when it has ended.
    void Start(std::function<void()> work);
    HANDLE Done() const { return done_.get(); }
    // What the work raised, if anything: taken once it is done.
    std::exception_ptr TakeError() { return std::exchange(error_, nullptr); }

private:
    void Run();

    UniqueKernelHandle asked_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    UniqueKernelHandle done_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::function<void()> work_;
    std::exception_ptr error_;
    std::atomic<bool> ending_ = false;
    std::thread thread_;
};

}  // namespace zarnek
