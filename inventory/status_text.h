// The program's status texts: the summary line under the list, the progress
// lines a scan shows there, the counts they print, and how a name is shown
// in them (its acting characters made visible, isolated, shortened to fit).
// Sizes in them are printed as the size classes print them (sizes.h).
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

namespace status_text {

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

// A status line (the summary, or the progress of a scan) in three parts: the
// name or path it is about, and the program's own texts before and after it.
struct StatusLine {
    wxString before;
    wxString name;
    wxString after;

    // The whole line as the parts hold it: the name's real characters.
    wxString Full() const { return before + name + after; }
};

// The summary line's parts: no text before the path, SummaryTail after it.
StatusLine SummaryParts(const wxString& path, int items, std::uint64_t total);

// The progress line's parts, around the name (see ProgressLine).
StatusLine ProgressParts(const wxString& name, std::uint64_t files, std::uint64_t bytes);

// The progress line while the walk waits for a folder that has not answered
// for a second, around its path below the scanned folder, e.g.
// "Waiting for Documents/share: 123 files, 12.30 GB so far".
StatusLine WaitingParts(const wxString& folder, std::uint64_t files, std::uint64_t bytes);

// `text` with every character that would act on the text around it instead
// of being seen made visible: C0 controls (a newline, a tab) and DEL as their
// control pictures (U+2400 ... U+241F, U+2421: "␊", "␉"), C1 controls,
// directional formatting characters (U+061C, U+200E, U+200F, U+202A ...
// U+202E, U+2066 ... U+2069) and the line and paragraph separators (U+2028,
// U+2029) as "<U+XXXX>". Everything else is kept as it is.
wxString Visible(const wxString& text);

// `text` wrapped in Unicode directional isolates (U+2068 FIRST STRONG
// ISOLATE ... U+2069 POP DIRECTIONAL ISOLATE), so that nothing in it
// reorders the text around it; unchanged when it is plain ASCII, which
// reorders nothing.
wxString Isolated(const wxString& text);

// The status line as it is drawn in a label `width` pixels wide, where
// `measure` gives the width a text takes: the name made Visible and
// Isolated, and, when the whole line does not fit, shortened in its middle
// with an ellipsis ("…") to the most of its start and end that lets the rest
// fit, so that the texts before and after it (the counts and totals) always
// show. The name is never shortened below the ellipsis alone.
wxString FitStatusLine(const StatusLine& line, int width,
                       const std::function<int(const wxString&)>& measure);

// The summary line while the files of a folder are listed, e.g.
// "Listing files: 12,345 of 200,000" (the counts grouped, the text through
// the translation lookup).
wxString FilesProgressLine(std::uint64_t listed, std::uint64_t files);

}  // namespace status_text
