#pragma once
// Who may touch what, checked twice: clang's thread-safety analysis reads the annotations at
// compile time (-Wthread-safety), and a Sequence asserts at run time, in builds that keep
// assertions, that the thread touching the data it guards owns it at that moment.

#include <atomic>
#include <cassert>
#include <mutex>
#include <thread>

#if defined(__clang__)
#define ZARNEK_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define ZARNEK_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) ZARNEK_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY ZARNEK_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) ZARNEK_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) ZARNEK_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) ZARNEK_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) ZARNEK_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ZARNEK_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) ZARNEK_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) ZARNEK_THREAD_ATTRIBUTE(assert_capability(x))
#define NO_THREAD_SAFETY_ANALYSIS ZARNEK_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace zarnek {

// std::mutex with the annotations libstdc++ does not carry. Also a BasicLockable, for
// std::condition_variable_any.
class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { m_.lock(); }
    void unlock() RELEASE() { m_.unlock(); }

private:
    std::mutex m_;
};

class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& m) ACQUIRE(m) : m_(m) { m_.lock(); }
    ~MutexLock() RELEASE() { m_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_;
};

// Data that one thread at a time works on, handed from thread to thread explicitly: the thread
// that Enters owns it until it Leaves, and nobody owns it in between.
class CAPABILITY("sequence") Sequence {
public:
    void Enter() ACQUIRE() {
#ifndef NDEBUG
        const std::thread::id nobody{};
        std::thread::id expected = nobody;
        const bool taken = owner_.compare_exchange_strong(expected, std::this_thread::get_id());
        assert(taken && "a thread entered a sequence that another thread owns");
        (void)taken;
#endif
    }
    void Leave() RELEASE() {
#ifndef NDEBUG
        assert(owner_.load() == std::this_thread::get_id() && "a thread left a sequence it does not own");
        owner_.store(std::thread::id{});
#endif
    }
    // The calling thread owns the data now.
    void AssertHeld() const ASSERT_CAPABILITY(this) {
#ifndef NDEBUG
        assert(owner_.load() == std::this_thread::get_id() && "a thread touched data it does not own");
#endif
    }

    // The caller gives the data up for good to the thread that has it now, and touches it no more:
    // the run is over. For the analysis the caller still holds it, as on every other way out.
    void Abandon() ACQUIRE() {}

private:
#ifndef NDEBUG
    std::atomic<std::thread::id> owner_{};
#endif
};

// Owns a sequence for its scope: it is let go on every way out, a throw included.
class SCOPED_CAPABILITY SequenceHold {
public:
    explicit SequenceHold(Sequence& s) ACQUIRE(s) : s_(s) { s_.Enter(); }
    ~SequenceHold() RELEASE() { s_.Leave(); }
    SequenceHold(const SequenceHold&) = delete;
    SequenceHold& operator=(const SequenceHold&) = delete;

private:
    Sequence& s_;
};

}  // namespace zarnek
