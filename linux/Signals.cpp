#include "linux/Signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>
#include <thread>

namespace zarnek {
namespace {

int stopPipe[2] = {-1, -1};
volatile sig_atomic_t signalled = 0;

void OnStopSignal(int) {
    signalled = 1;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(stopPipe[1], &byte, 1);
}

}  // namespace

bool CatchStopSignals() {
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        if (sigaction(s, &action, nullptr) != 0) return false;
    return true;
}

int StopSignalFd() { return stopPipe[0]; }

bool StopSignalled() { return signalled != 0; }

void EndAfterStopWithin(int graceMs, void (*end)()) {
    std::thread([graceMs, end] {
        pollfd stop{stopPipe[0], POLLIN, 0};
        while (poll(&stop, 1, -1) <= 0 || !(stop.revents & POLLIN)) {
        }
        poll(nullptr, 0, graceMs);
        end();
    }).detach();
}

}  // namespace zarnek
