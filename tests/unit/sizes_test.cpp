// Size classes, the legend built from them, and the summary line: texts checked
// to the character and colours exactly, through every class boundary.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <limits>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "sizes.h"
#include "status_text.h"
#include "units.h"

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

using sizes::Kind;
using sizes::Rgb;

std::string Text(const wxString& s) { return std::string(s.utf8_str()); }

std::tuple<int, int, int> Channels(Rgb c) { return {c.r, c.g, c.b}; }

constexpr Rgb kFolderHuge{255, 0, 0};
constexpr Rgb kFolderBig{160, 0, 0};
constexpr Rgb kFolderSmall{65, 131, 106};
constexpr Rgb kFileGB{0, 0, 255};
constexpr Rgb kFile100MB{0, 0, 192};
constexpr Rgb kFile10MB{0, 0, 96};
constexpr Rgb kFile1MB{0, 0, 32};
constexpr Rgb kFile10KB{63, 63, 63};
constexpr Rgb kFileSmall{138, 138, 138};

struct ShowCase {
    Kind kind;
    std::uint64_t size;
    const char* text;
    Rgb colour;
};

// Every test is "strictly greater than the threshold", so each boundary value
// belongs to the class below it and one byte more to the class above.
const ShowCase kShowCases[] = {
    {Kind::File, 0, "   0 B", kFileSmall},
    {Kind::File, 1, "   1 B", kFileSmall},
    {Kind::File, 1023, "1023 B", kFileSmall},
    {Kind::File, 1024, "1024 B", kFileSmall},
    {Kind::File, 1025, "1.00 KB", kFileSmall},
    {Kind::File, 1536, "1.50 KB", kFileSmall},
    {Kind::File, 10240, "10.00 KB", kFileSmall},
    {Kind::File, 10241, "10.00 KB", kFile10KB},
    {Kind::File, 1048575, "1024.00 KB", kFile10KB},
    {Kind::File, 1048576, "1024.00 KB", kFile10KB},
    {Kind::File, 1048577, "1.00 MB", kFile1MB},
    {Kind::File, 10485760, "10.00 MB", kFile1MB},
    {Kind::File, 10485761, "10.00 MB", kFile10MB},
    {Kind::File, 104857600, "100.00 MB", kFile10MB},
    {Kind::File, 104857601, "100.00 MB", kFile100MB},
    {Kind::File, 1073741824, "1024.00 MB", kFile100MB},
    {Kind::File, 1073741825, "1.00 GB", kFileGB},
    {Kind::File, 4294967295, "4.00 GB", kFileGB},
    // Above 4 GiB: a size cut to 32 bits would come out as 512.00 MB.
    {Kind::File, 4 * GiB + 512 * MiB, "4.50 GB", kFileGB},
    {Kind::File, kMax, "17179869184.00 GB", kFileGB},

    // A folder is never shown in KB or B.
    {Kind::Folder, 0, "0.00 MB", kFolderSmall},
    {Kind::Folder, 1, "0.00 MB", kFolderSmall},
    {Kind::Folder, 512 * KiB, "0.50 MB", kFolderSmall},
    {Kind::Folder, 1073741824, "1024.00 MB", kFolderSmall},
    {Kind::Folder, 1073741825, "1.00 GB", kFolderBig},
    {Kind::Folder, 10737418240, "10.00 GB", kFolderBig},
    {Kind::Folder, 10737418241, "10.00 GB", kFolderHuge},
    {Kind::Folder, 4 * GiB + 512 * MiB, "4.50 GB", kFolderBig},
    {Kind::Folder, 3 * 1024 * GiB, "3072.00 GB", kFolderHuge},
    {Kind::Folder, kMax, "17179869184.00 GB", kFolderHuge},
};

TEST(SizeClasses, TextAndColourAtEveryBoundary) {
    for (const ShowCase& c : kShowCases) {
        SCOPED_TRACE(testing::Message()
                     << (c.kind == Kind::Folder ? "folder of " : "file of ") << c.size << " bytes");
        const sizes::Shown shown = sizes::Show(c.size, c.kind);
        EXPECT_EQ(Text(shown.text), c.text);
        EXPECT_EQ(Channels(shown.colour), Channels(c.colour));
        // The class that Show used is the one ClassOf names.
        EXPECT_EQ(Channels(sizes::ClassOf(c.size, c.kind).colour), Channels(c.colour));
    }
}

TEST(SizeClasses, LegendNamesEveryClassColour) {
    struct Entry {
        const char* text;
        Rgb colour;
    };
    const Entry expected[] = {
        {"Folder > 10GB", kFolderHuge},   {"Folder 1GB - 10GB", kFolderBig},
        {"Folder < 1GB", kFolderSmall},   {"File > 1GB", kFileGB},
        {"File 100MB - 1GB", kFile100MB}, {"File 10MB - 100MB", kFile10MB},
        {"File 1MB - 10MB", kFile1MB},    {"File 10KB - 1MB", kFile10KB},
        {"File < 10KB", kFileSmall},
    };

    const std::vector<sizes::LegendEntry> legend = sizes::Legend();
    ASSERT_EQ(legend.size(), std::size(expected));
    std::set<std::tuple<int, int, int>> legendColours;
    for (size_t i = 0; i < legend.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "legend entry " << i);
        ASSERT_NE(legend[i].text, nullptr);
        EXPECT_STREQ(legend[i].text, expected[i].text);
        EXPECT_EQ(Channels(legend[i].colour), Channels(expected[i].colour));
        legendColours.insert(Channels(legend[i].colour));
    }
    // Nine distinct colours, one per entry.
    EXPECT_EQ(legendColours.size(), legend.size());

    // A row can never be drawn in a colour that the legend does not explain.
    for (const sizes::SizeClass& c : sizes::Classes()) {
        SCOPED_TRACE(testing::Message()
                     << "class with format " << c.format << " above " << c.above);
        EXPECT_EQ(legendColours.count(Channels(c.colour)), 1u);
    }
    for (const ShowCase& c : kShowCases) {
        SCOPED_TRACE(testing::Message() << "shown size " << c.size);
        EXPECT_EQ(legendColours.count(Channels(sizes::Show(c.size, c.kind).colour)), 1u);
    }
}

// A row's description says in words what its colour says: the text of the
// legend entry drawn in that colour, at every boundary, also for the lowest
// file class, which shares its entry with the class above it.
TEST(SizeClasses, ClassTextSaysWhatTheColourSays) {
    const std::vector<sizes::LegendEntry> legend = sizes::Legend();
    for (const ShowCase& c : kShowCases) {
        SCOPED_TRACE(testing::Message()
                     << (c.kind == Kind::Folder ? "folder of " : "file of ") << c.size << " bytes");
        std::string entryOfColour;
        for (const sizes::LegendEntry& entry : legend)
            if (Channels(entry.colour) == Channels(c.colour)) entryOfColour = entry.text;
        EXPECT_EQ(Text(sizes::ClassText(c.size, c.kind)), entryOfColour);
    }

    const std::tuple<Kind, std::uint64_t, const char*> literal[] = {
        {Kind::File, 0, "File < 10KB"},
        {Kind::File, 1024, "File < 10KB"},
        {Kind::File, 10241, "File 10KB - 1MB"},
        {Kind::File, kMax, "File > 1GB"},
        {Kind::Folder, 0, "Folder < 1GB"},
        {Kind::Folder, 10 * GiB, "Folder 1GB - 10GB"},
        {Kind::Folder, 10 * GiB + 1, "Folder > 10GB"},
    };
    for (const auto& [kind, size, text] : literal) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        EXPECT_EQ(Text(sizes::ClassText(size, kind)), text);
    }
}

TEST(SizeSummary, TailAtEveryUnitBoundary) {
    struct Case {
        int items;
        std::uint64_t total;
        const char* tail;
    };
    const Case cases[] = {
        {0, 0, ": 0 items,    0 B total"},
        {1, 1, ": 1 items,    1 B total"},
        {3, 1024, ": 3 items, 1024 B total"},
        {3, 1025, ": 3 items, 1 KB total"},
        {4, 100 * KiB, ": 4 items, 100 KB total"},
        {5, 1048576, ": 5 items, 1024 KB total"},
        {6, 1048577, ": 6 items, 1.00 MB total"},
        {7, 1073741824, ": 7 items, 1024.00 MB total"},
        {8, 1073741825, ": 8 items, 1.00 GB total"},
        {9, 4 * GiB + 512 * MiB, ": 9 items, 4.50 GB total"},
        {123456, kMax, ": 123456 items, 17179869184.00 GB total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, " << c.total << " bytes");
        EXPECT_EQ(Text(status_text::SummaryTail(c.items, c.total)), c.tail);
        EXPECT_EQ(Text(status_text::SummaryLine("/data", c.items, c.total)),
                  std::string("/data") + c.tail);
    }
}

TEST(SizeSummary, PathIsCopiedLiterally) {
    const char* const paths[] = {
        "/home/u/100%", "/home/u/%s%d", "/tmp/%n%n%n%n", "/tmp/a & b/%%", "/", "",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Text(status_text::SummaryLine(wxString::FromUTF8(path), 2, 2048)),
                  std::string(path) + ": 2 items, 2 KB total");
    }
    // Not only ASCII: a name in another script survives unchanged.
    const wxString wide = wxString::FromUTF8("/home/u/\xc3\xa9t\xc3\xa9 %d");
    EXPECT_EQ(status_text::SummaryLine(wide, 0, 0), wide + ": 0 items,    0 B total");
}

// The summary line during a walk: singular and plural, the size as a folder
// row shows it, the name copied literally (in the C locale: no grouping).
TEST(SizeSummary, ProgressLine) {
    struct Case {
        const char* name;
        std::uint64_t files;
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {"Documents", 123456, 13207024435ull, "Reading Documents: 123,456 files, 12.30 GB so far"},
        {"a", 0, 0, "Reading a: 0 files, 0.00 MB so far"},
        {"a", 1, 1, "Reading a: 1 file, 0.00 MB so far"},
        {"a", 2, MiB, "Reading a: 2 files, 1.00 MB so far"},
        {"big", 5000000000ull, 2 * GiB, "Reading big: 5,000,000,000 files, 2.00 GB so far"},
        {"50% & %s %d", 3, 10 * GiB + 1, "Reading 50% & %s %d: 3 files, 10.00 GB so far"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(status_text::ProgressLine(wxString::FromUTF8(c.name), c.files, c.bytes)),
                  c.text);
    }
}

// Characters that would act on the text around them are shown as such; the
// rest is kept. Isolates go only around text that is not plain ASCII.
TEST(StatusText, VisibleAndIsolated) {
    struct Case {
        const char* what;
        const char* text;
        const char* visible;
    };
    const Case cases[] = {
        {"plain", "notes.txt", "notes.txt"},
        {"another script", "\xc3\xa9t\xc3\xa9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
         "\xc3\xa9t\xc3\xa9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
        {"right-to-left override (U+202E)",
         "D_rlo \xe2\x80\xae"
         "evil.txt",
         "D_rlo <U+202E>evil.txt"},
        {"left-to-right override (U+202D)",
         "a\xe2\x80\xad"
         "b",
         "a<U+202D>b"},
        {"left-to-right isolate (U+2066) and its pop (U+2069)", "x\xe2\x81\xa6y\xe2\x81\xa9z",
         "x<U+2066>y<U+2069>z"},
        {"marks and the Arabic letter mark", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
         "<U+200E><U+200F><U+061C>"},
        {"newline and tab", "line\none\ttab", "line\xe2\x90\x8aone\xe2\x90\x89tab"},
        {"carriage return, escape, DEL", "\r\x1b\x7f", "\xe2\x90\x8d\xe2\x90\x9b\xe2\x90\xa1"},
        {"a C1 control and the line separator", "\xc2\x85|\xe2\x80\xa8", "<U+0085>|<U+2028>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(status_text::Visible(wxString::FromUTF8(c.text))), c.visible);
    }

    EXPECT_EQ(Text(status_text::Isolated("/home/u/50% & x")), "/home/u/50% & x");
    EXPECT_EQ(Text(status_text::Isolated(wxString::FromUTF8("/a/\xe2\x80\xae"
                                                            "b"))),
              "\xe2\x81\xa8/a/\xe2\x80\xae"
              "b\xe2\x81\xa9");
}

// The line drawn: the name visible and isolated, shortened in its middle
// only as far as needed, the texts around it whole. Measured here at one
// pixel a character; the isolates, as a renderer draws them, take none (a
// shortened name holds the ellipsis, so it is isolated).
TEST(StatusText, FittedToTheWidth) {
    const auto measure = [](const wxString& text) {
        int width = 0;
        for (wxUniChar c : text) width += c == 0x2068 || c == 0x2069 ? 0 : 1;
        return width;
    };
    const wxString fsi(wxUniChar(0x2068)), pdi(wxUniChar(0x2069)), ellipsis(wxUniChar(0x2026));
    const status_text::StatusLine summary = status_text::SummaryParts("/data/projects", 3, 2048);
    const wxString tail = ": 3 items, 2 KB total";
    EXPECT_EQ(summary.Full(), "/data/projects" + tail);

    // Room for everything, and exactly enough.
    EXPECT_EQ(status_text::FitStatusLine(summary, 500, measure), "/data/projects" + tail);
    EXPECT_EQ(status_text::FitStatusLine(summary, 14 + static_cast<int>(tail.length()), measure),
              "/data/projects" + tail);
    // One less: the path loses a character from its middle, half from each end.
    EXPECT_EQ(status_text::FitStatusLine(summary, 13 + static_cast<int>(tail.length()), measure),
              fsi + "/data/" + ellipsis + "ojects" + pdi + tail);
    EXPECT_EQ(status_text::FitStatusLine(summary, 5 + static_cast<int>(tail.length()), measure),
              fsi + "/d" + ellipsis + "ts" + pdi + tail);
    // Not even room for the tail: the ellipsis alone stands for the path.
    EXPECT_EQ(status_text::FitStatusLine(summary, 3, measure), fsi + ellipsis + pdi + tail);

    // A 4,000-character path with a newline and a tab: one line, the
    // controls visible, the end of the path and the whole tail in view.
    const wxString deep = "/" + wxString('d', 2000) + "\n/" + wxString('e', 1996) + "\t";
    const status_text::StatusLine line = status_text::SummaryParts(deep, 12, 12 * MiB);
    EXPECT_EQ(line.Full(), deep + ": 12 items, 12.00 MB total");
    const wxString fitted = status_text::FitStatusLine(line, 300, measure);
    EXPECT_LE(measure(fitted), 300);
    EXPECT_EQ(measure(fitted), 300) << "as much of the path as fits";
    EXPECT_TRUE(
        fitted.EndsWith("eee" + wxString(wxUniChar(0x2409)) + pdi + ": 12 items, 12.00 MB total"))
        << Text(fitted);
    EXPECT_TRUE(fitted.StartsWith(fsi + "/ddd")) << Text(fitted);
    EXPECT_EQ(fitted.Find('\n'), wxNOT_FOUND);
    EXPECT_EQ(fitted.Find('\t'), wxNOT_FOUND);

    // A name that could reorder (right-to-left letters, an override):
    // isolated, its override visible; the progress line's own texts on both
    // sides of it stay whole, a "%" in it too. Once its override is made
    // visible, an ASCII name is left as it is: nothing in it reorders.
    const wxString hebrew = wxString::FromUTF8("\xd7\xa9\xd7\x9c");
    const wxString rlo = wxString::FromUTF8("50% \xe2\x80\xae") + hebrew;
    const status_text::StatusLine progress = status_text::ProgressParts(rlo, 4, 0);
    EXPECT_EQ(progress.before, "Reading ");
    EXPECT_EQ(progress.name, rlo);
    EXPECT_EQ(progress.after, ": 4 files, 0.00 MB so far");
    EXPECT_EQ(status_text::FitStatusLine(progress, 500, measure),
              "Reading " + fsi + "50% <U+202E>" + hebrew + pdi + ": 4 files, 0.00 MB so far");
    EXPECT_EQ(
        status_text::FitStatusLine(status_text::ProgressParts(wxString::FromUTF8("a\xe2\x80\xae"
                                                                                 "b"),
                                                              1, 0),
                                   500, measure),
        "Reading a<U+202E>b: 1 file, 0.00 MB so far");
}

TEST(SizeSummary, CountsGroupedByThousands) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {18446744073709551615ull, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(Text(status_text::GroupedCount(c.first)), c.second);
    }
    EXPECT_EQ(Text(status_text::FilesProgressLine(12345, 200000)),
              "Listing files: 12,345 of 200,000");
    EXPECT_EQ(Text(status_text::FilesProgressLine(1, 1)), "Listing files: 1 of 1");
}

// Every text with a number reads the same whatever locale the process is in.
// Run under a locale that writes numbers otherwise (the test set-up makes
// de_DE.UTF-8: "2,69" and "12.345"); elsewhere it checks the C locale only.
TEST(SizeSummary, TextsAreTheSameInEveryLocale) {
    const char* locale = std::setlocale(LC_ALL, "");
    const std::string name = locale ? locale : "C";
    std::setlocale(LC_ALL, name.c_str());
    const char* asked = std::getenv("LC_ALL");
    if (asked && std::string(asked).rfind("de_DE", 0) == 0)
        ASSERT_STREQ(std::localeconv()->decimal_point, ",")
            << "the locale " << asked << " is not in effect";
    else
        std::printf("note: checked in the locale %s only\n", name.c_str());
    EXPECT_EQ(Text(sizes::Show(2888490189ull, sizes::Kind::Folder).text), "2.69 GB");
    EXPECT_EQ(Text(sizes::Show(700, sizes::Kind::File).text), " 700 B");
    EXPECT_EQ(Text(status_text::SummaryTail(2752, 3 * MiB / 2)), ": 2752 items, 1.50 MB total");
    EXPECT_EQ(Text(status_text::ProgressLine("a", 123456, 13207024435ull)),
              "Reading a: 123,456 files, 12.30 GB so far");
    EXPECT_EQ(Text(status_text::FilesProgressLine(12345, 200000)),
              "Listing files: 12,345 of 200,000");
    std::setlocale(LC_ALL, "C");
}

}  // namespace
