#pragma once
// A few threads that take a frame's parts side by side with the thread that asks for them: the
// scenes of several monitors, or the bands of one back buffer's lines.

#include <cstddef>
#include <condition_variable>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "saver/ThreadChecks.h"

namespace zarnek {

class WorkTeam {
public:
    // The calling thread and `helpers` threads of the team's own.
    explicit WorkTeam(size_t helpers);
    // Ends the helpers; no Run may be under way.
    ~WorkTeam();
    WorkTeam(const WorkTeam&) = delete;
    WorkTeam& operator=(const WorkTeam&) = delete;

    size_t Size() const { return helpers_.size() + 1; }
    // Runs task(0) .. task(count - 1) on the calling thread and the helpers, each once, and returns
    // when all are done; then raises the first error a task raised. One Run at a time.
    void Run(size_t count, const std::function<void(size_t)>& task) EXCLUDES(lock_);

private:
    void Help() EXCLUDES(lock_);
    // Takes the next part and runs it; false when none is left to take.
    bool TakeOne() EXCLUDES(lock_);

    Mutex lock_;
    std::condition_variable_any changed_;
    const std::function<void(size_t)>* task_ GUARDED_BY(lock_) = nullptr;
    size_t count_ GUARDED_BY(lock_) = 0;
    size_t next_ GUARDED_BY(lock_) = 0;      // the next part to take
    size_t finished_ GUARDED_BY(lock_) = 0;  // parts done
    std::exception_ptr error_ GUARDED_BY(lock_);
    bool ending_ GUARDED_BY(lock_) = false;
    std::vector<std::thread> helpers_;
};

// How many threads a run's frames may use: `cores` when given, else the processor's count.
size_t CoresToUse(size_t cores);

}  // namespace zarnek
