// Folder totals on fixture trees: sums, progress reports, deep trees, long
// paths, open-files limits, unreadable folders, and random trees against GNU
// find's sums; the fallback to the serial walk where io_uring is refused.

#include "disk_test_helpers.h"

namespace {

using namespace disk_test;
using disk_test::Show;

ON_EVERY_WALK_PATH(FolderTotal);

// ---------------------------------------------------------------------------
// FolderTotal

struct TotalCase {
    const char* name;
    // Builds the case beneath `base` (relative to the tree's root).
    std::function<void(TempTree&, const std::string& base)> build;
    std::uint64_t total;
};

TEST_P(FolderTotal, SumsEveryFileBeneathTheFolder) {
    TempTree tree;
    // Link targets outside the cases' folders.
    tree.MakeFile("targets/file", 1000);
    tree.MakeFile("targets/folder/inside", 500);
    tree.MakeFifo("targets/fifo");
    const std::string targets = tree.Path("targets");

    const std::vector<TotalCase> cases = {
        {"empty", [](TempTree&, const std::string&) {}, 0},
        {"only empty files",
         [](TempTree& t, const std::string& b) {
             t.MakeFile(b + "/a", 0);
             t.MakeFile(b + "/sub/b", 0);
             t.MakeFolder(b + "/sub/empty");
         },
         0},
        {"files at every depth",
         [](TempTree& t, const std::string& b) {
             t.MakeFile(b + "/a", 1);
             t.MakeFile(b + "/x/b", 20);
             t.MakeFile(b + "/x/y/c", 300);
             t.MakeFile(b + "/x/y/z/d", 4000);
             t.MakeFile(b + "/w/e", 50000);
         },
         54321},
        {"hidden entries count",
         [](TempTree& t, const std::string& b) {
             t.MakeFile(b + "/.hidden", 10);
             t.MakeFile(b + "/.hiddendir/.f", 20);
             t.MakeFile(b + "/.hiddendir/g", 30);
             t.MakeFile(b + "/visible/.h", 40);
         },
         100},
        {"link to a folder is not walked",
         [&](TempTree& t, const std::string& b) {
             t.MakeFile(b + "/own", 5);
             t.MakeSymlink(b + "/relative", "../../targets/folder");
             t.MakeSymlink(b + "/absolute", targets + "/folder");
             t.MakeSymlink(b + "/up", "..");
             t.MakeSymlink(b + "/self", ".");
         },
         5},
        {"link to a file counts its target",
         [&](TempTree& t, const std::string& b) {
             t.MakeSymlink(b + "/relative", "../../targets/file");
             t.MakeSymlink(b + "/absolute", targets + "/file");
             t.MakeSymlink(b + "/chain", "relative");
         },
         3000},
        {"links to nothing count nothing",
         [&](TempTree& t, const std::string& b) {
             t.MakeSymlink(b + "/dangling", "missing");
             t.MakeSymlink(b + "/loop", "loop");
             t.MakeSymlink(b + "/fifo", targets + "/fifo");
             t.MakeSymlink(b + "/device", "/dev/null");
             t.MakeFile(b + "/own", 7);
         },
         7},
        {"FIFOs and sockets count nothing and are not opened",
         [](TempTree& t, const std::string& b) {
             t.MakeFifo(b + "/fifo");
             t.MakeFifo(b + "/deeper/.fifo");
             t.MakeSocket(b + "/socket");
             t.MakeFile(b + "/deeper/after", 9);
         },
         9},
        {"a file counts each time it is met",
         [](TempTree& t, const std::string& b) {
             t.MakeFile(b + "/a", 300);
             t.MakeHardLink(b + "/sub/a-again", b + "/a");
         },
         600},
        {"sparse file beyond 4 GiB",
         [](TempTree& t, const std::string& b) {
             t.MakeFile(b + "/big", 5 * GiB + 3);
             t.MakeFile(b + "/sub/big2", 4 * GiB);
         },
         9 * GiB + 3},
        {"one file of 4294967295 bytes",
         [](TempTree& t, const std::string& b) { t.MakeFile(b + "/f", 4294967295ull); },
         4294967295ull},
        {"files summing to 4294967295",
         [](TempTree& t, const std::string& b) {
             t.MakeFile(b + "/a/x", 4294967000ull);
             t.MakeFile(b + "/b/c/y", 295);
         },
         4294967295ull},
        {"names that are not UTF-8",
         [](TempTree& t, const std::string& b) {
             t.MakeFile(b + "/\xff\xfe/\x80 file", 42);
             t.MakeFile(b + "/\xc3(", 8);
         },
         50},
    };
    for (const TotalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = std::string("cases/") + c.name;
        tree.MakeFolder(base);
        c.build(tree, base);
        EXPECT_EQ(Show(disk::FolderTotal(tree.Path(base))), Show(c.total));
    }
}

// ---------------------------------------------------------------------------
// Progress reports of the walk

// Every report a walk made, in order: files counted, bytes totalled.
class Recorder : public disk::WalkObserver {
public:
    using Report = std::pair<std::uint64_t, std::uint64_t>;
    void Progress(std::uint64_t files, std::uint64_t bytes) override {
        reports.emplace_back(files, bytes);
    }
    std::vector<Report> reports;
};

std::string Show(const std::vector<Recorder::Report>& reports) {
    std::string text;
    for (const auto& [files, bytes] : reports)
        text += "(" + std::to_string(files) + ", " + std::to_string(bytes) + ") ";
    return text;
}

struct ProgressCase {
    const char* name;
    std::function<void(TempTree&, const std::string& base)> build;
    std::vector<Recorder::Report> reports;
};

// A report after every kWalkReportEntries entries met, whatever they are,
// and one at the end. The serial walk's counts are those of every entry met
// so far; the in-flight walk's those of every answer in so far, never more,
// never going down, and whole at the end.
TEST_P(FolderTotal, ReportsProgressEverySoManyEntriesAndAtTheEnd) {
    static_assert(disk::kWalkReportEntries == 64, "the cases below count in 64s");
    TempTree tree;
    tree.MakeFile("outside/target", 3);
    const std::string target = tree.Path("outside/target");
    auto files = [](TempTree& t, const std::string& folder, int count, std::uint64_t size) {
        for (int i = 0; i < count; ++i) t.MakeFile(folder + "/f" + std::to_string(i), size);
    };
    const std::vector<ProgressCase> cases = {
        {"empty", [](TempTree&, const std::string&) {}, {{0, 0}}},
        {"63 files: only the last report",
         [&](TempTree& t, const std::string& b) { files(t, b, 63, 1); },
         {{63, 63}}},
        {"64 files",
         [&](TempTree& t, const std::string& b) { files(t, b, 64, 1); },
         {{64, 64}, {64, 64}}},
        {"130 files",
         [&](TempTree& t, const std::string& b) { files(t, b, 130, 2); },
         {{64, 128}, {128, 256}, {130, 260}}},
        // The 63 folders are met first, in the starting folder; the first
        // file met inside one of them is the 64th entry.
        {"folders count as entries met",
         [&](TempTree& t, const std::string& b) {
             for (int i = 0; i < 63; ++i) t.MakeFile(b + "/d" + std::to_string(i) + "/f", 5);
         },
         {{1, 5}, {63, 315}}},
        {"entries without a size count as met",
         [&](TempTree& t, const std::string& b) {
             for (int i = 0; i < 35; ++i) t.MakeFifo(b + "/p" + std::to_string(i));
             for (int i = 0; i < 35; ++i) t.MakeSymlink(b + "/l" + std::to_string(i), "missing");
             t.MakeFile(b + "/sub/f", 7);
         },
         {{0, 0}, {1, 7}}},
        {"a link to a file counts as a file",
         [&](TempTree& t, const std::string& b) {
             for (int i = 0; i < 64; ++i) t.MakeSymlink(b + "/l" + std::to_string(i), target);
         },
         {{64, 192}, {64, 192}}},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = std::string("cases/") + c.name;
        tree.MakeFolder(base);
        c.build(tree, base);
        Recorder recorder;
        const auto total = disk::FolderTotal(tree.Path(base), &recorder);
        if (GetParam() == Path::Serial) {
            EXPECT_EQ(Show(recorder.reports), Show(c.reports));
        } else {
            ASSERT_EQ(recorder.reports.size(), c.reports.size()) << Show(recorder.reports);
            EXPECT_EQ(recorder.reports.back(), c.reports.back()) << Show(recorder.reports);
            for (std::size_t i = 0; i < c.reports.size(); ++i) {
                SCOPED_TRACE(Show(recorder.reports));
                EXPECT_LE(recorder.reports[i].first, c.reports[i].first);
                EXPECT_LE(recorder.reports[i].second, c.reports[i].second);
                if (i > 0) {
                    EXPECT_GE(recorder.reports[i].first, recorder.reports[i - 1].first);
                    EXPECT_GE(recorder.reports[i].second, recorder.reports[i - 1].second);
                }
            }
        }
        EXPECT_EQ(Show(total), Show(disk::FolderTotal(tree.Path(base))));
        EXPECT_EQ(Show(total), Show(c.reports.back().second));
    }

    // What has no total is never reported.
    for (const std::string& path : {tree.Path("missing"), target}) {
        Recorder recorder;
        EXPECT_EQ(Show(disk::FolderTotal(path, &recorder)), "none") << path;
        EXPECT_TRUE(recorder.reports.empty()) << path;
    }
}

TEST_P(FolderTotal, NothingUnlessThePathIsAFolder) {
    TempTree tree;
    tree.MakeFile("folder/f", 1000);
    tree.MakeFile("file", 10);
    tree.MakeSymlink("link-to-folder", "folder");
    tree.MakeSymlink("link-to-link", "link-to-folder");
    tree.MakeSymlink("link-to-file", "file");
    tree.MakeSymlink("dangling", "missing");
    tree.MakeFifo("fifo");
    tree.MakeSocket("socket");
    const struct {
        std::string path;
        std::optional<std::uint64_t> total;
    } cases[] = {
        {tree.Path("folder"), 1000},
        {tree.Path("folder/"), 1000},
        {tree.Path("link-to-folder"), 1000},  // the starting folder itself may be a link
        {tree.Path("link-to-link"), 1000},
        {tree.Path("missing"), std::nullopt},
        {tree.Path("file"), std::nullopt},
        {tree.Path("link-to-file"), std::nullopt},
        {tree.Path("dangling"), std::nullopt},
        {tree.Path("fifo"), std::nullopt},
        {tree.Path("socket"), std::nullopt},
        {"/dev/null", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Show(disk::FolderTotal(c.path)), Show(c.total));
    }
}

TEST_P(FolderTotal, DeviceNodesCountNothing) {
    TempTree tree;
    tree.MakeFile("f/own", 11);
    if (mknod(tree.Path("f/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    if (mknod(tree.Path("f/block").c_str(), S_IFBLK | 0600, makedev(7, 200)) != 0)
        GTEST_SKIP() << "cannot make a block device node here: " << std::strerror(errno);
    EXPECT_EQ(Show(disk::FolderTotal(tree.Path("f"))), "11");
    EXPECT_EQ(Show(disk::FileSize(tree.Path("f/null"))), "none");
}

TEST_P(FolderTotal, ReadsLargeFoldersAcrossManyBatches) {
    TempTree tree;
    tree.MakeFolder("big");
    const int fd = open(tree.Path("big").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::uint64_t expected = 0;
    for (int i = 0; i < 2500; ++i) {
        const std::string name = std::to_string(i) + std::string(200, 'f');
        if (i % 5 == 0) {
            // A sub-folder with a long name and one file: the names of the
            // folders still to visit grow long too.
            ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
            const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ASSERT_GE(sub, 0);
            fixture::MakeFileAt(sub, "inside", 1000 + static_cast<std::uint64_t>(i));
            close(sub);
            expected += 1000 + static_cast<std::uint64_t>(i);
        } else {
            fixture::MakeFileAt(fd, name, static_cast<std::uint64_t>(i));
            expected += static_cast<std::uint64_t>(i);
        }
    }
    close(fd);
    EXPECT_EQ(Show(disk::FolderTotal(tree.Path("big"))), Show(expected));
}

TEST_P(FolderTotal, TenThousandLevelsOnAOneMebibyteStack) {
    TempTree tree(fixture::MemoryTempParent());
    const std::uint64_t expected = tree.MakeChain("deep", {10000, "d", 3, true});
    ASSERT_EQ(expected, 60000u);
    const int before = OpenDescriptors();

    struct Job {
        std::string path;
        std::optional<std::uint64_t> total;
    } job{tree.Path("deep"), std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 1 << 20), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      Job* j = static_cast<Job*>(arg);
                      j->total = disk::FolderTotal(j->path);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);

    EXPECT_EQ(Show(job.total), Show(expected));
    EXPECT_EQ(OpenDescriptors(), before) << "the walk left handles open";
}

TEST_P(FolderTotal, PathsLongerThanPathMax) {
    TempTree tree;
    const std::string component(200, 'L');
    const std::uint64_t expected = tree.MakeChain("long", {40, component, 7, true});
    std::string deepest = tree.Path("long");
    for (int i = 0; i < 40; ++i) deepest += "/" + component;
    ASSERT_GT(deepest.size(), static_cast<std::size_t>(PATH_MAX));
    struct stat st;
    ASSERT_NE(stat((deepest + "/f").c_str(), &st), 0) << "the tree is not beyond PATH_MAX";
    EXPECT_EQ(errno, ENAMETOOLONG);

    const int before = OpenDescriptors();
    EXPECT_EQ(Show(disk::FolderTotal(tree.Path("long"))), Show(expected));
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_P(FolderTotal, FiveThousandLevelsUnderLowOpenFilesLimits) {
    TempTree tree(fixture::MemoryTempParent());
    const std::uint64_t expected = tree.MakeChain("deep", {5000, "d", 5, true});
    const std::string path = tree.Path("deep");
    // The usual soft limit of a small desktop session; then the same limit
    // with all but six descriptors taken.
    for (const int spare : {-1, 6}) {
        SCOPED_TRACE(spare < 0 ? "limit 256" : "six descriptors to spare");
        const ChildOutcome outcome = RunInChild([&](int&) {
            const std::string limited = LimitDescriptors(spare);
            if (!limited.empty()) return limited;
            const int before = OpenDescriptors();
            const std::string total = Show(disk::FolderTotal(path));
            return total + " leaked " + std::to_string(OpenDescriptors() - before);
        });
        ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.Describe();
        EXPECT_EQ(outcome.output, Show(expected) + " leaked 0");
    }
}

// The handles open at once, seen from outside: the process's descriptors,
// counted at every progress report of a walk down a 2,000-level tree (every
// 16 levels or so), against the count before the walk. On both walks (the
// in-flight walk opens sub-folders through its ring, where no tracer sees
// the openat; its handles are descriptors all the same).
class HandleSampler : public disk::WalkObserver {
public:
    explicit HandleSampler(int before) : m_Before(before) {}
    void Progress(std::uint64_t, std::uint64_t) override {
        ++samples;
        most = std::max(most, OpenDescriptors() - m_Before);
    }
    int samples = 0, most = 0;

private:
    int m_Before;
};

TEST_P(FolderTotal, KeepsFewHandlesOpenOnADeepTree) {
    TempTree tree(fixture::MemoryTempParent());
    const std::uint64_t expected = tree.MakeChain("deep", {2000, "d", 1, true});
    const int before = OpenDescriptors();
    HandleSampler sampler(before);
    EXPECT_EQ(Show(disk::FolderTotal(tree.Path("deep"), &sampler)), Show(expected));
    ASSERT_GT(sampler.samples, 100);
    EXPECT_LE(sampler.most, 64) << "handles open at once";
    EXPECT_GT(sampler.most, 2) << "no handle was seen: the walk keeps the levels above open";
    EXPECT_EQ(OpenDescriptors(), before) << "handles left open";
}

// A comb 60 levels deep: every level holds four files and five sub-folders,
// the middle one made third going on down, the others leaves with four files
// each. Whatever order the file system lists them in, about two sub-folders
// of every level are still to visit while the walk is beneath it, so the
// walk in flight would open far more ahead than a few dozen unless a bound
// held it. Under a soft limit of 256 it keeps at most 64 handles open at once;
// with only a dozen descriptors to spare it still finishes with the whole
// total.
TEST_P(FolderTotal, WideDeepTreesUnderLowOpenFilesLimits) {
    TempTree tree(fixture::MemoryTempParent());
    std::uint64_t expected = 0;
    std::string level = "comb";
    tree.MakeFolder(level);
    for (int depth = 0; depth < 60; ++depth) {
        const auto files = [&](const std::string& folder) {
            for (std::uint64_t f = 0; f < 4; ++f) {
                tree.MakeFile(folder + "/f" + std::to_string(f), 100 + f);
                expected += 100 + f;
            }
        };
        files(level);
        for (const char* leaf : {"a", "b"}) {
            tree.MakeFolder(level + "/" + leaf);
            files(level + "/" + leaf);
        }
        tree.MakeFolder(level + "/c");
        for (const char* leaf : {"d", "e"}) {
            tree.MakeFolder(level + "/" + leaf);
            files(level + "/" + leaf);
        }
        level += "/c";
    }
    const std::string path = tree.Path("comb");
    for (const int spare : {-1, 12}) {
        SCOPED_TRACE(spare < 0 ? "limit 256" : "a dozen descriptors to spare");
        const ChildOutcome outcome = RunInChild([&](int&) {
            const std::string limited = LimitDescriptors(spare);
            if (!limited.empty()) return limited;
            const int before = OpenDescriptors();
            // Sampled only with handles to spare: the sampler counts them
            // through a handle of its own (and under UndefinedBehaviorSanitizer
            // its first call is checked through a pipe).
            HandleSampler sampler(before);
            const std::string total = Show(disk::FolderTotal(path, spare < 0 ? &sampler : nullptr));
            std::string said = total + " leaked " + std::to_string(OpenDescriptors() - before);
            if (spare < 0 && sampler.most > 64)
                said += " with " + std::to_string(sampler.most) + " handles open at once";
            return said;
        });
        ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.Describe();
        EXPECT_EQ(outcome.output, Show(expected) + " leaked 0");
    }
}

// The serial walk's every open and close, traced: the walk's own count of
// open handles, exactly (every descriptor that an open or openat of the walk
// returns, until it is closed).
TEST(SerialWalk, KeepsFewHandlesOpenOnADeepTreeTraced) {
    TempTree tree(fixture::MemoryTempParent());
    const std::uint64_t expected = tree.MakeChain("deep", {2000, "d", 1, true});
    const std::string path = tree.Path("deep");
    std::set<long> open;
    std::size_t most = 0;
    std::string unavailable, problem;
    const ChildOutcome outcome = RunTraced(
        [&](int&) {
            disk::walk::Force(Path::Serial);
            return Show(disk::FolderTotal(path));
        },
        [&](const SyscallStop& call) {
            if (call.entry) return;
            if ((call.number == SYS_openat || call.number == SYS_open) && call.result >= 0) {
                open.insert(call.result);
                most = std::max(most, open.size());
            } else if (call.number == SYS_close && call.result == 0) {
                open.erase(static_cast<long>(call.args[0]));
            }
        },
        unavailable, problem);
    if (!unavailable.empty()) GTEST_SKIP() << "cannot trace a child here: " << unavailable;
    ASSERT_EQ(problem, "");
    ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.Describe();
    EXPECT_EQ(outcome.output, Show(expected));
    EXPECT_LE(most, 64u) << "handles open at once";
    EXPECT_GT(most, 1u) << "no handle was seen: the tracing missed the walk's calls";
    EXPECT_TRUE(open.empty()) << open.size() << " handles left open";
}

// As an unprivileged user (root reads every folder whatever its mode):
// folders that cannot be opened, or opened but not searched, contribute
// nothing, and the walk goes on with their siblings.
TEST_P(FolderTotal, UnreadableFoldersContributeNothing) {
    TempTree tree;
    tree.MakeFile("walk/open/f", 100);
    tree.MakeFile("walk/locked/f", 5000);
    tree.MakeFile("walk/locked/sub/f", 7000);
    tree.MakeFile("walk/listonly/f", 300);
    tree.MakeFile("walk/listonly/sub/f", 600);
    tree.MakeFile("walk/searchonly/f", 900);
    tree.MakeFile("walk/zafter/f", 11);
    tree.Chmod("walk/locked", 0);
    tree.Chmod("walk/listonly", 0444);
    tree.Chmod("walk/searchonly", 0111);
    ASSERT_EQ(Show(disk::FolderTotal(tree.Path("walk"))), "13911")
        << "as root every folder is read";

    const ChildOutcome outcome = RunInChild([&](int& status) {
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0) {
            status = kChildSkip;
            return std::string("cannot become uid/gid 65534: ") + std::strerror(errno);
        }
        const int probe = open(tree.Path("walk/locked").c_str(), O_RDONLY | O_DIRECTORY);
        if (probe >= 0) {
            close(probe);
            status = kChildSkip;
            return std::string("permission bits are not enforced for uid 65534");
        }
        auto list = [&](const char* rel) {
            std::vector<disk::Entry> entries;
            if (!disk::ListFolder(tree.Path(rel), entries)) return std::string("fails");
            std::string names;
            for (const auto& [name, isFolder, hidden] : ToSet(entries))
                names += name + (isFolder ? "/ " : " ");
            return names;
        };
        std::string report;
        report += "walk=" + Show(disk::FolderTotal(tree.Path("walk")));
        report += " locked=" + Show(disk::FolderTotal(tree.Path("walk/locked")));
        report += " listonly=" + Show(disk::FolderTotal(tree.Path("walk/listonly")));
        report += " searchonly=" + Show(disk::FolderTotal(tree.Path("walk/searchonly")));
        report += " inside-locked=" + Show(disk::FolderTotal(tree.Path("walk/locked/sub")));
        report += " size-in-locked=" + Show(disk::FileSize(tree.Path("walk/locked/f")));
        report += " size-in-searchonly=" + Show(disk::FileSize(tree.Path("walk/searchonly/f")));
        report += " | list-locked: " + list("walk/locked");
        report += " | list-searchonly: " + list("walk/searchonly");
        report += " | list-listonly: " + list("walk/listonly");
        return report;
    });
    if (outcome.exited && outcome.status == kChildSkip) GTEST_SKIP() << outcome.output;
    ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.Describe();
    // A folder that can be read but not searched still lists its names, with
    // their kinds, though nothing in it can be sized.
    EXPECT_EQ(outcome.output,
              "walk=111 locked=0 listonly=0 searchonly=0 inside-locked=none size-in-locked=none "
              "size-in-searchonly=900 | list-locked: fails | list-searchonly: fails "
              "| list-listonly: f sub/ ");
}

// Where the kernel can start no worker thread for the ring (the user is at
// the process limit, RLIMIT_NPROC or a cgroup's pids.max), every request in
// flight comes back ECANCELED: the walk and the file pass ask again on their
// own thread, and the totals and sizes are whole. Root is exempt from the
// process limit, so the child becomes user 65534 first.
TEST_P(FolderTotal, WholeWhenTheKernelCanStartNoWorkerForTheRing) {
    TempTree tree;
    tree.MakeFile("walk/a", 100);
    tree.MakeFile("walk/sub/b", 2000);
    tree.MakeFile("walk/sub/deeper/c", 30000);
    tree.MakeSymlink("walk/link", "a");

    const ChildOutcome outcome = RunInChild([&](int& status) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0)) {
            status = kChildSkip;
            return std::string("cannot become uid/gid 65534: ") + std::strerror(errno);
        }
        const rlimit one{1, 1};
        if (setrlimit(RLIMIT_NPROC, &one) != 0) return std::string("setrlimit failed");
        std::string report = "walk=" + Show(disk::FolderTotal(tree.Path("walk")));
        report += " sub=" + Show(disk::FolderTotal(tree.Path("walk/sub")));
        const disk::Folder folder = disk::Folder::Open(tree.Path("walk"));
        report += " files:";
        for (const auto& size : disk::FileSizesAt(folder, {"a", "link", "sub", "gone"}))
            report += " " + Show(size);
        return report;
    });
    if (outcome.Skipped()) GTEST_SKIP() << outcome.output;
    ASSERT_TRUE(outcome.Succeeded()) << outcome.Describe();
    EXPECT_EQ(outcome.output, "walk=32200 sub=32000 files: 100 100 none none");
}

// ---------------------------------------------------------------------------
// Differential test against GNU find on random trees.

struct RandomTree {
    std::vector<std::string> folders;  // relative paths, the base first
};

RandomTree BuildRandomTree(TempTree& tree, const std::string& base, std::uint32_t seed,
                           int entries) {
    std::mt19937 rng(seed);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    RandomTree result;
    result.folders.push_back(base);
    std::vector<std::string> files;
    tree.MakeFolder(base);
    for (int i = 0; i < entries; ++i) {
        // Mostly a random folder; often the newest one, so chains grow deep.
        const std::string& parent =
            below(3) == 0
                ? result.folders.back()
                : result.folders[below(static_cast<std::uint32_t>(result.folders.size()))];
        std::string name = below(6) == 0 ? "." : "";
        static const char* const stems[] = {
            "a", "b c", "\xff\xfe", "data", "x-y", "\xc3\xa9t\xc3\xa9", "n\nl", "..dots"};
        name += stems[below(8)] + std::to_string(i);
        const std::string rel = parent + "/" + name;
        const std::uint32_t kind = below(100);
        if (kind < 18) {
            tree.MakeFolder(rel);
            result.folders.push_back(rel);
        } else if (kind < 70) {
            std::uint64_t size;
            const std::uint32_t band = below(20);
            if (band < 3)
                size = 0;
            else if (band < 17)
                size = below(100000);
            else if (band < 19)
                size = below(1 << 30) + 1000000ull;
            else
                size = 4 * GiB + below(1 << 30);  // sparse
            tree.MakeFile(rel, size);
            files.push_back(rel);
        } else if (kind < 78 && !files.empty()) {
            // Absolute, or relative to the link's folder.
            const std::string target = files[below(static_cast<std::uint32_t>(files.size()))];
            std::string relative;
            for (char ch : parent) relative += ch == '/' ? "../" : "";
            relative += "../" + target;
            tree.MakeSymlink(rel, below(2) ? tree.Path(target) : relative);
            if (below(2)) files.push_back(rel);  // so links to links appear too
        } else if (kind < 84) {
            tree.MakeSymlink(
                rel, tree.Path(
                         result.folders[below(static_cast<std::uint32_t>(result.folders.size()))]));
        } else if (kind < 88) {
            tree.MakeSymlink(rel, below(2) ? "missing" : name);  // dangling, or a loop
        } else if (kind < 92 && !files.empty()) {
            const std::string target = files[below(static_cast<std::uint32_t>(files.size()))];
            struct stat st;
            if (lstat(tree.Path(target).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                tree.MakeHardLink(rel, target);
            else
                tree.MakeSocket(rel);
        } else if (kind < 96) {
            tree.MakeFifo(rel);
        } else {
            tree.MakeFolder(rel);  // an empty folder, never chosen as a parent
        }
    }
    return result;
}

// GNU find's total of a folder: files, and links whose target is a file
// (counted with the target's size), never walking into links.
const char* const kFindTotal = "find \"$1\" -xtype f -print0 | xargs -0 -r stat -L -c %s";

std::uint64_t FindTotal(const std::string& folder) {
    const std::string out = Capture(kFindTotal, {folder});
    std::uint64_t total = 0;
    const char* p = out.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        total += std::strtoull(p, &end, 10);
        if (end == p) throw std::runtime_error("unexpected output from find: " + out);
        p = end;
        while (*p == '\n') ++p;
    }
    return total;
}

// The same selection of files as kFindTotal, each with its path, from one run
// over a whole tree; the total of any folder in it is the sum over the paths
// beneath that folder (find lists a sub-folder's part of the tree exactly as
// it would when started there).
std::vector<std::pair<std::string, std::uint64_t>> FindSizes(const std::string& root) {
    const std::string out =
        Capture("find \"$1\" -xtype f -print0 | xargs -0 -r stat -L --printf '%s %n\\0'", {root});
    std::vector<std::pair<std::string, std::uint64_t>> sizes;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t space = out.find(' ', at);
        const std::size_t end = out.find('\0', space);
        if (space == std::string::npos || end == std::string::npos)
            throw std::runtime_error("unexpected output from find");
        sizes.emplace_back(out.substr(space + 1, end - space - 1),
                           std::strtoull(out.c_str() + at, nullptr, 10));
        at = end + 1;
    }
    return sizes;
}

// find's view of every folder's immediate entries: name and whether it is a
// folder (find never follows links here).
std::map<std::string, Listing> FindListings(const std::string& root) {
    const std::string out = Capture("find \"$1\" -mindepth 1 -printf '%h\\0%f\\0%y\\0'", {root});
    std::map<std::string, Listing> listings;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\0') {
            fields.push_back(out.substr(start, i - start));
            start = i + 1;
        }
    }
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
        const std::string& name = fields[i + 1];
        listings[fields[i]].emplace(name, fields[i + 2] == "d", name[0] == '.');
    }
    return listings;
}

TEST_P(FolderTotal, MatchesFindOnRandomTrees) {
    for (const std::uint32_t seed : {20240601u, 7u, 99991u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempTree tree;
        const RandomTree random = BuildRandomTree(tree, "r", seed, 1500);
        ASSERT_GT(random.folders.size(), 100u);

        const std::string root = tree.Path("r");
        const auto sizes = FindSizes(root);
        const auto listings = FindListings(root);
        std::uint64_t all = 0;
        for (const auto& file : sizes) all += file.second;
        ASSERT_EQ(all, FindTotal(root));
        ASSERT_GT(all, 4 * GiB) << "the tree should hold sparse files beyond 4 GiB";

        const int before = OpenDescriptors();
        for (const std::string& rel : random.folders) {
            const std::string path = tree.Path(rel);
            SCOPED_TRACE(path);
            std::uint64_t expected = 0;
            for (const auto& [file, size] : sizes) {
                if (file.compare(0, path.size() + 1, path + "/") == 0) expected += size;
            }
            EXPECT_EQ(Show(disk::FolderTotal(path)), Show(expected));

            // Reported: every entry beneath is met once, every file that adds
            // its size is counted, and the counts only grow.
            std::uint64_t filesBeneath = 0, entriesBeneath = 0;
            for (const auto& file : sizes)
                filesBeneath += file.first.compare(0, path.size() + 1, path + "/") == 0;
            for (const auto& [folder, listing] : listings) {
                if (folder == path || folder.compare(0, path.size() + 1, path + "/") == 0)
                    entriesBeneath += listing.size();
            }
            Recorder recorder;
            EXPECT_EQ(Show(disk::FolderTotal(path, &recorder)), Show(expected));
            ASSERT_EQ(recorder.reports.size(), entriesBeneath / disk::kWalkReportEntries + 1);
            EXPECT_EQ(recorder.reports.back(), Recorder::Report(filesBeneath, expected));
            for (std::size_t i = 1; i < recorder.reports.size(); ++i) {
                EXPECT_LE(recorder.reports[i - 1].first, recorder.reports[i].first);
                EXPECT_LE(recorder.reports[i - 1].second, recorder.reports[i].second);
            }

            std::vector<disk::Entry> entries;
            ASSERT_TRUE(disk::ListFolder(path, entries));
            const auto found = listings.find(path);
            EXPECT_EQ(ToSet(entries), found == listings.end() ? Listing() : found->second);
        }
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

// ---------------------------------------------------------------------------
// Where the kernel refuses io_uring (a seccomp sandbox, kernel.io_uring_disabled)
// the in-flight walk falls back to the serial walk: the same totals, the same
// reports, the same file sizes, and no message.

#if defined(__x86_64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kAuditArch = 0;
#endif

// Makes io_uring_setup fail with `error` for this process from now on.
bool RefuseRings(int error) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_io_uring_setup, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(RingRefused, TheInFlightWalkAndTheHandOverFallBackToTheSerialWalk) {
    if (kAuditArch == 0) GTEST_SKIP() << "no seccomp architecture value for this machine";
    TempTree tree;
    const RandomTree random = BuildRandomTree(tree, "r", 4242, 800);
    // Totals of every folder, the reports of the whole walk and the sizes of
    // the top folder's entries, as one text.
    auto report = [&] {
        std::string text;
        for (const std::string& rel : random.folders)
            text += Show(disk::FolderTotal(tree.Path(rel))) + " ";
        Recorder recorder;
        disk::FolderTotal(tree.Path("r"), &recorder);
        text += "| " + Show(recorder.reports) + "|";
        const disk::Folder top = disk::Folder::Open(tree.Path("r"));
        std::vector<disk::Entry> entries;
        disk::ListFolder(top, entries);
        std::vector<std::string> names;
        for (const disk::Entry& e : entries) names.push_back(e.name);
        for (const auto& size : disk::FileSizesAt(top, names)) text += " " + Show(size);
        return text;
    };
    disk::walk::Force(Path::Serial);
    const std::string serial = report();
    disk::walk::Force(Path::Chosen);

    for (const int error : {EPERM, ENOSYS}) {
        SCOPED_TRACE(std::strerror(error));
        const ChildOutcome outcome = RunInChild([&](int& status) {
            if (!RefuseRings(error)) {
                status = forked::kChildSkip;
                return std::string("cannot install a seccomp filter: ") + std::strerror(errno);
            }
            if (disk::walk::RingGranted()) return std::string("a ring was still granted");
            // Forced in flight, and handed over once the serial walk has gone
            // into a sub-folder: the hand-over refused, the serial walk goes
            // on from where it stands.
            std::string text;
            for (const Path path : {Path::InFlight, Path::HandOver}) {
                disk::walk::Force(path);
                const std::string walked = report();
                if (text.empty()) text = walked;
                if (walked != text) text += " | handed over: " + walked;
                if (disk::walk::LastTaken() != disk::walk::Taken::Serial) text += " (not serial)";
            }
            return text;
        });
        if (outcome.Skipped()) GTEST_SKIP() << outcome.output;
        ASSERT_TRUE(outcome.Succeeded()) << outcome.Describe();
        EXPECT_EQ(outcome.output, serial);
    }
}

// Left to choose, a walk of a tree just made (its entries in the cache)
// stays serial; forced to hand over, the serial walk leaves the rest to the
// in-flight walk as it goes into its first sub-folder, several levels above
// the bottom, and the totals and the reports (as many, rising, the last one
// whole) are the serial walk's.
TEST(HandOver, OnlyWhereTheCacheMissesAndWholeWhereItHappens) {
    if (!disk::walk::RingGranted()) GTEST_SKIP() << "the kernel grants no io_uring ring here";
    TempTree tree;
    for (int f = 0; f < 300; ++f) tree.MakeFile("t/top" + std::to_string(f), 3);
    std::string deep = "t";
    for (unsigned level = 0; level < 6; ++level) {
        deep += "/d" + std::to_string(level);
        for (int f = 0; f < 200; ++f) tree.MakeFile(deep + "/f" + std::to_string(f), level + 1u);
        tree.MakeFile("t/side" + std::to_string(level) + "/s", 1000);
    }
    struct Walked {
        std::string total;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
        disk::walk::Taken taken;
    };
    const auto walk = [&](Path path) {
        disk::walk::Force(path);
        Recorder recorder;
        Walked walked{Show(disk::FolderTotal(tree.Path("t"), &recorder)), recorder.reports,
                      disk::walk::LastTaken()};
        disk::walk::Force(Path::Chosen);
        return walked;
    };
    const Walked serial = walk(Path::Serial);
    EXPECT_EQ(serial.total, "11100");

    const Walked chosen = walk(Path::Chosen);
    EXPECT_EQ(chosen.taken, disk::walk::Taken::Serial) << "a warm tree handed over";
    EXPECT_EQ(chosen.total, serial.total);

    const Walked handed = walk(Path::HandOver);
    EXPECT_EQ(handed.taken, disk::walk::Taken::HandedOver);
    EXPECT_EQ(handed.total, serial.total);
    ASSERT_EQ(handed.reports.size(), serial.reports.size()) << Show(handed.reports);
    EXPECT_EQ(handed.reports.back(), serial.reports.back());
    for (std::size_t i = 1; i < handed.reports.size(); ++i) {
        EXPECT_GE(handed.reports[i].first, handed.reports[i - 1].first) << Show(handed.reports);
        EXPECT_GE(handed.reports[i].second, handed.reports[i - 1].second) << Show(handed.reports);
    }
}

}  // namespace
