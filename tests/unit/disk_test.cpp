// Folder listing, file sizes and folder totals on fixture trees built in a
// fresh temporary folder.
//
// Some tests need a process of their own: a lower open-files limit, an
// unprivileged user, or a tracer that changes the tree at a chosen system
// call of the walk. Those run in a forked child that reports back through a
// pipe. A watchdog ends the whole program if anything blocks.

#include "disk_test_helpers.h"
#include "walk_paths.h"

namespace {

using namespace disk_test;

// The FileSizes tests below are value-parameterized (TEST_P), so they run only under the
// parameters this instantiation supplies.
ON_BOTH_PATHS(FileSizes);

// ---------------------------------------------------------------------------
// Watchdog: a FIFO opened by mistake blocks forever; the program must end.

class Watchdog : public testing::Environment {
public:
    void SetUp() override {
        // A global environment's SetUp runs once before the first test, so the 120 s limit covers
        // the whole run, not each test.
        watchdog::Arm(120, "disk_test: watchdog: still running after 120 s, giving up");
    }
};

// Registering from a namespace-scope initializer puts the environment in place before
// RUN_ALL_TESTS; googletest takes ownership of the object, and the constant exists only for that
// side effect.
[[maybe_unused]] testing::Environment* const kWatchdog =
    testing::AddGlobalTestEnvironment(new Watchdog);

// ---------------------------------------------------------------------------
// ListFolder

TEST(ListFolder, ReportsEveryEntryWithItsKindAndHiddenFlag) {
    TempTree tree;
    tree.MakeFolder("f/sub");
    tree.MakeFolder("f/.hiddendir");
    tree.MakeFile("f/plain.txt", 10);
    tree.MakeFile("f/.hidden", 3);
    tree.MakeFile("f/sub/not-listed", 1);
    // Links are expected as non-folders even when they lead to a folder: the listing reports the
    // entry itself, not what it points at.
    tree.MakeSymlink("f/link-to-folder", "sub");
    tree.MakeSymlink("f/.link-to-hidden-folder", ".hiddendir");
    tree.MakeSymlink("f/link-to-file", "plain.txt");
    tree.MakeSymlink("f/dangling", "nowhere");
    tree.MakeFifo("f/fifo");
    tree.MakeSocket("f/socket");
    // A name with invalid bytes and a newline must come back byte for byte, with no decoding or
    // splitting on lines.
    tree.MakeFolder("f/\xff\xfe raw\nbytes");
    // A leading ".." counts as hidden like any leading dot; only the "." and ".." entries
    // themselves are left out.
    tree.MakeFile("f/..double-dot-prefixed", 1);

    std::vector<disk::Entry> entries(3);  // stale contents are dropped
    ASSERT_TRUE(disk::ListFolder(tree.Path("f"), entries));
    const Listing expected = {
        {"sub", true, false},
        {".hiddendir", true, true},
        {"plain.txt", false, false},
        {".hidden", false, true},
        {"link-to-folder", false, false},
        {".link-to-hidden-folder", false, true},
        {"link-to-file", false, false},
        {"dangling", false, false},
        {"fifo", false, false},
        {"socket", false, false},
        {"\xff\xfe raw\nbytes", true, false},
        {"..double-dot-prefixed", false, true},
    };
    // Listing order depends on the file system, so entries are compared as a set; the set also
    // folds duplicates, which the size check below catches.
    EXPECT_EQ(ToSet(entries), expected);
    EXPECT_EQ(entries.size(), expected.size()) << "an entry was listed twice";
}

TEST(ListFolder, EmptyFolderListsNothing) {
    TempTree tree;
    tree.MakeFolder("empty");
    // Starting with two stale elements shows that an empty folder still clears the vector.
    std::vector<disk::Entry> entries(2);
    ASSERT_TRUE(disk::ListFolder(tree.Path("empty"), entries));
    EXPECT_TRUE(entries.empty());
}

TEST(ListFolder, ReachesTheFolderThroughLinks) {
    TempTree tree;
    tree.MakeFile("real/a", 1);
    tree.MakeFolder("real/b");
    tree.MakeSymlink("link", "real");
    tree.MakeSymlink("link2", "link");
    const Listing expected = {{"a", false, false}, {"b", true, false}};
    // A chain of two links, a trailing slash and a doubled slash must all reach the same folder.
    for (const char* path : {"link", "link2", "link/", "real//"}) {
        SCOPED_TRACE(path);
        std::vector<disk::Entry> entries;
        ASSERT_TRUE(disk::ListFolder(tree.Path(path), entries));
        EXPECT_EQ(ToSet(entries), expected);
    }
}

TEST(ListFolder, FailsWithNoEntriesForWhatIsNotAFolder) {
    TempTree tree;
    tree.MakeFile("file", 5);
    tree.MakeSymlink("link-to-file", "file");
    tree.MakeSymlink("dangling", "nowhere");
    tree.MakeSymlink("loop", "loop");
    tree.MakeFifo("fifo");  // opening it for reading would block
    tree.MakeSocket("socket");
    // Each of these must give false and also empty the two-element vector: a missing path, a file
    // with or without a trailing slash, links that end at no folder, a device and an empty path.
    for (const std::string& path :
         {tree.Path("missing"), tree.Path("file"), tree.Path("file/"), tree.Path("link-to-file"),
          tree.Path("dangling"), tree.Path("loop"), tree.Path("fifo"), tree.Path("socket"),
          std::string("/dev/null"), std::string()}) {
        SCOPED_TRACE(path);
        std::vector<disk::Entry> entries(2);
        EXPECT_FALSE(disk::ListFolder(path, entries));
        EXPECT_TRUE(entries.empty());
    }
}

TEST(ListFolder, ReadsALargeFolderAcrossManyBatchesExactlyOnce) {
    TempTree tree;
    tree.MakeFolder("big");
    const int fd = open(tree.Path("big").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // About 700 KB of directory records: many getdents batches.
    Listing expected;
    for (int i = 0; i < 3000; ++i) {
        // Every 7th name starts with a dot (hidden) and every 5th is a folder, so i = 0 and i = 35
        // are both; the 200-character padding makes each record roughly 230 bytes, so 3000 of them
        // fill about 700 KB.
        const std::string name =
            (i % 7 == 0 ? "." : "") + std::to_string(i) + std::string(200, 'n');
        if (i % 5 == 0) {
            ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
            expected.emplace(name, true, i % 7 == 0);
        } else {
            fixture::MakeFileAt(fd, name, 0);
            expected.emplace(name, false, i % 7 == 0);
        }
    }
    close(fd);
    std::vector<disk::Entry> entries;
    ASSERT_TRUE(disk::ListFolder(tree.Path("big"), entries));
    // Equal sizes rule out an entry delivered twice across batches; equal sets rule out one
    // dropped.
    EXPECT_EQ(entries.size(), expected.size());
    EXPECT_EQ(ToSet(entries), expected);
}

// ---------------------------------------------------------------------------
// FileSize

TEST(FileSize, SizeOfTheRegularFileAfterFollowingLinks) {
    TempTree tree;
    tree.MakeFile("regular", 1234);
    tree.MakeFile("empty", 0);
    // 5 GiB + 3 does not fit in 32 bits, so a size truncated anywhere would show here.
    tree.MakeFile("sparse", 5 * GiB + 3);
    tree.MakeFile("invalid-looking", 4294967295ull);
    tree.MakeFile("\x80\xff", 42);
    tree.MakeFolder("folder");
    tree.MakeSymlink("link-to-file", "regular");
    tree.MakeSymlink("link-to-link", "link-to-file");
    tree.MakeSymlink("absolute-link", tree.Path("sparse"));
    tree.MakeSymlink("link-to-folder", "folder");
    tree.MakeSymlink("dangling", "missing");
    tree.MakeSymlink("loop", "loop");
    tree.MakeSymlink("link-to-device", "/dev/null");
    tree.MakeFifo("fifo");
    tree.MakeSymlink("link-to-fifo", "fifo");
    tree.MakeSocket("socket");
    // A hard link is the same regular file, so it reports the original's 1234 bytes.
    tree.MakeHardLink("hard", "regular");

    const struct {
        const char* rel;
        // An empty optional is what FileSize gives for anything that is not a regular file once
        // links are followed; Show prints it as "none".
        std::optional<std::uint64_t> size;
    } cases[] = {
        {"regular", 1234},
        {"empty", 0},
        {"sparse", 5 * GiB + 3},
        {"invalid-looking", 4294967295ull},
        {"\x80\xff", 42},
        {"hard", 1234},
        {"link-to-file", 1234},
        {"link-to-link", 1234},
        {"absolute-link", 5 * GiB + 3},
        {"folder", std::nullopt},
        {"link-to-folder", std::nullopt},
        {"dangling", std::nullopt},
        {"loop", std::nullopt},
        {"link-to-device", std::nullopt},
        {"fifo", std::nullopt},
        {"link-to-fifo", std::nullopt},
        {"socket", std::nullopt},
        {"missing", std::nullopt},
        {"regular/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        // Comparing the Show strings prints readable values, "none" included, when a case fails.
        EXPECT_EQ(Show(disk::FileSize(tree.Path(c.rel))), Show(c.size));
    }
    EXPECT_EQ(Show(disk::FileSize("/dev/null")), "none");
    EXPECT_EQ(Show(disk::FileSize("")), "none");
}

// ---------------------------------------------------------------------------
// FileSizesAt: the file pass of a listing, every file asked at once

// Each answer is FileSizeAt's for the same name, in the order asked, whatever
// the entry is; asked twice, a name is sized twice.
TEST_P(FileSizes, EachAsFileSizeAtInTheOrderAsked) {
    TempTree tree;
    tree.MakeFile("f/small", 10);
    tree.MakeFile("f/.hidden", 3);
    tree.MakeFile("f/empty", 0);
    tree.MakeFile("f/big", 5 * GiB + 1);
    tree.MakeFile("f/sub/inner", 7);
    tree.MakeFile("outside", 1234);
    tree.MakeSymlink("f/link", "small");
    tree.MakeSymlink("f/out", "../outside");
    tree.MakeSymlink("f/to-folder", "sub");
    tree.MakeSymlink("f/dangling", "missing");
    tree.MakeFifo("f/fifo");
    tree.MakeSocket("f/socket");
    // The names include a repeat ("small"), a path with a slash ("sub/inner"), a 300-character
    // name, longer than Linux allows for one name, and an empty name.
    const std::vector<std::string> names = {
        "small",    "big",   "link",   "out",       "to-folder",
        "dangling", "fifo",  "socket", "sub",       "missing",
        ".hidden",  "empty", "small",  "sub/inner", std::string(300, 'n'),
        "",
    };
    std::vector<std::string> many;  // also more names than the ring takes at once
    // Forty copies of the 16 names make 640 requests in one call.
    for (int i = 0; i < 40; ++i) many.insert(many.end(), names.begin(), names.end());
    const disk::Folder folder = disk::Folder::Open(tree.Path("f"));
    ASSERT_TRUE(folder.IsOpen());
    for (const std::vector<std::string>& askedNames : {names, many}) {
        const std::vector<std::string>* asked = &askedNames;
        const auto sizes = disk::FileSizesAt(folder, *asked);
        ASSERT_EQ(sizes.size(), asked->size());
        for (std::size_t i = 0; i < asked->size(); ++i) {
            SCOPED_TRACE((*asked)[i].substr(0, 20));
            // Each batched answer must equal what a lone FileSizeAt call gives for the same name.
            EXPECT_EQ(Show(sizes[i]), Show(disk::FileSizeAt(folder, (*asked)[i])));
        }
        // The first six answers are pinned down as well: small 10, big 5 × 1073741824 + 1 =
        // 5368709121, link to small 10, out 1234, and the folder link and dangling link none.
        EXPECT_EQ(Show(sizes[0]) + " " + Show(sizes[1]) + " " + Show(sizes[2]) + " " +
                      Show(sizes[3]) + " " + Show(sizes[4]) + " " + Show(sizes[5]),
                  "10 5368709121 10 1234 none none");
    }
    // An empty request gives an empty answer.
    EXPECT_TRUE(disk::FileSizesAt(folder, {}).empty());
}

}  // namespace
