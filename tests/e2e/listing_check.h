// What the window's list and summary line show, read back from the real
// controls and compared with what the user should see.
#pragma once

#include <string>
#include <vector>

class MainWindow;
class wxListCtrl;

namespace e2e {

struct Rgb {
    int r, g, b;
};

std::string ToString(const Rgb& c);

// The list's images: a folder's and a file's.
constexpr int kFolderImage = 0;
constexpr int kFileImage = 1;

// One row of the list as the user sees it: its two columns, its text colour
// and its image. Unlike the tests' Row (list_rows.h) it holds no item data,
// which the driver cannot know before the scan.
struct Row {
    std::string name;
    std::string size;
    Rgb colour;
    int image;
};

std::string ToString(const Row& row);

// Every row of `list`, in the list's order (read with list_rows.h).
std::vector<Row> ReadRows(wxListCtrl* list);

// A listing as the user should see it: the summary line, the ".." row or
// none, and the entries (in any order, but folders before files: the order
// within each kind is the file system's).
struct Listing {
    std::string folder;  // also what the picker shows
    bool parentRow;
    std::vector<Row> entries;
    std::string summaryTail;  // after the folder path
};

// Every way in which the window differs from `expected`; empty if none.
std::vector<std::string> Compare(MainWindow* window, const Listing& expected);

// Whether the summary line is that of `folder` (starts with `folder` + ": ").
bool SummaryIs(MainWindow* window, const std::string& folder);

// Whether the list's first row is "..".
bool HasParentRow(MainWindow* window);

}  // namespace e2e
