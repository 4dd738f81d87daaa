#include "sizes.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <wx/translation.h>

namespace sizes {

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t GiB = 1024 * MiB;

// Exact for every power-of-two scale; the conversion to double rounds to
// nearest (exact below 2^53).
double Scaled(std::uint64_t bytes, int shift) {
    return std::ldexp(static_cast<double>(bytes), -shift);
}

// Numbers are printed the C way ("2.69 GB") whatever locale the process
// runs in: while it lives, this thread formats in the C locale.
class CNumbers {
public:
    CNumbers() : m_Previous(uselocale(CLocale())) {}
    ~CNumbers() { uselocale(m_Previous); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t CLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t m_Previous;
};

}  // namespace

const std::vector<SizeClass>& Classes() {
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
    const size_t length = written < 0 ? 0 : std::min(static_cast<size_t>(written), sizeof text - 1);
    return {wxString::FromUTF8(text, length), c.colour};
}

std::vector<LegendEntry> Legend() {
    std::vector<LegendEntry> legend;
    for (const SizeClass& c : Classes())
        if (c.legend) legend.push_back({c.legend, c.colour});
    return legend;
}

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

StatusLine ProgressParts(const wxString& name, std::uint64_t files, std::uint64_t bytes) {
    const unsigned pluralOf = files > std::numeric_limits<unsigned>::max()
                                  ? std::numeric_limits<unsigned>::max()
                                  : static_cast<unsigned>(files);
    const wxString format =
        wxPLURAL("Reading %s: %s file, %s so far", "Reading %s: %s files, %s so far", pluralOf);
    // Formatted around a marker that no text holds, then split there, so the
    // name takes no part in the formatting (a "%" in it stays) and a
    // translation may put it anywhere.
    const wxString marker(wxUniChar(0xFDD0));  // a noncharacter
    const wxString whole =
        wxString::Format(format, marker, GroupedCount(files), Show(bytes, Kind::Folder).text);
    const int at = whole.Find(marker);
    if (at == wxNOT_FOUND) return {whole, wxString(), wxString()};
    return {whole.Left(at), name, whole.Mid(at + marker.length())};
}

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

}  // namespace sizes
