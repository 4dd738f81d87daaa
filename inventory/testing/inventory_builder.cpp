/*
 * Builds test inventories by hand in an ItemStore: AddRoot, AddFolder and AddFile each go through
 * Add, which fills an Item, stores it and links it under its parent, while Get looks an item up by
 * index and aborts on a missing one.
 */
#include "inventory_builder.h"

#include <cstdio>
#include <cstdlib>

#include "filenames.h"

long InventoryBuilder::AddRoot(const wxString& path, std::uint64_t size) {
    const long index = Add(true, "", path, size, -1);
    // Add was given -1, so the root is linked under no folder; only afterwards is it made its own
    // parent.
    Get(index).parent = index;
    Get(index).scanned = true;
    return index;
}

long InventoryBuilder::AddFolder(long parent, const wxString& name, std::uint64_t size,
                                 bool scanned) {
    const long index = Add(true, name, Get(parent).path + "/" + name, size, parent);
    Get(index).scanned = scanned;
    return index;
}

long InventoryBuilder::AddFile(long parent, const wxString& name, std::uint64_t size) {
    return Add(false, name, Get(parent).path + "/" + name, size, parent);
}

Item& InventoryBuilder::Get(long index) {
    Item* item = m_Store.Find(index);
    if (!item) {
        // A builder used wrongly: there is no test left to go on with.
        std::fprintf(stderr, "InventoryBuilder: no item %ld\n", index);
        std::abort();
    }
    return *item;
}

long InventoryBuilder::Add(bool isFolder, const wxString& name, const wxString& path,
                           std::uint64_t size, long parent) {
    auto* item = new Item;
    item->isFolder = isFolder;
    item->name = name;
    item->path = path;
    item->nameBytes = filenames::ToBytes(name);
    item->pathBytes = filenames::ToBytes(path);
    item->size = size;
    item->parent = parent;
    const long index = m_Store.Add(item);
    // The index exists only once the store has taken the item, so linking must come after storing.
    if (parent >= 0) LinkChild(Get(parent), index);
    return index;
}
