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
    return path + SummaryTail(items, total);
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
    const unsigned pluralOf = files > std::numeric_limits<unsigned>::max()
                                  ? std::numeric_limits<unsigned>::max()
                                  : static_cast<unsigned>(files);
    const wxString format =
        wxPLURAL("Reading %s: %s file, %s so far", "Reading %s: %s files, %s so far", pluralOf);
    return wxString::Format(format, name, GroupedCount(files), Show(bytes, Kind::Folder).text);
}

wxString FilesProgressLine(std::uint64_t listed, std::uint64_t files) {
    return wxString::Format(_("Listing files: %s of %s"), GroupedCount(listed),
                            GroupedCount(files));
}

}  // namespace sizes
