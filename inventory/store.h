// The inventory store: the operations on the item map and the running index
// counter that the window keeps (MainWindow::m_Items, MainWindow::m_ItemCount).
// No display is involved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "item.h"

// A view of one store: the map of items and the counter of issued indices,
// both owned by whoever keeps the store (the view only works on them). The
// items themselves are owned by the store once stored: Clear deletes them.
class ItemStore {
public:
    ItemStore(ItemsHash& items, int& count) : m_Items(items), m_Count(count) {}

    // The next index: the counter's value, which then counts it as issued.
    // Indices are issued from 0 up, never twice until Clear.
    long IssueIndex() { return m_Count++; }

    // Puts `item` (owned by the store from now on) under `index`, replacing
    // the pointer stored there, which is not freed.
    void Put(long index, Item* item) { m_Items[index] = item; }

    // Issues an index and stores `item` under it; returns the index.
    long Add(Item* item);

    // Issues an index for `child`, stores it, lists it as the last entry of
    // `folder` and adds its size to the folder's (modulo 2^64). Returns the
    // index. The child's `parent` is left as the caller set it.
    long AddChild(Item& folder, Item* child);

    // The same, but listed as entry `position` of `folder` (the entries from
    // there on move one place down; at most the number of entries).
    long AddChildAt(Item& folder, Item* child, std::size_t position);

    // The item under `index`, or null when nothing (or null) is stored there.
    // Unlike the map's subscript, adds no entry for an absent index.
    Item* Find(long index) const;

    // Deletes every item stored under an issued index (0 .. counter - 1; null
    // entries are skipped) and empties the map, entries beyond the issued
    // range included. The next index issued is 0.
    void Clear();

private:
    ItemsHash& m_Items;
    int& m_Count;
};

// Lists `index` as the last entry of `folder`.
void LinkChild(Item& folder, long index);

// Adds `size` to the folder's size, wrapping modulo 2^64.
void RollUp(Item& folder, std::uint64_t size);
