#include "saver/WorkTeam.h"

#include <utility>

namespace zarnek {

WorkTeam::WorkTeam(size_t helpers) {
    helpers_.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) helpers_.emplace_back(&WorkTeam::Help, this);
}

WorkTeam::~WorkTeam() {
    {
        MutexLock hold(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

bool WorkTeam::TakeOne() {
    const std::function<void(size_t)>* task;
    size_t part;
    {
        MutexLock hold(lock_);
        if (!task_ || next_ == count_) return false;
        task = task_;
        part = next_++;
    }
    std::exception_ptr error;
    try {
        (*task)(part);
    } catch (...) {
        error = std::current_exception();
    }
    MutexLock hold(lock_);
    if (error && !error_) error_ = std::move(error);
    if (++finished_ == count_) changed_.notify_all();
    return true;
}

void WorkTeam::Help() {
    for (;;) {
        {
            MutexLock hold(lock_);
            while (!ending_ && !(task_ && next_ < count_)) changed_.wait(lock_);
            if (ending_) return;
        }
        TakeOne();
    }
}

void WorkTeam::Run(size_t count, const std::function<void(size_t)>& task) {
    if (count == 0) return;
    {
        MutexLock hold(lock_);
        task_ = &task;
        count_ = count;
        next_ = finished_ = 0;
        error_ = nullptr;
    }
    if (count > 1) changed_.notify_all();
    while (TakeOne()) {
    }
    std::exception_ptr error;
    {
        MutexLock hold(lock_);
        while (finished_ != count_) changed_.wait(lock_);
        task_ = nullptr;
        error = std::exchange(error_, nullptr);
    }
    if (error) std::rethrow_exception(error);
}

size_t CoresToUse(size_t cores) {
    if (cores) return cores;
    const unsigned found = std::thread::hardware_concurrency();
    return found ? found : 1;
}

}  // namespace zarnek
