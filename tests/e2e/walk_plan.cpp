/*
 * Builds the walk fixtures on disk and gives the listings the driver expects to see. The walk
 * tree's root and "alpha" listings leave out hidden names, so the expected totals reflect only
 * what each listing shows. RootAfterVisit starts from RootBeforeVisit and changes only alpha's
 * size and the summary.
 */
#include "walk_plan.h"

namespace e2e {

void BuildWalkTree(fixture::TempTree& tree, const std::string& root) {
    tree.MakeFolder(root + "/alpha/deep");
    tree.MakeFile(root + "/alpha/a.bin", 5000);
    tree.MakeFile(root + "/alpha/deep/b.bin", 3 * MiB);
    // Counted in alpha's first row (603.00 MB) but not listed inside it.
    tree.MakeFile(root + "/alpha/.secret", 600 * MiB);
    tree.MakeFolder(root + "/beta");
    tree.MakeFile(root + "/beta/big.img", 2 * GiB + 1);
    tree.MakeFolder(root + "/empty");
    tree.MakeFolder(root + "/.cache");
    tree.MakeFile(root + "/.cache/cache.db", 1000);
    tree.MakeFile(root + "/notes.txt", 700);
    tree.MakeFile(root + "/photo.jpg", 20000);
    tree.MakeFile(root + "/huge.iso", 5 * GiB);
    tree.MakeFile(root + "/.hidden", 100);
}

void BuildBrowseTree(fixture::TempTree& tree, const std::string& root) {
    tree.MakeFolder(root + "/other");
    tree.MakeFile(root + "/target/inside.bin", 3 * MiB);
}

Listing RootBeforeVisit(const std::string& root) {
    return {root,
            false,
            {{"alpha", "603.00 MB", kSmallFolder, kFolderImage},
             {"beta", "2.00 GB", kLargeFolder, kFolderImage},
             {"empty", "0.00 MB", kSmallFolder, kFolderImage},
             {"notes.txt", " 700 B", kTinyFile, kFileImage},
             {"photo.jpg", "19.53 KB", kKiloFile, kFileImage},
             {"huge.iso", "5.00 GB", kHugeFile, kFileImage}},
            ": 6 items, 7.59 GB total"};
}

// ".secret" is not a row here: 5000 B plus 3 MiB gives the 3.00 MB total.
Listing Alpha(const std::string& root) {
    return {root + "/alpha",
            true,
            {{"deep", "3.00 MB", kSmallFolder, kFolderImage},
             {"a.bin", "4.88 KB", kTinyFile, kFileImage}},
            ": 2 items, 3.00 MB total"};
}

// Alpha's row drops from 603.00 MB to 3.00 MB, the listed sum, so the root total falls by about
// 600 MiB, from 7.59 GB to 7.00 GB.
Listing RootAfterVisit(const std::string& root) {
    Listing listing = RootBeforeVisit(root);
    listing.entries[0].size = "3.00 MB";
    listing.summaryTail = ": 6 items, 7.00 GB total";
    return listing;
}

}  // namespace e2e
