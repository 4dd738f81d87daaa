/*
 * A single static table of size classes, folders first and each kind from its largest threshold
 * down, serves every lookup here. ClassOf finds a size's class, Show prints the size with that
 * class's format, shift and colour, ClassText names the class by the nearest legend text at or
 * before it, and Legend gathers the rows that carry legend text.
 */
#include "sizes.h"

#include <algorithm>
#include <cstdio>

#include <wx/translation.h>

#include "number_format.h"

namespace sizes {

const std::vector<SizeClass>& Classes() {
    // Order matters: ClassOf takes the first row of the kind that the size exceeds. For example, a
    // 5,000-byte file is not above 10 KiB but is above 1 KiB, so it is "File < 10KB"; a 500-byte
    // file reaches the last row.
    static const std::vector<SizeClass> table = {
        {Kind::Folder, 10 * GiB, 30, "%4.2f GB", {255, 0, 0}, wxTRANSLATE("Folder > 10GB")},
        {Kind::Folder, 1 * GiB, 30, "%4.2f GB", {160, 0, 0}, wxTRANSLATE("Folder 1GB - 10GB")},
        {Kind::Folder, 0, 20, "%4.2f MB", {65, 131, 106}, wxTRANSLATE("Folder < 1GB")},
        {Kind::File, 1 * GiB, 30, "%4.2f GB", {0, 0, 255}, wxTRANSLATE("File > 1GB")},
        {Kind::File, 100 * MiB, 20, "%4.2f MB", {0, 0, 192}, wxTRANSLATE("File 100MB - 1GB")},
        {Kind::File, 10 * MiB, 20, "%4.2f MB", {0, 0, 96}, wxTRANSLATE("File 10MB - 100MB")},
        {Kind::File, 1 * MiB, 20, "%4.2f MB", {0, 0, 32}, wxTRANSLATE("File 1MB - 10MB")},
        {Kind::File, 10 * KiB, 10, "%4.2f KB", {63, 63, 63}, wxTRANSLATE("File 10KB - 1MB")},
        {Kind::File, 1 * KiB, 10, "%4.2f KB", {138, 138, 138}, wxTRANSLATE("File < 10KB")},
        {Kind::File, 0, 0, "%4.0f B", {138, 138, 138}, nullptr},
    };
    return table;
}

const SizeClass& ClassOf(std::uint64_t size, Kind kind) {
    const auto& table = Classes();
    const SizeClass* last = nullptr;
    for (const SizeClass& c : table) {
        if (c.kind != kind) continue;
        if (size > c.above) return c;
        last = &c;
    }
    return *last;  // the lowest class of the kind (size 0)
}

Shown Show(std::uint64_t size, Kind kind) {
    const SizeClass& c = ClassOf(size, kind);
    // One row of a possibly huge listing: the C library's snprintf (the same
    // printf rules as wxString::Format, here in the C locale) into a stack
    // buffer costs a fraction of the toolkit's own formatting.
    char text[64];
    const CNumbers inC;
    const int written = std::snprintf(text, sizeof text, c.format, Scaled(size, c.shift));
    // snprintf returns the length it would have written, so clamp to the buffer less its
    // terminator; an error gives an empty text.
    const size_t length = written < 0 ? 0 : std::min(static_cast<size_t>(written), sizeof text - 1);
    return {wxString::FromUTF8(text, length), c.colour};
}

wxString ClassText(std::uint64_t size, Kind kind) {
    const SizeClass& of = ClassOf(size, kind);
    const char* text = nullptr;
    for (const SizeClass& c : Classes()) {
        if (c.legend) text = c.legend;
        // Stopping at the size's own class leaves the last legend seen, so a 500-byte file says
        // "File < 10KB".
        if (&c == &of) break;
    }
    // The table holds untranslated keys, so translation happens here, per call.
    return text ? wxGetTranslation(wxString::FromUTF8(text)) : wxString();
}

std::vector<LegendEntry> Legend() {
    std::vector<LegendEntry> legend;
    for (const SizeClass& c : Classes())
        if (c.legend) legend.push_back({c.legend, c.colour});
    return legend;
}

}  // namespace sizes
