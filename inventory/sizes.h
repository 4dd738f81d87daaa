// Size classes: which class a size falls in, how it is printed and in which
// colour. One table serves the list rows and the window's legend.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

namespace sizes {

struct Rgb {
    unsigned char r, g, b;
};

enum class Kind { Folder, File };

struct SizeClass {
    Kind kind;
    // A size belongs to the first class of its kind whose threshold it
    // strictly exceeds (the last class of each kind has threshold 0 and also
    // takes 0 itself).
    std::uint64_t above;
    // The printed value is size * 2^-shift (30 GB, 20 MB, 10 KB, 0 bytes).
    int shift;
    // printf format taking one double.
    const char* format;
    Rgb colour;
    // Text of the class's legend entry; null when the class shares the entry
    // (and colour) of the class before it.
    const char* legend;
};

// Every class, folders first, each kind from the largest down.
const std::vector<SizeClass>& Classes();

// The class of a size for an entry of the given kind.
const SizeClass& ClassOf(std::uint64_t size, Kind kind);

// A size as a list row shows it: the text of column 1 and the row's colour.
struct Shown {
    wxString text;
    Rgb colour;
};
Shown Show(std::uint64_t size, Kind kind);

// The legend: one entry per distinct legend text, in table order.
struct LegendEntry {
    const char* text;
    Rgb colour;
};
std::vector<LegendEntry> Legend();

// The part of the summary line after the folder's path, e.g.
// ": 3 items, 1.50 MB total".
wxString SummaryTail(int items, std::uint64_t total);

// The whole summary line. The path is copied literally: a "%" in it stays.
wxString SummaryLine(const wxString& path, int items, std::uint64_t total);

// A count with its thousands grouped by commas, "123,456", in every locale
// (as every number the program prints reads the same in every locale).
wxString GroupedCount(std::uint64_t count);

// The summary line while a sub-folder's walk is under way, e.g.
// "Reading Documents: 123,456 files, 12.30 GB so far": the text through the
// translation lookup (with its plural form), the count grouped
// (GroupedCount), the size as a folder row shows it. The name is copied
// literally.
wxString ProgressLine(const wxString& name, std::uint64_t files, std::uint64_t bytes);

// The summary line while the files of a folder are listed, e.g.
// "Listing files: 12,345 of 200,000" (the counts grouped, the text through
// the translation lookup).
wxString FilesProgressLine(std::uint64_t listed, std::uint64_t files);

}  // namespace sizes
