// Tests on both walks: a test suite declared with ON_BOTH_PATHS(Suite) runs
// each of its TEST_P once on the serial walk and once on the walk with
// requests in flight, each forced for the whole process (and so for the
// children it forks). ON_EVERY_WALK_PATH(Suite), for suites of folder
// totals, runs them a third time on the serial walk that hands the rest of
// its walk to the in-flight walk as soon as it has gone into a sub-folder
// (as a walk on a cold disk does). Off the serial walk a test is skipped
// where the kernel grants no io_uring ring; where it does, the walks and
// file passes the test made in this process must have taken the forced path
// (a walk that never went into a sub-folder is not handed over).
#pragma once

#include <gtest/gtest.h>

#include "walk_path.h"

namespace walk_paths {

using disk::walk::Path;
using disk::walk::Taken;

class OnBothPaths : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam() != Path::Serial && !disk::walk::RingGranted())
            GTEST_SKIP() << "the kernel grants no io_uring ring here (a seccomp filter, "
                            "kernel.io_uring_disabled or an old kernel)";
        disk::walk::Force(GetParam());
        disk::walk::NoteTaken(Taken::None);
    }
    void TearDown() override {
        const Taken taken = disk::walk::LastTaken();
        disk::walk::Force(Path::Chosen);
        if (taken == Taken::None) return;
        switch (GetParam()) {
            case Path::InFlight:
                EXPECT_EQ(taken, Taken::InFlight) << "the forced path was not taken";
                break;
            case Path::HandOver:
                EXPECT_TRUE(taken == Taken::HandedOver || taken == Taken::Serial)
                    << "the forced path was not taken";
                break;
            default:
                EXPECT_EQ(taken, Taken::Serial) << "the forced path was not taken";
                break;
        }
    }
};

inline std::string PathName(const testing::TestParamInfo<Path>& info) {
    switch (info.param) {
        case Path::InFlight:
            return "InFlight";
        case Path::HandOver:
            return "HandOver";
        default:
            return "Serial";
    }
}

}  // namespace walk_paths

#define ON_BOTH_PATHS(Suite)                                                                 \
    class Suite : public walk_paths::OnBothPaths {};                                         \
    INSTANTIATE_TEST_SUITE_P(                                                                \
        Paths, Suite, testing::Values(walk_paths::Path::Serial, walk_paths::Path::InFlight), \
        walk_paths::PathName)

#define ON_EVERY_WALK_PATH(Suite)                                                                  \
    class Suite : public walk_paths::OnBothPaths {};                                               \
    INSTANTIATE_TEST_SUITE_P(Paths, Suite,                                                         \
                             testing::Values(walk_paths::Path::Serial, walk_paths::Path::InFlight, \
                                             walk_paths::Path::HandOver),                          \
                             walk_paths::PathName)
