// Inventories built by hand, item by item, for tests (and benchmarks) of
// what the window shows for a given inventory, without reading a disk.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "item.h"
#include "store.h"

// Adds items to one store (such as the window's). Every item is the store's
// to free once added; a folder's or file's path is its folder's path, "/" and
// its name (names and paths given as text, their bytes what
// filenames::ToBytes makes of them), and it is listed as its folder's last
// entry. Sizes are stored as
// given, not rolled up.
class InventoryBuilder {
public:
    explicit InventoryBuilder(ItemStore store) : m_Store(store) {}

    // A scanned folder item at `path` that is its own parent: the root of
    // the inventory.
    long AddRoot(const wxString& path, std::uint64_t size = 0);

    // A folder called `name` in `parent`, scanned or not.
    long AddFolder(long parent, const wxString& name, std::uint64_t size, bool scanned = false);

    // A file called `name` in `parent`.
    long AddFile(long parent, const wxString& name, std::uint64_t size);

    // The item under `index`; a missing one (the builder used wrongly) ends
    // the program.
    Item& Get(long index);

private:
    long Add(bool isFolder, const wxString& name, const wxString& path, std::uint64_t size,
             long parent);

    ItemStore m_Store;
};
