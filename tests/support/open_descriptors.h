// How many file descriptors the test process has open: tests that a walk or
// a listing closes every handle it opens compare it before and after. And a
// low limit on them, for a test body in a child process.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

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

// In a child process: sets the soft limit on open files to 256, the usual
// one of a small desktop session, and with `spare` >= 0 takes all but
// `spare` of the descriptors left (kept open for the child's life). Empty
// when done, else what failed.
inline std::string LimitDescriptors(int spare) {
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 256;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return "setrlimit failed";
    if (spare < 0) return "";
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
    if (errno != EMFILE || taken.size() < static_cast<std::size_t>(spare))
        return "could not take the descriptors";
    for (int i = 0; i < spare; ++i) {
        close(taken.back());
        taken.pop_back();
    }
    return "";
}
