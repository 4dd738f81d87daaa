// Opening a listed folder for a drill-down, through the tree only.
//
// A folder entered from the list is reached from the Start folder one listed
// name at a time, each step opened relative to the folder before without
// following a link. Every folder on the way above the one entered must still
// be the one recorded for it when it was listed or sized (its device and
// inode, Item::folderId), since its listing named the next step. So a link
// anywhere on the way (a folder moved away and a link put in its place, say)
// is refused, and so is a different folder above the one entered (removed and
// made anew, or a folder from elsewhere that was given a freed inode: only a
// link could bring it into the tree, and no link is followed). The folder
// entered itself is read afresh, so the real folder now at its place is
// entered even when it is not the one that was sized (removed and made anew,
// say). The Start folder is opened by its path as the user named it (which may
// be, or pass through, a link) and must still be the folder that was scanned.
// No display is involved.
#pragma once

#include "disk.h"
#include "store.h"

// The folder item `folderIndex` of `items`, opened as above; not open when
// any step fails: an item on the way is missing, its name is gone, is a link
// or is no folder, or a folder above the one entered has no recorded folder
// or is a different folder than the one recorded. The Start folder is the
// item that is its own parent.
disk::Folder OpenForDrillDown(const ItemStore& items, long folderIndex);
