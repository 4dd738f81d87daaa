// How many file descriptors the test process has open: tests that a walk or
// a listing closes every handle it opens compare it before and after.
#pragma once

#include <dirent.h>

// Number of open file descriptors of this process (the count's own listing
// left out); -1 when /proc/self/fd cannot be read.
inline int OpenDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
    return count - 1;  // the listing's own
}
