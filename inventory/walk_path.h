// Private to inventory/ (the walk's own files, their tests and benchmarks):
// not for use by the program outside it.
//
// Which walk runs: the serial one (one system call at a time) or the one that
// keeps many requests in flight through io_uring. The in-flight walk goes
// where each request is a round trip to a server or a user-space daemon
// (network and FUSE file systems, told by the file system's type). Elsewhere
// the serial walk starts, and on a local disk it hands the rest of the walk
// to the in-flight walk once its own calls show the cache missing
// (cache_watch.h): where a warm cache answers each call in a microsecond or
// two, or a cold disk answers most of them from the few blocks it has read,
// the ring's bookkeeping would only cost. Tests and benchmarks force a path
// for the whole process.
#pragma once

#include <cstdint>

namespace disk {
namespace walk {

enum class Path {
    Chosen,    // by the file system (the program's only setting)
    Serial,    // always the serial walk
    InFlight,  // always the in-flight walk, where the kernel grants a ring
    // The serial walk, handing the rest to the in-flight walk once it has
    // gone into its first sub-folder, as a chosen walk does once its calls
    // show the cache missing (file passes serial).
    HandOver,
};

// Forces `path` for every walk and file pass of the process from now on.
void Force(Path path);
// The path forced, Path::Chosen where none is.
Path Forced();

// A file system of statfs type `type` is one where requests in flight pay.
bool PaysInFlight(unsigned long type);

// Whether a walk starting on a file system of type `type` (nothing: not
// known) is to try the in-flight path from its start, as chosen or forced.
bool TriesInFlight(unsigned long type, bool known = true);

// Whether a serial walk is to hand the rest of its walk to the in-flight
// walk: once its calls show the cache missing (`atOnce` false), or as soon as
// it has gone into a sub-folder (true, as forced).
bool HandsOver(bool& atOnce);

// The kernel grants this process an io_uring ring with the requests the
// in-flight walk uses (tests skip what needs one where it does not).
bool RingGranted();

// Requests the in-flight path keeps in flight at most (the default is the
// one measured best; benchmarks try others).
unsigned InFlightBound();
void SetInFlightBound(unsigned bound);

// What the latest walk or file pass of the process ran on, for tests to
// check that a forced path was taken (or refused).
enum class Taken { None, Serial, InFlight, HandedOver };
Taken LastTaken();
void NoteTaken(Taken taken);

}  // namespace walk
}  // namespace disk
