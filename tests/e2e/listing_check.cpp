/*
 * Reads back what the main window's controls show and checks it against an expected Listing.
 * ReadRows turns the list's rows into UTF-8 Rows with plain RGB colours. ToString renders a row so
 * that one string comparison covers name, size, colour and image together. Compare collects every
 * mismatch as a readable sentence instead of stopping at the first one. SummaryIs and HasParentRow
 * are cheap predicates that a step polls to learn whether it is done.
 */
#include "listing_check.h"

#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "driver_log.h"
#include "list_rows.h"
#include "mainwindow.h"
#include "text.h"
#include "window_access.h"

namespace e2e {

std::string ToString(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

std::string ToString(const Row& row) {
    return "{" + row.name + " | " + row.size + " | " + ToString(row.colour) + " | " +
           (row.image == kFolderImage ? "folder"
            : row.image == kFileImage ? "file"
                                      : "?") +
           "}";
}

std::vector<Row> ReadRows(wxListCtrl* list) {
    std::vector<Row> rows;
    // ::Row is the global row type, not this namespace's Row.
    for (const ::Row& shown : ::Rows(list)) {
        rows.push_back({Utf8(shown.name),
                        Utf8(shown.size),
                        {shown.colour.Red(), shown.colour.Green(), shown.colour.Blue()},
                        shown.image});
    }
    return rows;
}

std::vector<std::string> Compare(MainWindow* window, const Listing& expected) {
    std::vector<std::string> problems;
    const std::string summary = Utf8(Access(window).StatusText()->GetLabelText());
    // The summary must match exactly, not just start with the folder.
    if (summary != expected.folder + expected.summaryTail)
        problems.push_back("summary line is " + Quote(summary) + ", expected " +
                           Quote(expected.folder + expected.summaryTail));

    const std::string picker = Utf8(Access(window).DirPicker()->GetPath());
    if (picker != expected.folder)
        problems.push_back("picker shows " + Quote(picker) + ", expected " +
                           Quote(expected.folder));

    wxListCtrl* list = Access(window).ListCtrl();
    wxListItem heading;
    // Without the text mask, GetColumn would not fill in the heading's text.
    heading.SetMask(wxLIST_MASK_TEXT);
    std::string headings;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        list->GetColumn(c, heading);
        // With two columns this gives "Name|Size"; with no columns it gives an empty string, which
        // is reported below.
        headings += (c ? "|" : "") + Utf8(heading.GetText());
    }
    if (headings != "Name|Size") problems.push_back("column headings are " + Quote(headings));

    std::vector<Row> rows = ReadRows(list);
    // The ".." row counts as one extra row, so 3 entries with a parent row need 4 rows.
    const size_t wanted = expected.entries.size() + (expected.parentRow ? 1 : 0);
    if (rows.size() != wanted)
        problems.push_back("the list has " + std::to_string(rows.size()) + " rows, expected " +
                           std::to_string(wanted));

    size_t first = 0;
    if (expected.parentRow) {
        const Row parent{"..", "go back", {128, 0, 0}, kFolderImage};
        if (rows.empty() || ToString(rows[0]) != ToString(parent))
            problems.push_back("row 0 is " + (rows.empty() ? "missing" : ToString(rows[0])) +
                               ", expected " + ToString(parent));
        // The entry checks below skip row 0 even when it was missing or wrong, so one bad parent
        // row is reported only once.
        first = 1;
    }
    bool seenFile = false;
    // After the first file row, each later folder row is reported on its own.
    for (size_t i = first; i < rows.size(); ++i) {
        if (rows[i].image == kFileImage) seenFile = true;
        if (rows[i].image == kFolderImage && seenFile)
            problems.push_back("folder row " + ToString(rows[i]) + " comes after a file row");
    }
    // Each expected name must occur exactly once. A duplicate is reported both by its count and by
    // every copy that renders differently from the expected row.
    for (const Row& want : expected.entries) {
        int found = 0;
        for (size_t i = first; i < rows.size(); ++i) {
            if (rows[i].name != want.name) continue;
            ++found;
            if (ToString(rows[i]) != ToString(want))
                problems.push_back("row " + std::to_string(i) + " is " + ToString(rows[i]) +
                                   ", expected " + ToString(want));
        }
        if (found != 1)
            problems.push_back(Quote(want.name) + " is listed " + std::to_string(found) +
                               " times, expected once");
    }
    // Together with the loop above, this catches extra rows as well as missing ones.
    for (size_t i = first; i < rows.size(); ++i) {
        bool known = false;
        for (const Row& want : expected.entries) known = known || want.name == rows[i].name;
        if (!known) problems.push_back("unexpected row " + ToString(rows[i]));
    }
    return problems;
}

bool SummaryIs(MainWindow* window, const std::string& folder) {
    // Prefix test: "/tmp/x: " does not match the summary of "/tmp/x/alpha", because "/" follows
    // "/tmp/x" there, not ":".
    return Utf8(Access(window).StatusText()->GetLabelText()).rfind(folder + ": ", 0) == 0;
}

bool HasParentRow(MainWindow* window) {
    // The count check comes first, so row 0 is never read from an empty list.
    return Access(window).ListCtrl()->GetItemCount() > 0 &&
           Access(window).ListCtrl()->GetItemText(0) == "..";
}

}  // namespace e2e
