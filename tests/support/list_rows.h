// The rows of the window's list as the control holds them, for comparing
// whole listings in tests, and the window the rows are drawn in.
#pragma once

#include <ostream>
#include <vector>

#include <wx/colour.h>
#include <wx/listctrl.h>
#include <wx/string.h>

struct Row {
    wxString name;
    wxString size;
    int image = -2;
    long data = -1;
    wxColour colour;
    int sizeImage = -1;  // the Size column's own image (none)

    friend bool operator==(const Row& a, const Row& b) {
        return a.name == b.name && a.size == b.size && a.image == b.image && a.data == b.data &&
               a.colour == b.colour && a.sizeImage == b.sizeImage;
    }
    friend std::ostream& operator<<(std::ostream& out, const Row& row) {
        return out << "{" << row.name.utf8_str().data() << ", " << row.size.utf8_str().data()
                   << ", image " << row.image << ", data " << row.data << "}";
    }
};

// Column texts, image, item data and text colour of every row, top to bottom.
inline std::vector<Row> Rows(wxListCtrl* list) {
    std::vector<Row> rows;
    for (long i = 0; i < list->GetItemCount(); ++i) {
        wxListItem cell;
        cell.SetId(i);
        cell.SetColumn(0);
        cell.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
        list->GetItem(cell);
        Row row;
        row.name = cell.GetText();
        row.image = cell.GetImage();
        row.size = list->GetItemText(i, 1);
        wxListItem sizeCell;
        sizeCell.SetId(i);
        sizeCell.SetColumn(1);
        sizeCell.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(sizeCell);
        row.sizeImage = sizeCell.GetImage();
        row.data = static_cast<long>(list->GetItemData(i));
        row.colour = list->GetItemTextColour(i);
        rows.push_back(row);
    }
    return rows;
}

// The names of the rows from `from` on.
inline std::vector<wxString> Names(const std::vector<Row>& rows, size_t from = 0) {
    std::vector<wxString> names;
    for (size_t i = from; i < rows.size(); ++i) names.push_back(rows[i].name);
    return names;
}

// The list's row area: the generic list control on GTK draws its rows in a
// child window below the column headings, the tallest of its children (the
// other is the heading).
inline wxWindow* ListBody(wxListCtrl* list) {
    wxWindow* body = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (!body || child->GetSize().y > body->GetSize().y) body = child;
    return body;
}
