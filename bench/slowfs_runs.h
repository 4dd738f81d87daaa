// The walk benchmark's runs on slowfs, the latency-injecting FUSE file system:
// the in-flight walk, the serial walk forced, the walk as it was before (one
// fstatat per file) and du, ncdu and gdu, side by side, time and requests of
// each; and the Start scan's file pass of one flat folder beside the same
// statx requests alone through a bare ring, with the processor time the
// runs took on this side and in slowfs.
#pragma once

#include <string>
#include <vector>

struct SlowFsOptions {
    // Timed runs of the in-flight walk and the in-flight Start scan, for the
    // spread; every other run is made once (each is a fixed count of round
    // trips, many seconds long).
    int repeat = 3;
    // Also the runs that take long: at 5 ms the walk before, du and ncdu;
    // gdu on the flat folder (over a minute at 1 ms).
    bool full = false;
    // Also the in-flight walk at several bounds of requests in flight.
    bool bounds = false;
};

// Builds the trees, mounts them at each latency and prints the figures.
// False when FUSE cannot be mounted here (the reason printed).
bool RunSlowFsBench(const SlowFsOptions& options);
