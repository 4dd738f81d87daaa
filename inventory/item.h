// The inventory: one record per listed file or folder, stored under a running
// item index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include "disk.h"

// One file or folder that appeared in a listing. Plain record: created with new
// by the folder scan, deleted by MainWindow::ClearContent or the window's
// destruction. It never owns the items whose indices it holds.
struct Item {
    bool isFolder = false;
    // Full path of the entry, as it is shown (the summary line, the picker, a
    // file's details): the text filenames::FromBytes makes of `pathBytes`.
    wxString path;
    // The entry's name as listed in its parent folder, as it is shown (its
    // row): the text filenames::FromBytes makes of `nameBytes`. Empty for a
    // scan's root.
    wxString name;
    // The bytes of the path and of the name, as the file system has them:
    // what opens, lists and sizes the entry. Names are bytes, not text, and
    // their text serves display only.
    std::string pathBytes;
    std::string nameBytes;
    // Bytes: a file's own size; for a folder the total beneath it, replaced by
    // the sum of its listed entries once the folder itself is scanned. 0 when
    // the size could not be had.
    std::uint64_t size = 0;
    // Item indices of the entries listed inside this folder, in listing order.
    wxArrayInt children;
    // Index of the folder in whose listing this entry appeared; the root's own.
    long parent = 0;
    // Set once this folder's own entries have been read into the inventory.
    bool scanned = false;
    // For a listed sub-folder: the device and inode of the folder that was
    // sized for its row (unset when the entry was no longer a folder then).
    // For the root of a Start scan: the folder that was listed. A drill-down
    // checks every folder on its way from the Start folder against these
    // (drilldown.h).
    std::optional<disk::FolderId> folderId;
};

// Item index -> Item. operator[] inserts a null entry for an absent key.
WX_DECLARE_HASH_MAP(long, Item*, wxIntegerHash, wxIntegerEqual, ItemsHash);
