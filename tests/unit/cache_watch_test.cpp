// When the serial walk's watch on its own calls says the cache misses: call
// times as a warm cache, a cold disk, a busy machine and a tree cold only
// further on give them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "cache_watch.h"

namespace {

using disk::CacheWatch;

constexpr std::uint64_t kUs = 1000;

struct WatchCase {
    const char* name;
    // How long the call of each index takes, in nanoseconds.
    std::function<std::uint64_t(unsigned)> took;
    unsigned calls;
    // The index of the call after which the watch first says the cache
    // misses; -1 for never.
    long missingAfter;
};

TEST(CacheWatch, SaysTheCacheMissesOnlyWhereAWindowWaitedForTheDisk) {
    const unsigned kAfterGap = CacheWatch::kWindow + CacheWatch::kGap;
    const WatchCase cases[] = {
        {"a warm cache", [](unsigned) { return 2 * kUs; }, 20000, -1},
        // 256 calls of 100 us pass 256 x 25 us on the 65th.
        {"a cold disk from the start", [](unsigned) { return 100 * kUs; }, 20000, 64},
        {"one call in 20 reads an inode table block",
         [](unsigned i) { return i % 20 == 0 ? 160 * kUs : 5 * kUs; }, 20000, -1},
        {"one call of 50 ms: the thread lost its processor",
         [](unsigned i) { return i == 3 ? 50000 * kUs : 2 * kUs; }, 20000, -1},
        {"slow disk throughout (10 ms a call)", [](unsigned) { return 10000 * kUs; }, 100, 6},
        {"just under the mean", [](unsigned) { return 25 * kUs; }, 20000, -1},
        // The calls after the first window are not timed until the next
        // window starts, which then passes the mean on its 65th call.
        {"warm where the walk starts, cold further on",
         [=](unsigned i) { return i < CacheWatch::kWindow + 100 ? 2 * kUs : 100 * kUs; }, 20000,
         static_cast<long>(kAfterGap + 64)},
        {"the thread preempted for 30 ms now and then",
         [](unsigned i) { return i % 1000 == 7 ? 30000 * kUs : 2 * kUs; }, 50000, -1},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        CacheWatch watch;
        long missingAfter = -1;
        for (unsigned i = 0; i < c.calls && missingAfter < 0; ++i) {
            if (watch.Timing()) watch.Took(c.took(i));
            if (watch.Missing()) missingAfter = i;
        }
        EXPECT_EQ(missingAfter, c.missingAfter);
    }
}

// Calls made through the watch give their own results, timed or not.
TEST(CacheWatch, MakesEveryCallItTimes) {
    CacheWatch watch;
    std::vector<unsigned> made;
    for (unsigned i = 0; i < 2 * (CacheWatch::kWindow + CacheWatch::kGap); ++i)
        EXPECT_EQ(watch.Make([&] {
            made.push_back(i);
            return i * 3;
        }),
                  i * 3);
    EXPECT_EQ(made.size(), 2 * (CacheWatch::kWindow + CacheWatch::kGap));
    EXPECT_FALSE(watch.Missing());
}

}  // namespace
