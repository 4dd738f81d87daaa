// Private to inventory/ (the walk's own files, their tests and benchmarks):
// not for use by the program outside it.
//
// Which walk runs: the serial one (one system call at a time) or the one that
// keeps many requests in flight through io_uring. The in-flight walk goes
// where each request is a round trip to a server or a user-space daemon
// (network and FUSE file systems, told by the file system's type), and on a
// local disk where the walk's first read shows the cache missing (disk.cpp);
// the serial walk everywhere else, where a warm cache answers each call in a
// microsecond or two and the ring's bookkeeping would only cost. Tests and
// benchmarks force either path for the whole process.
#pragma once

#include <cstdint>

namespace disk {
namespace walk {

enum class Path {
    Chosen,    // by the file system (the program's only setting)
    Serial,    // always the serial walk
    InFlight,  // always the in-flight walk, where the kernel grants a ring
};

// Forces `path` for every walk and file pass of the process from now on.
void Force(Path path);
// The path forced, Path::Chosen where none is.
Path Forced();

// A file system of statfs type `type` is one where requests in flight pay.
bool PaysInFlight(unsigned long type);

// Whether a walk starting on a file system of type `type` (nothing: not
// known) is to try the in-flight path, as chosen or forced.
bool TriesInFlight(unsigned long type, bool known = true);

// The kernel grants this process an io_uring ring with the requests the
// in-flight walk uses (tests skip what needs one where it does not).
bool RingGranted();

// Requests the in-flight path keeps in flight at most (the default is the
// one measured best; benchmarks try others).
unsigned InFlightBound();
void SetInFlightBound(unsigned bound);

// What the latest walk or file pass of the process ran on, for tests to
// check that a forced path was taken (or refused).
enum class Taken { None, Serial, InFlight };
Taken LastTaken();
void NoteTaken(Taken taken);

}  // namespace walk
}  // namespace disk
