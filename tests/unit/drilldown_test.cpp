// OpenForDrillDown on fixture trees: the folder entered is reached from the
// Start folder one listed name at a time, never through a link, and every
// folder on the way must still be the one recorded for it.
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "disk.h"
#include "drilldown.h"
#include "filenames.h"
#include "fixture_tree.h"
#include "inventory_builder.h"
#include "store.h"

namespace {

// The recorded identity of the folder at `path`, as a listing records it.
std::optional<disk::FolderId> IdOf(const std::string& path) {
    const disk::Folder folder = disk::Folder::Open(path);
    if (!folder.IsOpen()) {
        ADD_FAILURE() << "cannot open " << path;
        return std::nullopt;
    }
    return folder.Id();
}

// An inventory of start (the Start folder, item 0), start/A (1) and
// start/A/B (2), each with the folder recorded as a scan records it.
class Inventory {
public:
    Inventory(const std::string& startPath, const std::string& realStart)
        : m_Store(m_Items, m_Count) {
        InventoryBuilder build(m_Store);
        const long start = build.AddRoot(filenames::FromBytes(startPath));
        const long a = build.AddFolder(start, "A", 0);
        const long b = build.AddFolder(a, "B", 0);
        build.Get(start).folderId = IdOf(realStart);
        build.Get(a).folderId = IdOf(realStart + "/A");
        build.Get(b).folderId = IdOf(realStart + "/A/B");
    }
    ~Inventory() { m_Store.Clear(); }

    ItemStore& Store() { return m_Store; }
    Item& At(long index) { return *m_Store.Find(index); }

private:
    ItemsHash m_Items;
    int m_Count = 0;
    ItemStore m_Store;
};

TEST(DrillDownTest, ReachedOnlyThroughTheTree) {
    struct Case {
        const char* what;
        // Changes the tree (or the inventory) after it was recorded.
        std::function<void(fixture::TempTree&, Inventory&)> change;
        bool opens;
        bool recordedB = true;  // when it opens: the B that was recorded
    };
    const Case cases[] = {
        {"unchanged", [](fixture::TempTree&, Inventory&) {}, true},
        {"A renamed away and back",
         [](fixture::TempTree& t, Inventory&) {
             t.Rename("start/A", "start/away");
             t.Rename("start/away", "start/A");
         },
         true},
        {"the Start folder moved, a link to it at its place (links allowed there)",
         [](fixture::TempTree& t, Inventory&) {
             t.Rename("start", "moved");
             t.MakeSymlink("start", "moved");
         },
         true},
        {"A moved outside, a link to it at its place",
         [](fixture::TempTree& t, Inventory&) {
             t.Rename("start/A", "outside/A");
             t.MakeSymlink("start/A", t.Path("outside/A"));
         },
         false},
        {"B swapped for a link to itself",
         [](fixture::TempTree& t, Inventory&) {
             t.Rename("start/A/B", "start/A/realB");
             t.MakeSymlink("start/A/B", "realB");
         },
         false},
        {"A swapped for a different folder holding a B",
         [](fixture::TempTree& t, Inventory&) {
             t.Rename("start/A", "outside/oldA");
             t.MakeFolder("start/A/B");
         },
         false},
        {"B, the folder entered, swapped for a different folder: read afresh",
         [](fixture::TempTree& t, Inventory&) {
             t.Rename("start/A/B", "outside/oldB");
             t.MakeFolder("start/A/B");
         },
         true, false},
        {"B with no folder recorded: the folder at its place",
         [](fixture::TempTree&, Inventory& inventory) { inventory.At(2).folderId.reset(); }, true},
        {"B gone", [](fixture::TempTree& t, Inventory&) { t.Remove("start/A/B"); }, false},
        {"B swapped for a file",
         [](fixture::TempTree& t, Inventory&) {
             t.Remove("start/A/B");
             t.MakeFile("start/A/B", 1);
         },
         false},
        {"the Start folder swapped for another",
         [](fixture::TempTree& t, Inventory&) {
             t.Rename("start", "moved");
             t.MakeFolder("start/A/B");
         },
         false},
        {"A with no folder recorded (it was no folder when sized)",
         [](fixture::TempTree&, Inventory& inventory) { inventory.At(1).folderId.reset(); }, false},
        {"the Start folder with no folder recorded",
         [](fixture::TempTree&, Inventory& inventory) { inventory.At(0).folderId.reset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempTree tree;
        tree.MakeFile("start/A/B/inner", 7);
        tree.MakeFolder("outside");
        Inventory inventory(tree.Path("start"), tree.Path("start"));
        const disk::FolderId b = *inventory.At(2).folderId;
        c.change(tree, inventory);

        const disk::Folder opened = OpenForDrillDown(inventory.Store(), 2);
        EXPECT_EQ(opened.IsOpen(), c.opens);
        if (opened.IsOpen()) {
            EXPECT_EQ(opened.Id() == b, c.recordedB);
            EXPECT_TRUE(opened.Id() == *IdOf(tree.Path("start/A/B")));
        }
    }
}

// A Start path that is a link, and the folders above the one entered: each
// opens the same way.
TEST(DrillDownTest, EveryLevelBelowAStartPathThatIsALink) {
    fixture::TempTree tree;
    tree.MakeFile("start/A/B/inner", 7);
    tree.MakeSymlink("via", "start");
    Inventory inventory(tree.Path("via"), tree.Path("start"));
    for (long index : {0L, 1L, 2L}) {
        SCOPED_TRACE(index);
        const disk::Folder opened = OpenForDrillDown(inventory.Store(), index);
        ASSERT_TRUE(opened.IsOpen());
        EXPECT_TRUE(opened.Id() == *inventory.At(index).folderId);
    }
    EXPECT_FALSE(OpenForDrillDown(inventory.Store(), 3).IsOpen()) << "no such item";
}

}  // namespace
