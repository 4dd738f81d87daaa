// What the walk's test sources share: the fixtures and harnesses they use,
// and the small helpers for showing and comparing what a walk gave.
#pragma once

#include "disk.h"
#include "fixture_tree.h"
#include "shown.h"
#include "walk_paths.h"
#include "forked_child.h"
#include "open_descriptors.h"
#include "watchdog.h"
#include "units.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace disk_test {

using fixture::Chain;
using fixture::TempTree;
using forked::Capture;
using forked::ChildBody;
using forked::ChildOutcome;
using forked::kChildSkip;
using forked::RunInChild;
using forked::RunTraced;
using forked::SyscallStop;
using walk_paths::Path;

// ---------------------------------------------------------------------------
// Helpers

using ::Show;  // shown.h

using Listing = std::set<std::tuple<std::string, bool, bool>>;  // name, isFolder, hidden

inline Listing ToSet(const std::vector<disk::Entry>& entries) {
    Listing set;
    for (const disk::Entry& e : entries) set.emplace(e.name, e.isFolder, e.hidden);
    return set;
}

}  // namespace disk_test
