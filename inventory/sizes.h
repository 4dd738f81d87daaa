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

// What a row's colour says, in words: the legend's text of the class `size`
// falls in ("Folder 1GB - 10GB"), through the translation lookup. A class
// that shares the legend entry (and colour) of the class before it says that
// entry's text. A screen reader gives it as the row's description.
wxString ClassText(std::uint64_t size, Kind kind);

// The legend: one entry per distinct legend text, in table order.
struct LegendEntry {
    const char* text;
    Rgb colour;
};
std::vector<LegendEntry> Legend();

}  // namespace sizes
