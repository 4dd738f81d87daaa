// Tests on both walks: a test suite declared with ON_BOTH_PATHS(Suite) runs
// each of its TEST_P once on the serial walk and once on the walk with
// requests in flight, each forced for the whole process (and so for the
// children it forks). On the in-flight walk a test is skipped where the
// kernel grants no io_uring ring; where it does, the walks and file passes
// the test made in this process must have taken the forced path.
#pragma once

#include <gtest/gtest.h>

#include "walk_path.h"

namespace walk_paths {

using disk::walk::Path;
using disk::walk::Taken;

class OnBothPaths : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam() == Path::InFlight && !disk::walk::RingGranted())
            GTEST_SKIP() << "the kernel grants no io_uring ring here (a seccomp filter, "
                            "kernel.io_uring_disabled or an old kernel)";
        disk::walk::Force(GetParam());
        disk::walk::NoteTaken(Taken::None);
    }
    void TearDown() override {
        const Taken taken = disk::walk::LastTaken();
        disk::walk::Force(Path::Chosen);
        if (taken != Taken::None) {
            EXPECT_EQ(taken == Taken::InFlight, GetParam() == Path::InFlight)
                << "the forced path was not the one the walk took";
        }
    }
};

inline std::string PathName(const testing::TestParamInfo<Path>& info) {
    return info.param == Path::InFlight ? "InFlight" : "Serial";
}

}  // namespace walk_paths

#define ON_BOTH_PATHS(Suite)                                                                 \
    class Suite : public walk_paths::OnBothPaths {};                                         \
    INSTANTIATE_TEST_SUITE_P(                                                                \
        Paths, Suite, testing::Values(walk_paths::Path::Serial, walk_paths::Path::InFlight), \
        walk_paths::PathName)
