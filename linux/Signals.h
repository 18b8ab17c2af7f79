#pragma once
// The stop signals (SIGTERM, SIGINT, SIGHUP), caught for any host: a byte in a pipe, which a
// host's wait for events watches beside its display's connection, and a flag, which work that
// waits for nothing (reading the messages) looks at. POSIX only; no display system.

namespace zarnek {

// Catches the stop signals from now on; false when it cannot. Once, before anything else.
bool CatchStopSignals();

// Readable from the first stop signal on (it is never read: it stays readable).
int StopSignalFd();

// Whether a stop signal came.
bool StopSignalled();

// From now on, a stop signal that the program has not answered `graceMs` later calls `end`,
// which ends the process, from a thread of its own: the host's thread may be held in a call it
// cannot leave, such as a round trip to a display server that is busy or grabbed.
void EndAfterStopWithin(int graceMs, void (*end)());

}  // namespace zarnek
