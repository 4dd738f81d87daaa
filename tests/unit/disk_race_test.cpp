// The walk while the tree changes under it, when a read fails part way, and
// on file systems that leave the entry type unknown: a ptrace tracer in a
// forked child changes the tree or the kernel's answers at a chosen system
// call.

#include "disk_test_helpers.h"

namespace {

using namespace disk_test;

ON_EVERY_WALK_PATH(FolderTotalRace);
ON_EVERY_WALK_PATH(ReadFailure);
ON_EVERY_WALK_PATH(UnknownEntryTypes);

// ---------------------------------------------------------------------------
// Changes while the walk runs. A tracer stops the walk when it has listed a
// chosen entry and changes the tree right then, so each race happens the same
// way every run.

// Changes are made when the getdents64 call that lists the chosen entry
// returns, before the walk can use the entry: whichever way the walk then
// uses it (a system call of its own, or a request handed to io_uring, which a
// tracer does not see), it meets the changed entry.

// The names in a getdents64 batch of the traced child ("." and ".." left out).
std::set<std::string> BatchNames(pid_t pid, std::uint64_t address, long bytes) {
    std::string batch(static_cast<std::size_t>(bytes), '\0');
    iovec local{batch.data(), batch.size()};
    iovec remote{reinterpret_cast<void*>(address), batch.size()};
    if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != bytes)
        throw std::runtime_error("cannot read the child's batch");
    std::set<std::string> names;
    for (std::size_t at = 0; at + 19 < batch.size();) {
        unsigned short reclen;
        std::memcpy(&reclen, batch.data() + at + 16, sizeof reclen);
        const std::string name(batch.c_str() + at + 19);
        if (name != "." && name != "..") names.insert(name);
        if (reclen == 0) break;
        at += reclen;
    }
    return names;
}

// The exit of a getdents64 call whose batch lists one of `names`: that name;
// "" for any other stop.
std::string ListedOneOf(const SyscallStop& call, const std::vector<std::string>& names) {
    if (call.entry || call.number != SYS_getdents64 || call.result <= 0) return "";
    const std::set<std::string> listed = BatchNames(call.pid, call.args[1], call.result);
    for (const std::string& name : names) {
        if (listed.count(name) != 0) return name;
    }
    return "";
}

bool ListsEntry(const SyscallStop& call, const std::string& name) {
    return !ListedOneOf(call, {name}).empty();
}

struct RaceCase {
    const char* what;
    const char* watched;  // the entry whose listing triggers the change
    std::function<void(TempTree&)> change;
    // What the changed entry may add: counted as what it is once changed, or 0.
    std::set<std::uint64_t> allowed;
};

TEST_P(FolderTotalRace, EntryChangedBetweenListingAndUse) {
    // Around the watched entries, siblings whose sizes always count.
    auto build = [](TempTree& t) {
        t.MakeFile("walk/a", 1);
        t.MakeFile("walk/b/c", 2);
        t.MakeFile("walk/d/e/f", 4);
        t.MakeFile("walk/z", 8);
        t.MakeFile("walk/y/x", 16);
        t.MakeFile("walk/victim/inside", 1000000);
        t.MakeFile("walk/victim/deeper/inside", 2000000);
        t.MakeFile("walk/vfile", 4000000);
        t.MakeFile("targets/t5", 5);
        t.MakeFile("targets/t555", 555);
        t.MakeFile("targets/t666", 666);
        t.MakeFile("targets/tdir/inside", 777);
        t.MakeFile("targets/t1000", 1000);
        t.MakeSymlink("walk/vlink", "../targets/t1000");
        return std::uint64_t{31};
    };
    const std::vector<RaceCase> cases = {
        {"folder replaced by a file",
         "victim",
         [](TempTree& t) {
             t.Remove("walk/victim");
             t.MakeFile("walk/victim", 5);
         },
         {0, 5}},
        {"folder replaced by a link to a folder",
         "victim",
         [](TempTree& t) {
             t.Remove("walk/victim");
             t.MakeSymlink("walk/victim", "../targets/tdir");
         },
         {0}},
        {"folder replaced by a FIFO",
         "victim",
         [](TempTree& t) {
             t.Remove("walk/victim");
             t.MakeFifo("walk/victim");
         },
         {0}},
        {"folder removed", "victim", [](TempTree& t) { t.Remove("walk/victim"); }, {0}},
        {"folder replaced by another folder",
         "victim",
         [](TempTree& t) {
             t.Rename("walk/victim", "elsewhere/victim");
             t.MakeFile("walk/victim/new", 333);
         },
         {0, 333}},
        {"file removed", "vfile", [](TempTree& t) { t.Remove("walk/vfile"); }, {0}},
        {"file replaced by a folder",
         "vfile",
         [](TempTree& t) {
             t.Remove("walk/vfile");
             t.MakeFile("walk/vfile/inside", 444);
         },
         {0, 444}},
        {"file replaced by a link to a file",
         "vfile",
         [](TempTree& t) {
             t.Remove("walk/vfile");
             t.MakeSymlink("walk/vfile", "../targets/t555");
         },
         {0, 555}},
        {"file replaced by a FIFO",
         "vfile",
         [](TempTree& t) {
             t.Remove("walk/vfile");
             t.MakeFifo("walk/vfile");
         },
         {0}},
        {"link pointed elsewhere",
         "vlink",
         [](TempTree& t) {
             t.Remove("walk/vlink");
             t.MakeSymlink("walk/vlink", "../targets/t666");
         },
         {0, 666}},
        {"link replaced by a folder",
         "vlink",
         [](TempTree& t) {
             t.Remove("walk/vlink");
             t.MakeFile("walk/vlink/inside", 888);
         },
         {0, 888}},
    };
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const std::uint64_t siblings = build(tree);
        // The untouched watched entries keep their own contributions.
        std::uint64_t untouched = 0;
        if (std::string(c.watched) != "victim") untouched += 3000000;
        if (std::string(c.watched) != "vfile") untouched += 4000000;
        if (std::string(c.watched) != "vlink") untouched += 1000;

        const std::string path = tree.Path("walk");
        bool changed = false;
        std::string unavailable, problem;
        const ChildOutcome outcome = RunTraced([&](int&) { return Show(disk::FolderTotal(path)); },
                                               [&](const SyscallStop& call) {
                                                   if (!changed && ListsEntry(call, c.watched)) {
                                                       changed = true;
                                                       c.change(tree);
                                                   }
                                               },
                                               unavailable, problem);
        if (!unavailable.empty()) GTEST_SKIP() << "cannot trace a child here: " << unavailable;
        ASSERT_EQ(problem, "");
        ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.Describe();
        ASSERT_TRUE(changed) << "the walk never listed " << c.watched;
        const std::uint64_t total = std::strtoull(outcome.output.c_str(), nullptr, 10);
        ASSERT_GE(total, siblings + untouched)
            << "an unchanged entry went missing: " << outcome.output;
        EXPECT_EQ(c.allowed.count(total - siblings - untouched), 1u)
            << "the changed entry added " << total - siblings - untouched;
    }
}

// Two deep chains side by side in one folder, each deeper than the walk keeps
// handles open for; each chain has a second folder at every level, so the
// walk has to come back to every level. The first chain's files are 1 byte,
// the second's 1,000,000, so the total tells the chains apart. The tests
// change the tree when the walk reaches the bottom of whichever chain it
// takes first.
struct TwoChains {
    static constexpr std::size_t kDepth = 150;
    std::uint64_t small = 0, large = 0;

    explicit TwoChains(TempTree& t) {
        small = t.MakeChain("walk/j/A", {kDepth, "c", 1, true});
        large = t.MakeChain("walk/j/B", {kDepth, "c", 1000000, true});
        t.MakeFolder(Deepest("walk/j/A") + "/bottomA");
        t.MakeFolder(Deepest("walk/j/B") + "/bottomB");
        t.MakeFolder("outside");
    }
    static std::string Deepest(const std::string& rel) {
        std::string path = rel;
        for (std::size_t i = 0; i < kDepth; ++i) path += "/c";
        return path;
    }
};

// The walk of "walk" in a traced child over TwoChains, the tree changed by
// `change` when the walk lists the bottom of whichever chain it takes first
// ("A" or "B", which `change` is given). Run skips the test where no child
// can be traced and fails it when the walk did not run to its end or never
// reached a bottom; Stopped() tells the test not to go on.
struct ChainRace {
    // The chain taken first.
    std::string first;
    // The walk's total, and the part of it that the chain not taken first
    // gave (the chains' files are 1 and 1,000,000 bytes).
    std::uint64_t total = 0;
    std::uint64_t other = 0;

    void Run(TempTree& tree, const std::function<void(const std::string& first)>& change) {
        const std::string path = tree.Path("walk");
        std::string unavailable, problem;
        const ChildOutcome outcome =
            RunTraced([&](int&) { return Show(disk::FolderTotal(path)); },
                      [&](const SyscallStop& call) {
                          const std::string bottom =
                              first.empty() ? ListedOneOf(call, {"bottomA", "bottomB"}) : "";
                          if (!bottom.empty()) {
                              first = bottom.substr(6);
                              change(first);
                          }
                      },
                      unavailable, problem);
        if (!unavailable.empty()) GTEST_SKIP() << "cannot trace a child here: " << unavailable;
        ASSERT_EQ(problem, "");
        ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.Describe();
        ASSERT_FALSE(first.empty()) << "the walk never reached the bottom of a chain";
        total = std::strtoull(outcome.output.c_str(), nullptr, 10);
        other = first == "A" ? total / 1000000 * 1000000 : total % 1000000;
    }

    static bool Stopped() { return testing::Test::IsSkipped() || testing::Test::HasFatalFailure(); }
};

TEST_P(FolderTotalRace, FolderReachedAgainAfterItsPathMoved) {
    TempTree tree;
    TwoChains chains(tree);
    ChainRace race;
    race.Run(tree,
             [&](const std::string& first) { tree.Rename("walk/j/" + first, "outside/" + first); });
    if (race.Stopped()) return;
    const std::string& first = race.first;
    const std::uint64_t total = race.total;
    // j itself stayed where it was: the other chain counts in full. The moved
    // chain counts what was reached of it, at most all of it.
    const std::uint64_t other = race.other;
    const std::uint64_t moved = total - other;
    EXPECT_EQ(other, first == "A" ? chains.large : chains.small) << "total " << total;
    EXPECT_LE(moved, first == "A" ? chains.small : chains.large) << "total " << total;
}

TEST_P(FolderTotalRace, FolderSwappedWhileAwayIsNotWalked) {
    TempTree tree;
    TwoChains chains(tree);
    ChainRace race;
    race.Run(tree, [&](const std::string& first) {
        const std::string other = first == "A" ? "B" : "A";
        // j goes away with the chain not yet walked, and a new j with
        // a decoy of that chain takes its place (made before the old
        // one is deleted, so it cannot reuse its inode).
        tree.Rename("walk/j/" + first, "outside/" + first);
        tree.Rename("walk/j", "outside/oldj");
        tree.MakeFile("walk/j/" + other + "/decoy", first == "A" ? 7000000 : 7);
        tree.Remove("outside/oldj");
    });
    if (race.Stopped()) return;
    const std::string& first = race.first;
    const std::uint64_t total = race.total;
    const std::uint64_t other = race.other;
    EXPECT_EQ(other, 0u) << "total " << total << ": the walk went on in a folder that replaced j";
    EXPECT_LE(total - other, first == "A" ? chains.small : chains.large) << "total " << total;
}

// The names of a folder's two entries, in the order they are listed.
std::pair<std::string, std::string> ListedOrder(const std::string& path) {
    std::vector<disk::Entry> entries;
    if (!disk::ListFolder(path, entries) || entries.size() != 2)
        throw std::runtime_error("expected two entries in " + path);
    return {entries[0].name, entries[1].name};
}

// The walk holds on to the folders it is inside, not to their paths: a folder
// renamed while the walk is deep beneath it, with its handle given up long
// before, is reached again from beneath (1,500 levels up) and walked to the
// end.
TEST_P(FolderTotalRace, FolderRenamedWhileTheWalkIsDeepBeneathIsWalkedToTheEnd) {
    TempTree tree(fixture::MemoryTempParent());
    // j holds X, walked first, and Y, left for later. Roles go by the order
    // in which each folder lists its two sub-folders.
    tree.MakeFolder("walk/j/p");
    tree.MakeFolder("walk/j/q");
    const auto [x, y] = ListedOrder(tree.Path("walk/j"));
    tree.MakeFile("walk/j/" + y + "/f", 1000000);
    std::uint64_t expected = 1000000;
    // X holds a comb, walked first: 40 levels, each with a second folder to
    // come back for, more than the walk keeps handles open for; then a
    // chain of 1,500 levels with nothing to come back for.
    const std::string xRel = "walk/j/" + x;
    tree.MakeFolder(xRel + "/m");
    tree.MakeFolder(xRel + "/n");
    const auto [comb, chain] = ListedOrder(tree.Path(xRel));
    std::string level = xRel + "/" + comb;
    for (int i = 0; i < 40; ++i) {
        tree.MakeFolder(level + "/a");
        tree.MakeFolder(level + "/b");
        const auto [deeper, later] = ListedOrder(tree.Path(level));
        tree.MakeFile(level + "/" + later + "/f", 1);
        expected += 1;
        level += "/" + deeper;
    }
    expected += tree.MakeChain(xRel + "/" + chain, {1500, "d", 2, false});
    std::string bottom = xRel + "/" + chain;
    for (int i = 0; i < 1500; ++i) bottom += "/d";
    tree.MakeFolder(bottom + "/bottom");

    const std::string path = tree.Path("walk");
    bool renamed = false;
    std::string unavailable, problem;
    const ChildOutcome outcome = RunTraced([&](int&) { return Show(disk::FolderTotal(path)); },
                                           [&](const SyscallStop& call) {
                                               if (!renamed && ListsEntry(call, "bottom")) {
                                                   renamed = true;
                                                   tree.Rename("walk/j", "walk/j-renamed");
                                               }
                                           },
                                           unavailable, problem);
    if (!unavailable.empty()) GTEST_SKIP() << "cannot trace a child here: " << unavailable;
    ASSERT_EQ(problem, "");
    ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.Describe();
    ASSERT_TRUE(renamed) << "the walk never reached the bottom";
    EXPECT_EQ(outcome.output, Show(expected));
}

// ---------------------------------------------------------------------------
// Reading that fails part way: the tracer makes one getdents64 call fail.

// A folder of 1,200 long-named entries (several batches): files of i bytes
// and, every tenth, a sub-folder holding a file of 1,000,000 + i bytes.
std::map<std::string, std::uint64_t> MakeManyEntries(TempTree& tree, const std::string& rel) {
    tree.MakeFolder(rel);
    std::map<std::string, std::uint64_t> sizes;
    for (int i = 0; i < 1200; ++i) {
        const std::string name = std::to_string(i) + std::string(150, 'e');
        if (i % 10 == 0) {
            tree.MakeFile(rel + "/" + name + "/inside", 1000000 + static_cast<std::uint64_t>(i));
            sizes[name] = 1000000 + static_cast<std::uint64_t>(i);
        } else {
            tree.MakeFile(rel + "/" + name, static_cast<std::uint64_t>(i));
            sizes[name] = static_cast<std::uint64_t>(i);
        }
    }
    return sizes;
}

struct FailedRead {
    std::string output;            // what the child reported
    std::set<std::string> before;  // names delivered before the failure
    bool failed = false;           // the failure was made
};

// Runs `body` traced, making the getdents64 call number `failing` (counting
// from 1) fail with EIO.
FailedRead RunWithFailingRead(const ChildBody& body, int failing, std::string& unavailable) {
    FailedRead result;
    int calls = 0;
    std::string problem;
    const ChildOutcome outcome = RunTraced(
        body,
        [&](SyscallStop& call) {
            if (call.entry || call.number != SYS_getdents64 || result.failed) return;
            if (++calls == failing) {
                call.replaceResult = -EIO;
                result.failed = true;
            } else if (call.result > 0) {
                for (const std::string& name : BatchNames(call.pid, call.args[1], call.result))
                    result.before.insert(name);
            }
        },
        unavailable, problem);
    if (!problem.empty()) throw std::runtime_error(problem);
    if (unavailable.empty() && !(outcome.exited && outcome.status == 0))
        throw std::runtime_error("child failed: " + outcome.Describe());
    result.output = outcome.output;
    return result;
}

TEST_P(ReadFailure, EntriesReadBeforeTheFailureStand) {
    TempTree tree;
    const auto sizes = MakeManyEntries(tree, "many");
    const std::string path = tree.Path("many");
    auto listNames = [&](int&) {
        std::vector<disk::Entry> entries;
        if (!disk::ListFolder(path, entries)) return std::string("fails");
        std::string names;
        for (const disk::Entry& e : entries) names += e.name + "\n";
        return names;
    };

    // The second batch fails: the first batch's entries, and true.
    std::string unavailable;
    const FailedRead list = RunWithFailingRead(listNames, 2, unavailable);
    if (!unavailable.empty()) GTEST_SKIP() << "cannot trace a child here: " << unavailable;
    ASSERT_TRUE(list.failed) << "the listing took a single batch";
    ASSERT_FALSE(list.before.empty());
    ASSERT_LT(list.before.size(), sizes.size());
    std::set<std::string> listed;
    for (std::size_t at = 0, end; (end = list.output.find('\n', at)) != std::string::npos;
         at = end + 1)
        listed.insert(list.output.substr(at, end - at));
    EXPECT_EQ(listed, list.before);

    // The first batch fails: an empty listing, still true.
    const FailedRead none = RunWithFailingRead(listNames, 1, unavailable);
    ASSERT_TRUE(none.failed);
    EXPECT_EQ(none.output, "");

    // The total: what the first batch named, sub-folders walked in full.
    auto total = [&](int&) { return Show(disk::FolderTotal(path)); };
    const FailedRead walk = RunWithFailingRead(total, 2, unavailable);
    ASSERT_TRUE(walk.failed);
    std::uint64_t expected = 0;
    std::size_t named = 0;
    for (const auto& [name, size] : sizes) {
        if (walk.before.count(name) != 0) {
            expected += size;
            ++named;
        }
    }
    ASSERT_GT(named, 0u);
    ASSERT_LT(named, sizes.size());
    EXPECT_EQ(walk.output, Show(expected));
    EXPECT_EQ(RunWithFailingRead(total, 1, unavailable).output, "0");
}

// ---------------------------------------------------------------------------
// File systems that leave the entry type unknown (DT_UNKNOWN): the tracer
// blanks the type of every entry getdents64 delivers to the child.

void BlankTypes(pid_t pid, std::uint64_t address, long bytes) {
    std::string batch(static_cast<std::size_t>(bytes), '\0');
    iovec local{batch.data(), batch.size()};
    iovec remote{reinterpret_cast<void*>(address), batch.size()};
    if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != bytes)
        throw std::runtime_error("cannot read the child's batch");
    for (std::size_t at = 0; at + 19 < batch.size();) {
        unsigned short reclen;
        std::memcpy(&reclen, batch.data() + at + 16, sizeof reclen);
        batch[at + 18] = DT_UNKNOWN;
        if (reclen == 0) break;
        at += reclen;
    }
    if (process_vm_writev(pid, &local, 1, &remote, 1, 0) != bytes)
        throw std::runtime_error("cannot write the child's batch");
}

TEST_P(UnknownEntryTypes, KindsComeFromTheEntriesThemselves) {
    TempTree tree;
    tree.MakeFile("t/file", 10);
    tree.MakeFile("t/.hidden", 20);
    tree.MakeFile("t/sub/inner", 300);
    tree.MakeFile("t/sub/deeper/inner", 4000);
    tree.MakeSymlink("t/link-to-file", "file");
    tree.MakeSymlink("t/link-to-folder", "sub");
    tree.MakeSymlink("t/dangling", "missing");
    tree.MakeFifo("t/fifo");
    tree.MakeSocket("t/socket");
    const std::string path = tree.Path("t");
    auto report = [&](int&) {
        std::vector<disk::Entry> entries;
        std::string text = disk::ListFolder(path, entries) ? "" : "fails";
        for (const auto& [name, isFolder, hidden] : ToSet(entries))
            text += name + (isFolder ? "/" : "") + (hidden ? "(h) " : " ");
        return text + "total " + Show(disk::FolderTotal(path));
    };
    int dummy = 0;
    const std::string plain = report(dummy);
    ASSERT_EQ(plain,
              ".hidden(h) dangling fifo file link-to-file link-to-folder socket sub/ total 4340");

    int blanked = 0;
    std::string unavailable, problem;
    const ChildOutcome outcome = RunTraced(
        report,
        [&](SyscallStop& call) {
            if (!call.entry && call.number == SYS_getdents64 && call.result > 0) {
                BlankTypes(call.pid, call.args[1], call.result);
                ++blanked;
            }
        },
        unavailable, problem);
    if (!unavailable.empty()) GTEST_SKIP() << "cannot trace a child here: " << unavailable;
    ASSERT_EQ(problem, "");
    ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.Describe();
    ASSERT_GE(blanked, 3) << "the listing, the folder and its sub-folders were read";
    EXPECT_EQ(outcome.output, plain);
}

}  // namespace
