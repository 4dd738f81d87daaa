#include "drilldown.h"

#include <string>
#include <vector>

disk::Folder OpenForDrillDown(const ItemStore& items, long folderIndex) {
    // The items from the folder up to (not including) the Start folder.
    std::vector<const Item*> way;
    long index = folderIndex;
    const Item* at = items.Find(index);
    while (at && at->parent != index) {
        way.push_back(at);
        index = at->parent;
        at = items.Find(index);
    }
    if (!at || !at->folderId) return disk::Folder();

    disk::Folder folder = disk::Folder::Open(at->pathBytes);
    if (!folder.IsOpen() || folder.Id() != *at->folderId) return disk::Folder();
    for (auto step = way.rbegin(); step != way.rend(); ++step) {
        const Item& item = **step;
        // The folder entered is read afresh, so a real folder now at its
        // place will do; every folder above it must be the one whose listing
        // named the next step.
        const bool entered = &item == way.front();
        if (!entered && !item.folderId) return disk::Folder();
        disk::Folder next =
            disk::Folder::OpenWithin(folder, std::vector<std::string>{item.nameBytes});
        if (!next.IsOpen()) return disk::Folder();
        if (!entered && next.Id() != *item.folderId) return disk::Folder();
        folder = std::move(next);
    }
    return folder;
}
