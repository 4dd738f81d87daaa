// The parts of the list's accessible table (list_accessible.h), shared by its
// sources: the cells (list_accessible_cell.cpp), the table with its selection
// (list_accessible_table.cpp), and the hook with the list's events passed on
// (list_accessible.cpp). Only those include it.
#pragma once

#include <atk/atk.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <map>
#include <utility>
#include <vector>

#include <wx/listctrl.h>

#include "list_accessible.h"

namespace list_accessible::parts {

struct TableState;

// A cell, or with row -1 a column heading. Its row follows rows inserted or
// deleted above it; once its row is gone it is defunct.
struct ListCell {
    AtkObject parent;
    TableState* table;  // null once the cell is defunct
    long row;
    int column;
    gchar* name;  // the last name and description handed out (ATK keeps none)
    gchar* description;
};

struct ListCellClass {
    AtkObjectClass parent_class;
};

struct ListTable {
    GtkWidgetAccessible parent;
    TableState* state;
};

struct ListTableClass {
    GtkWidgetAccessibleClass parent_class;
};

// What the table keeps beside the list: the cells handed out that are still
// alive (weakly: a cell lives as long as a client or the bridge holds it), the
// headings, the focused cell, and how many rows and columns its
// children-changed signals have announced.
struct TableState {
    ListTable* accessible = nullptr;
    wxListCtrl* list = nullptr;  // null once the list's widget is destroyed
    GtkWidget* widget = nullptr;
    list_accessible::DescribeRow describe;
    std::map<std::pair<long, int>, ListCell*> cells;
    std::vector<ListCell*> headings;  // strong references
    ListCell* focused = nullptr;      // strong reference
    long announcedRows = 0;
    int announcedColumns = 0;
    gchar* rowDescription = nullptr;     // the last one handed out
    gchar* columnDescription = nullptr;  // the same
};

GType ListCellType();
GType ListTableType();

inline ListCell* AsCell(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, ListCellType(), ListCell);
}

inline ListTable* AsTable(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, ListTableType(), ListTable);
}

inline TableState* StateOf(gpointer table) { return AsTable(table)->state; }

inline gchar* Dup(const wxString& text) { return g_strdup(text.utf8_str()); }

// Stores `text` in `slot` (freeing what was there) and returns it.
inline const gchar* Keep(gchar*& slot, const wxString& text) {
    g_free(slot);
    slot = Dup(text);
    return slot;
}

inline int Columns(const TableState& t) { return t.list ? t.list->GetColumnCount() : 0; }
inline long Rows(const TableState& t) { return t.list ? t.list->GetItemCount() : 0; }

inline bool ValidCell(const TableState& t, long row, int column) {
    return row >= 0 && row < Rows(t) && column >= 0 && column < Columns(t);
}

// The children, as a GTK tree view has them: the headings, then the rows.
inline gint ChildIndex(int columns, long row, int column) {
    return static_cast<gint>(static_cast<long>(columns) * (row + 1) + column);
}

// Gives the registered `type` the interface `ifaceType`, filled in by `init`.
template <typename Iface>
void AddInterface(GType type, GType ifaceType, void (*init)(Iface*)) {
    const GInterfaceInfo info = {
        reinterpret_cast<GInterfaceInitFunc>(reinterpret_cast<void (*)()>(init)), nullptr, nullptr};
    g_type_add_interface_static(type, ifaceType, &info);
}

// ---- cells (list_accessible_cell.cpp) ------------------------------------

AtkObject* RefCell(TableState& t, long row, int column);
AtkObject* Heading(TableState& t, int column);
void CellGone(gpointer data, GObject* object);
void MakeDefunct(ListCell* cell);
void DropCells(TableState& t);
bool ListHasFocus(const TableState& t);
long CurrentRow(const TableState& t);

// ---- the table (list_accessible_table.cpp) -------------------------------

bool RowSelected(const TableState& t, long row);

}  // namespace list_accessible::parts
