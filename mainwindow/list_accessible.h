// The list as a table for assistive technology (a screen reader), on GTK's
// accessibility toolkit (ATK).
//
// The toolkit's list on GTK is its generic control: the rows are drawn into a
// plain container widget, the list's main window, whose own accessible is an
// empty panel. Install gives that widget an accessible of the program's own,
// the one GTK hands out for it (gtk_widget_get_accessible), with
//   - the table role, its row and column counts and the column headings;
//   - its children as a GTK tree view has them: the headings first, then one
//     cell per row and column (index columns * (row + 1) + column), each named
//     with the text the list shows there; the name cell (and the row) is
//     described by DescribeRow;
//   - the current row's name cell as the focused cell, the selected rows as
//     its selection;
// and the events a screen reader follows: children-changed (and
// row-inserted, row-deleted) as rows come and go, active-descendant-changed
// and the cells' focused state as the current row moves, selection-changed.
//
// It reads the list itself (rows, texts, states) each time it is asked, so it
// always says what the list holds; it stores nothing of the rows. Where no
// accessibility bridge runs (no session bus) nobody asks it anything and its
// events go nowhere; it starts and writes nothing.
#pragma once

#include <functional>

#include <wx/string.h>

class wxListCtrl;

namespace list_accessible {

// What a row says beside its cells' texts (empty for nothing).
using DescribeRow = std::function<wxString(long row)>;

// Makes `list` (report view, on GTK) an accessible table. Call once, right
// after the list is created and before its window is first shown, so that no
// other accessible has been handed out for the list's widget.
void Install(wxListCtrl* list, DescribeRow describe);

}  // namespace list_accessible
