// The fixture of the folder scan's tests on the real window: scans as the
// Start button and a double-click run them, the rows they list, and the order
// in which the system lists a folder's entries.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/string.h>

#include "filenames.h"
#include "list_rows.h"
#include "text.h"
#include "window_fixture.h"

// The entries of `dir` in the order the system lists them, sub-folders (links
// excluded) first and then everything else, each group in readdir's order;
// names beginning with "." only when `hidden`.
inline std::vector<wxString> OsListing(const std::string& dir, bool hidden) {
    std::vector<wxString> folders, others;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        ADD_FAILURE() << "cannot list " << dir;
        return {};
    }
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!hidden && name[0] == '.') continue;
        struct stat st;
        const bool isDir = lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        (isDir ? folders : others).push_back(filenames::FromBytes(name));
    }
    closedir(d);
    folders.insert(folders.end(), others.begin(), others.end());
    return folders;
}

class ScanTest : public WindowTest {
protected:
    // A scan as the Start button runs it.
    int Start(const wxString& path) {
        Access(window).ClearContent();
        int result = 0;
        NO_BOX(result = Access(window).GetContent(path, Access(window).ItemCount(), 0));
        return result;
    }

    // The first visit of the folder stored under `index`, as a double-click
    // on its row runs it.
    int Enter(long index) {
        Item* folder = Find(index);
        if (!folder) {
            ADD_FAILURE() << "no item " << index;
            return -2;
        }
        int result = 0;
        NO_BOX(result = Access(window).GetContent(folder->path, folder->parent, index));
        return result;
    }

    std::vector<Row> Listed() { return Rows(Access(window).ListCtrl()); }

    // The item index the row called `name` carries.
    long IndexOf(const wxString& name) {
        for (const Row& row : Listed())
            if (row.name == name) return row.data;
        ADD_FAILURE() << "no row " << Utf8(name);
        return -1;
    }

    // Every index up to m_ItemCount - 1 has an item, and there is nothing else.
    void ExpectStoreComplete() {
        EXPECT_EQ(Access(window).Items().size(), static_cast<size_t>(Access(window).ItemCount()));
        for (long i = 0; i < Access(window).ItemCount(); ++i)
            EXPECT_NE(Find(i), nullptr) << "index " << i;
    }

    static std::vector<int> Children(const Item* folder) {
        return std::vector<int>(folder->children.begin(), folder->children.end());
    }
};
