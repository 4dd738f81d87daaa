// Texts in tests: wx strings as UTF-8 for comparisons and messages, and the
// paths of fixture trees as the window takes them.
#pragma once

#include <string>

#include <wx/string.h>

#include "filenames.h"
#include "fixture_tree.h"

inline std::string Utf8(const wxString& s) { return std::string(s.utf8_str().data()); }

// The path of `rel` in the fixture tree (the root for an empty `rel`) as a
// wx string, every byte of it kept (see filenames.h).
inline wxString WxPath(const fixture::TempTree& tree, const std::string& rel = "") {
    return filenames::FromBytes(rel.empty() ? tree.Root() : tree.Path(rel));
}
