#include "status_text.h"

#include <cstdio>
#include <limits>

#include <wx/translation.h>

#include "number_format.h"
#include "sizes.h"

namespace status_text {

// Sizes as the size classes print them, in the C locale's notation.
using sizes::CNumbers;
using sizes::GiB;
using sizes::KiB;
using sizes::Kind;
using sizes::MiB;
using sizes::Scaled;
using sizes::Show;

wxString SummaryTail(int items, std::uint64_t total) {
    struct Tail {
        std::uint64_t above;
        int shift;
        const char* format;
    };
    static const Tail tails[] = {
        {GiB, 30, ": %d items, %4.2f GB total"},
        {MiB, 20, ": %d items, %3.2f MB total"},
        {KiB, 10, ": %d items, %1.0f KB total"},
        {0, 0, ": %d items, %4.0f B total"},
    };
    const CNumbers inC;
    for (const Tail& t : tails)
        if (total > t.above || t.above == 0)
            return wxString::Format(t.format, items, Scaled(total, t.shift));
    return wxString();  // not reached: the last tail takes every total
}

wxString SummaryLine(const wxString& path, int items, std::uint64_t total) {
    return SummaryParts(path, items, total).Full();
}

StatusLine SummaryParts(const wxString& path, int items, std::uint64_t total) {
    return {wxString(), path, SummaryTail(items, total)};
}

wxString GroupedCount(std::uint64_t count) {
    char digits[32];
    const CNumbers inC;
    const int length =
        std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(count));
    wxString grouped;
    for (int i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

wxString ProgressLine(const wxString& name, std::uint64_t files, std::uint64_t bytes) {
    return ProgressParts(name, files, bytes).Full();
}

namespace {

// The parts of a progress line made from `format` (its "%s" for the name,
// the count and the size).
StatusLine CountsAround(const wxString& format, const wxString& name, std::uint64_t files,
                        std::uint64_t bytes);

unsigned PluralOf(std::uint64_t files) {
    return files > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                        : static_cast<unsigned>(files);
}

}  // namespace

StatusLine ProgressParts(const wxString& name, std::uint64_t files, std::uint64_t bytes) {
    return CountsAround(wxPLURAL("Reading %s: %s file, %s so far",
                                 "Reading %s: %s files, %s so far", PluralOf(files)),
                        name, files, bytes);
}

StatusLine WaitingParts(const wxString& folder, std::uint64_t files, std::uint64_t bytes) {
    return CountsAround(wxPLURAL("Waiting for %s: %s file, %s so far",
                                 "Waiting for %s: %s files, %s so far", PluralOf(files)),
                        folder, files, bytes);
}

namespace {

StatusLine CountsAround(const wxString& format, const wxString& name, std::uint64_t files,
                        std::uint64_t bytes) {
    // Formatted around a marker that no text holds, then split there, so the
    // name takes no part in the formatting (a "%" in it stays) and a
    // translation may put it anywhere.
    const wxString marker(wxUniChar(0xFDD0));  // a noncharacter
    const wxString whole =
        wxString::Format(format, marker, GroupedCount(files), Show(bytes, Kind::Folder).text);
    const int found = whole.Find(marker);
    if (found == wxNOT_FOUND) return {whole, wxString(), wxString()};
    const size_t at = static_cast<size_t>(found);
    return {whole.Left(at), name, whole.Mid(at + marker.length())};
}

}  // namespace

namespace {

bool ActsOnOthers(wxUniChar c) {
    const unsigned v = c.GetValue();
    return v < 0x20 || (v >= 0x7F && v <= 0x9F) || v == 0x061C || v == 0x200E || v == 0x200F ||
           (v >= 0x202A && v <= 0x202E) || (v >= 0x2066 && v <= 0x2069) || v == 0x2028 ||
           v == 0x2029;
}

}  // namespace

wxString Visible(const wxString& text) {
    bool any = false;
    for (wxUniChar c : text) any = any || ActsOnOthers(c);
    if (!any) return text;

    wxString shown;
    shown.reserve(text.length() + 16);
    for (wxUniChar c : text) {
        const unsigned v = c.GetValue();
        if (!ActsOnOthers(c))
            shown += c;
        else if (v < 0x20)
            shown += wxUniChar(0x2400 + v);  // the control pictures
        else if (v == 0x7F)
            shown += wxUniChar(0x2421);
        else
            shown += wxString::Format("<U+%04X>", v);
    }
    return shown;
}

wxString Isolated(const wxString& text) {
    bool ascii = true;
    for (wxUniChar c : text) ascii = ascii && c.GetValue() < 0x80;
    if (ascii) return text;
    return wxString(wxUniChar(0x2068)) + text + wxString(wxUniChar(0x2069));
}

wxString FitStatusLine(const StatusLine& line, int width,
                       const std::function<int(const wxString&)>& measure) {
    const wxString name = Visible(line.name);
    const auto shown = [&](const wxString& part) {
        return line.before + Isolated(part) + line.after;
    };
    const wxString whole = shown(name);
    if (name.empty() || measure(whole) <= width) return whole;

    // The most characters of the name, half from its start and half from its
    // end, that fit beside the ellipsis: the widths grow with the count kept.
    const wxString ellipsis(wxUniChar(0x2026));
    const auto shortened = [&](size_t kept) {
        const size_t head = (kept + 1) / 2;
        return shown(name.Left(head) + ellipsis + name.Right(kept - head));
    };
    size_t low = 0, high = name.length() - 1;  // `low` always fits (or is 0)
    while (low < high) {
        const size_t middle = low + (high - low + 1) / 2;
        if (measure(shortened(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return shortened(low);
}

wxString FilesProgressLine(std::uint64_t listed, std::uint64_t files) {
    return wxString::Format(_("Listing files: %s of %s"), GroupedCount(listed),
                            GroupedCount(files));
}

}  // namespace status_text
