// Rows of the list and the summary line.
#include <algorithm>

#include <wx/colour.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "appearance.h"
#include "mainwindow.h"
#include "sizes.h"
#include "status_text.h"

namespace {

constexpr int kFolderImage = 0;
constexpr int kFileImage = 1;

}  // namespace

void MainWindow::ResetList() {
    m_ListCtrl->ClearAll();
    // Black where the design's colours are kept, else the theme's list text.
    m_ListCtrl->SetTextColour(appearance::KeepsDesignColours(m_ListCtrl->GetBackgroundColour())
                                  ? *wxBLACK
                                  : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));

    wxListItem column;
    column.SetText(_("Name"));
    column.SetImage(-1);
    m_ListCtrl->InsertColumn(kNameColumn, column);

    column.SetText(_("Size"));
    column.SetAlign(wxLIST_FORMAT_RIGHT);
    m_ListCtrl->InsertColumn(kSizeColumn, column);
}

void MainWindow::DisplayParentRow(long parentIndex) {
    m_ListCtrl->InsertItem(0, _(".."), kFolderImage);
    m_ListCtrl->SetItemData(0, parentIndex);
    m_ListCtrl->SetItem(0, kSizeColumn, _("go back"), -1);
    m_ListCtrl->SetItemTextColour(
        0, appearance::Shown(appearance::kAccent, m_ListCtrl->GetBackgroundColour()));
}

void MainWindow::DisplayItem(unsigned int row, Item* item, long index) {
    const sizes::Shown shown =
        sizes::Show(item->size, item->isFolder ? sizes::Kind::Folder : sizes::Kind::File);
    // The name, image, item data and colour go in with the row in one call:
    // the generic list does work of its own on every call that changes a
    // row, so SetItemData, SetItemImage and SetItemTextColour made one by one
    // add about a third to the cost of a row. The colour is the whole row's.
    // Control and directional formatting characters in a name are shown as
    // such instead of acting on the row's text (status_text::Visible).
    wxListItem cell;
    cell.SetId(static_cast<long>(row));
    cell.SetColumn(kNameColumn);
    cell.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE | wxLIST_MASK_DATA);
    cell.SetText(status_text::Visible(item->name));
    cell.SetImage(item->isFolder ? kFolderImage : kFileImage);
    cell.SetData(index);
    cell.SetTextColour(appearance::Shown(shown.colour, m_ListCtrl->GetBackgroundColour()));
    const long at = m_ListCtrl->InsertItem(cell);
    m_ListCtrl->SetItem(at, kSizeColumn, shown.text, -1);
}

void MainWindow::DisplaySummary(Item* folder, std::uint64_t total) {
    ShowStatus(status_text::SummaryParts(folder->path,
                                         static_cast<int>(folder->children.GetCount()), total));
}

void MainWindow::DisplayList(long index) {
    ResetList();
    // Filled while hidden so that a large folder is drawn once, at the end.
    // Hiding the list takes the keyboard focus from it; it gets it back, or
    // the next Enter would go to the default button (Start) and rescan.
    wxWindow* focus = wxWindow::FindFocus();
    const bool listHadFocus = focus && (focus == m_ListCtrl || m_ListCtrl->IsDescendant(focus));
    m_ListCtrl->Show(false);

    Item* folder = Inventory().Find(index);
    unsigned int firstRow = 0;
    if (folder->parent != index) {
        DisplayParentRow(folder->parent);
        firstRow = 1;
    }

    std::uint64_t total = 0;
    const size_t count = folder->children.GetCount();
    for (size_t i = 0; i < count; ++i) {
        const long childIndex = folder->children[i];
        Item* child = Inventory().Find(childIndex);
        DisplayItem(firstRow + static_cast<unsigned int>(i), child, childIndex);
        total += child->size;
    }

    FitColumns();
    m_ListCtrl->Show(true);
    if (listHadFocus) m_ListCtrl->SetFocus();
    DisplaySummary(folder, total);
    ShowListing();
}

void MainWindow::ShowListing() {
    // Without a current row the list passes Up and Down on (the focus leaves
    // it) and Enter to the default button, Start, which would make the
    // folder shown the new root.
    if (m_ListCtrl->GetItemCount() > 0)
        m_ListCtrl->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    KeepListFocusable();
    // The heading is a window of its own inside the list, painted from the
    // column widths as they were when it was last invalidated; a scan sets
    // the widths again after its last repaint.
    for (wxWindow* part : m_ListCtrl->GetChildren()) part->Refresh();
}

void MainWindow::KeepListFocusable() {
    // The list shows that it has the focus by its current row only: without
    // rows it would be a Tab stop that shows nothing, so it is none: neither
    // the list nor its parts take the focus then.
    const bool rows = m_ListCtrl->GetItemCount() > 0;
    m_ListCtrl->SetCanFocus(rows);
    // Its parts: the rows' window takes the focus, the heading never does.
    for (wxWindow* part : m_ListCtrl->GetChildren())
        part->SetCanFocus(rows && part->AcceptsFocus());
}

void MainWindow::FitColumns() {
    // As wide as its widest text and never narrower than its heading.
    m_ListCtrl->SetColumnWidth(kNameColumn, wxLIST_AUTOSIZE_USEHEADER);
    m_NameColumnWidth = m_ListCtrl->GetColumnWidth(kNameColumn);
    m_ListCtrl->SetColumnWidth(kSizeColumn, kSizeColumnWidth);
    KeepSizesInView();
}

void MainWindow::KeepSizesInView() {
    if (m_ListCtrl->GetColumnCount() < kColumnCount)
        return;  // between ResetList and the first rows
    // The list's client width is what shows of its rows (a vertical scroll
    // bar that takes room is outside it); the generic list draws a name too
    // long for its column cut short with an ellipsis.
    const int room = std::max(m_ListCtrl->GetClientSize().x - kSizeColumnWidth, 0);
    const int width = std::min(m_NameColumnWidth, room);
    if (m_ListCtrl->GetColumnWidth(kNameColumn) != width)
        m_ListCtrl->SetColumnWidth(kNameColumn, width);
}

void MainWindow::OnListctrlSize(wxSizeEvent& event) {
    event.Skip();  // the list lays out its heading and rows first
    KeepSizesInView();
}

void MainWindow::OnListctrlCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    // Enter acts on the current row here, as a double-click on it would (the
    // generic list's own Enter does not always reach it: a listing shown
    // while a key was being handled leaves it ignoring the next Enter), and
    // without a current row it does nothing: it never reaches Start.
    const long row = m_ListCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (row < 0) return;
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, m_ListCtrl->GetId());
    activated.SetEventObject(m_ListCtrl);
    activated.m_itemIndex = row;
    m_ListCtrl->GetEventHandler()->ProcessEvent(activated);
}

void MainWindow::OnListRowsLeftDown(wxMouseEvent& event) {
    if (m_ListCtrl->GetItemCount() > 0) event.Skip();
}

wxString MainWindow::DescribeRow(long row) {
    // The ".." row goes back and has no size class (no listed entry is
    // named "..").
    if (row == 0 && m_ListCtrl->GetItemText(0) == _("..")) return wxString();
    const Item* item = Inventory().Find(static_cast<long>(m_ListCtrl->GetItemData(row)));
    if (!item) return wxString();
    return sizes::ClassText(item->size, item->isFolder ? sizes::Kind::Folder : sizes::Kind::File);
}
