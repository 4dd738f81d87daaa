// The item store on a map and counter of the test's own: indices issued in
// order, children linked under their folder with the folder's size rolled up
// (modulo 2^64), look-ups that add nothing, and clearing.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "store.h"

namespace {

// The largest 64-bit size, used to push the folder totals past 2^64 and back through zero.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

Item* NewItem(bool isFolder, std::uint64_t size) {
    auto* item = new Item;
    item->isFolder = isFolder;
    item->size = size;
    return item;
}

std::vector<int> Children(const Item& folder) {
    return std::vector<int>(folder.children.begin(), folder.children.end());
}

class StoreTest : public ::testing::Test {
protected:
    // Runs after each test body, so whatever a test left in the map and counter is cleared before
    // the fixture's members go away.
    ~StoreTest() override { store.Clear(); }

    ItemsHash items;
    int count = 0;
    // Declared after items and count because members are built in declaration order, and the store
    // is handed both of them when it is built.
    ItemStore store{items, count};
};

TEST_F(StoreTest, IssuesIndicesFromZeroAndStoresUnderThem) {
    EXPECT_EQ(store.IssueIndex(), 0);
    EXPECT_EQ(store.IssueIndex(), 1);
    // The counter tracks issued indices, not stored entries, so it moves on each IssueIndex call.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(items.empty()) << "issuing an index stores nothing";

    Item* item = NewItem(false, 5);
    store.Put(1, item);
    Item* next = NewItem(false, 6);
    // Put filled the already issued index 1 without moving the counter, so Add issues 2; index 0
    // was issued but never stored, which leaves two entries.
    EXPECT_EQ(store.Add(next), 2);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], item);
    EXPECT_EQ(items[2], next);

    // The view works on the map and counter it was given: a second view sees
    // the same store.
    ItemStore other(items, count);
    EXPECT_EQ(other.Find(2), next);
    // The counter is shared: the second view takes 3, so the first one's next index is 4.
    EXPECT_EQ(other.IssueIndex(), 3);
    EXPECT_EQ(store.IssueIndex(), 4);
}

TEST_F(StoreTest, AddChildLinksInOrderAndRollsTheSizeUp) {
    struct Case {
        const char* what;
        std::uint64_t folderSize;
        std::vector<std::uint64_t> childSizes;
        std::uint64_t total;
    };
    // The totals wrap modulo 2^64, where kMax acts as -1. So kMax + 2 gives 1, and kMax + kMax +
    // kMax + 3 gives -3 + 3, which is 0.
    const Case cases[] = {
        {"no children", 0, {}, 0},
        {"files and empty entries", 0, {100, 0, 2048, 0}, 2148},
        {"on top of what the folder held", 7, {1, 2}, 10},
        {"the largest size exactly", 0, {kMax - 1, 1}, kMax},
        {"past 2^64 wraps around", 0, {kMax, 2}, 1},
        {"wraps twice", kMax, {kMax, kMax, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the counter at the start of each case, so the folder always takes index 0.
        store.Clear();
        Item* folder = NewItem(true, c.folderSize);
        const long root = store.Add(folder);
        std::vector<int> expected;
        for (std::uint64_t size : c.childSizes) {
            Item* child = NewItem(false, size);
            child->parent = 42;  // the caller's to set; kept as it is
            const long index = store.AddChild(*folder, child);
            expected.push_back(static_cast<int>(index));
            EXPECT_EQ(store.Find(index), child);
            EXPECT_EQ(child->parent, 42);
        }
        EXPECT_EQ(root, 0);
        EXPECT_EQ(Children(*folder), expected);
        // The folder holds 0, so its children take 1, 2, … in the order they were added.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i], static_cast<int>(i) + 1);
        EXPECT_EQ(folder->size, c.total);
        // One index per child plus one for the folder.
        EXPECT_EQ(count, static_cast<int>(c.childSizes.size()) + 1);
    }
}

TEST_F(StoreTest, LinkAndRollUpOnTheirOwn) {
    Item folder;
    folder.size = 10;
    LinkChild(folder, 5);
    LinkChild(folder, 3);
    EXPECT_EQ(Children(folder), (std::vector<int>{5, 3}));
    EXPECT_EQ(folder.size, 10u) << "linking leaves the size alone";
    // 10 + kMax wraps to 9.
    RollUp(folder, kMax);
    EXPECT_EQ(folder.size, 9u);
    // Neither free function touches the store's map.
    EXPECT_TRUE(items.empty());
}

TEST_F(StoreTest, FindAddsNoEntry) {
    Item* item = NewItem(false, 1);
    store.Add(item);
    store.Put(1, nullptr);
    EXPECT_EQ(store.Find(0), item);
    EXPECT_EQ(store.Find(1), nullptr) << "a null entry";
    EXPECT_EQ(store.Find(2), nullptr) << "an issued index never stored";
    EXPECT_EQ(store.Find(-1), nullptr);
    EXPECT_EQ(store.Find(99), nullptr);
    // Each miss above leaves the map as it was, unlike the map's own operator[].
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(items.count(99), 0u);
}

TEST_F(StoreTest, ClearEmptiesEverythingAndIndicesStartOver) {
    Item* folder = NewItem(true, 0);
    store.Add(folder);
    store.AddChild(*folder, NewItem(false, 3));
    store.AddChild(*folder, NewItem(true, 4));
    // IssueIndex returns 3 here, since the folder and its two children took 0 to 2.
    store.Put(store.IssueIndex(), nullptr);  // null entries are skipped
    items[99];                               // an entry beyond the issued range
    // The five entries are at 0, 1, 2, 3 and 99.
    ASSERT_EQ(items.size(), 5u);

    store.Clear();
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(store.Find(0), nullptr);
    // The counter was reset, so numbering starts again at 0.
    EXPECT_EQ(store.Add(NewItem(false, 1)), 0);

    // Clearing an empty store, twice, is harmless.
    store.Clear();
    store.Clear();
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(items.empty());
}

}  // namespace
