// What a run of the driver walks: which walk, the fixture trees it walks,
// and the listings the user should see on the way.
#pragma once

#include <cstdint>
#include <string>

#include "fixture_tree.h"
#include "listing_check.h"
#include "units.h"

namespace e2e {

struct Plan {
    enum class Walk { Full, Typing, Show, BrowseCancel, BrowseChoose };
    Walk walk = Walk::Full;
    std::string folder;    // entered into the picker, then scanned
    std::string doneFile;  // Show: Quit once this file exists
};

// The tree of the full walk. Sizes are chosen so that every listing shows
// different size classes, and so that going back shows the stored listing,
// not a new scan: "alpha" holds a hidden 600 MiB file that its row in the
// first listing counts (a folder's total includes hidden entries) but that
// entering it does not list (the check box is clear), so after ".." its row
// shows the sum of what was listed inside it.
// Throws std::runtime_error when a part cannot be made.
void BuildWalkTree(fixture::TempTree& tree, const std::string& root);

// The folder the Browse walk chooses from: "target" (holding one file) and
// "other" side by side.
void BuildBrowseTree(fixture::TempTree& tree, const std::string& root);

// The colours of the size classes the walks' rows show.
inline const Rgb kSmallFolder{65, 131, 106}, kLargeFolder{160, 0, 0};
inline const Rgb kHugeFile{0, 0, 255}, kKiloFile{63, 63, 63}, kTinyFile{138, 138, 138};
inline const Rgb kMegaFile{0, 0, 32};

// The walk tree's listings: its root at first, "alpha" inside it, and the
// root again after coming back from "alpha".
Listing RootBeforeVisit(const std::string& root);
Listing Alpha(const std::string& root);
Listing RootAfterVisit(const std::string& root);

}  // namespace e2e
