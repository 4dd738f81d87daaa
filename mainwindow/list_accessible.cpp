// The list's accessible table (list_accessible.h): two GObject types on ATK,
// the table (the accessible of the list's main window widget) and its cells
// (also the column headings), and the hook that makes GTK hand the table out.
#include "list_accessible.h"

#include <atk/atk.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <wx/listctrl.h>
#include <wx/toplevel.h>

namespace {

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

ListCell* AsCell(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, ListCellType(), ListCell);
}

ListTable* AsTable(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, ListTableType(), ListTable);
}

TableState* StateOf(gpointer table) { return AsTable(table)->state; }

gchar* Dup(const wxString& text) { return g_strdup(text.utf8_str()); }

// Stores `text` in `slot` (freeing what was there) and returns it.
const gchar* Keep(gchar*& slot, const wxString& text) {
    g_free(slot);
    slot = Dup(text);
    return slot;
}

int Columns(const TableState& t) { return t.list ? t.list->GetColumnCount() : 0; }
long Rows(const TableState& t) { return t.list ? t.list->GetItemCount() : 0; }

bool ValidCell(const TableState& t, long row, int column) {
    return row >= 0 && row < Rows(t) && column >= 0 && column < Columns(t);
}

// The children, as a GTK tree view has them: the headings, then the rows.
gint ChildIndex(int columns, long row, int column) {
    return static_cast<gint>(static_cast<long>(columns) * (row + 1) + column);
}

// ---- cells ---------------------------------------------------------------

void CellGone(gpointer data, GObject* cell);

// A new cell of `t` at (row, column); a heading when row is -1.
ListCell* NewCell(TableState& t, long row, int column) {
    ListCell* cell = AsCell(g_object_new(ListCellType(), nullptr));
    cell->table = &t;
    cell->row = row;
    cell->column = column;
    AtkObject* object = ATK_OBJECT(cell);
    atk_object_set_role(object, row < 0 ? ATK_ROLE_TABLE_COLUMN_HEADER : ATK_ROLE_TABLE_CELL);
    atk_object_set_parent(object, ATK_OBJECT(t.accessible));
    return cell;
}

// The cell at (row, column), a new reference; null outside the table.
AtkObject* RefCell(TableState& t, long row, int column) {
    if (!ValidCell(t, row, column)) return nullptr;
    const auto key = std::make_pair(row, column);
    auto found = t.cells.find(key);
    if (found != t.cells.end()) return ATK_OBJECT(g_object_ref(found->second));
    ListCell* cell = NewCell(t, row, column);
    t.cells.emplace(key, cell);
    g_object_weak_ref(G_OBJECT(cell), CellGone, &t);
    return ATK_OBJECT(cell);
}

// The heading of `column`, not a new reference; null outside the table.
AtkObject* Heading(TableState& t, int column) {
    if (column < 0 || column >= Columns(t)) return nullptr;
    while (static_cast<int>(t.headings.size()) <= column)
        t.headings.push_back(NewCell(t, -1, static_cast<int>(t.headings.size())));
    return ATK_OBJECT(t.headings[static_cast<size_t>(column)]);
}

// A cell handed out is let go by its last holder: it is forgotten (found by
// its place, which follows its row).
void CellGone(gpointer data, GObject* object) {
    auto* t = static_cast<TableState*>(data);
    ListCell* cell = AsCell(object);
    const auto found = t->cells.find({cell->row, cell->column});
    if (found != t->cells.end() && found->second == cell) t->cells.erase(found);
}

// The cell no longer stands for anything: its row was deleted, or the list's
// widget destroyed.
void MakeDefunct(ListCell* cell) {
    if (!cell->table) return;
    cell->table = nullptr;
    atk_object_notify_state_change(ATK_OBJECT(cell), ATK_STATE_DEFUNCT, TRUE);
}

const gchar* CellName(AtkObject* object) {
    ListCell* cell = AsCell(object);
    TableState* t = cell->table;
    if (!t || !t->list) return "";
    if (cell->row < 0) {
        if (cell->column >= Columns(*t)) return "";
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        t->list->GetColumn(cell->column, heading);
        return Keep(cell->name, heading.GetText());
    }
    if (!ValidCell(*t, cell->row, cell->column)) return "";
    return Keep(cell->name, t->list->GetItemText(cell->row, cell->column));
}

const gchar* CellDescription(AtkObject* object) {
    ListCell* cell = AsCell(object);
    TableState* t = cell->table;
    // The name cell says what the row's colour says.
    if (!t || !t->describe || cell->column != 0 || !ValidCell(*t, cell->row, 0)) return "";
    return Keep(cell->description, t->describe(cell->row));
}

gint CellIndexInParent(AtkObject* object) {
    ListCell* cell = AsCell(object);
    if (!cell->table) return -1;
    return ChildIndex(Columns(*cell->table), cell->row, cell->column);
}

bool RowShowing(const TableState& t, long row) {
    if (!t.list->IsShownOnScreen()) return false;
    const long top = t.list->GetTopItem();
    return row >= top && row <= top + t.list->GetCountPerPage();
}

bool ListHasFocus(const TableState& t) { return t.widget && gtk_widget_has_focus(t.widget); }

long CurrentRow(const TableState& t) {
    return t.list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
}

AtkStateSet* CellStates(AtkObject* object) {
    ListCell* cell = AsCell(object);
    AtkStateSet* set = atk_state_set_new();
    TableState* t = cell->table;
    const bool heading = cell->row < 0;
    if (!t || !t->list || (!heading && !ValidCell(*t, cell->row, cell->column))) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    for (AtkStateType state : {ATK_STATE_VISIBLE, ATK_STATE_ENABLED, ATK_STATE_SENSITIVE})
        atk_state_set_add_state(set, state);
    if (heading) {
        if (t->list->IsShownOnScreen()) atk_state_set_add_state(set, ATK_STATE_SHOWING);
        return set;
    }
    for (AtkStateType state : {ATK_STATE_FOCUSABLE, ATK_STATE_SELECTABLE, ATK_STATE_TRANSIENT})
        atk_state_set_add_state(set, state);
    if (RowShowing(*t, cell->row)) atk_state_set_add_state(set, ATK_STATE_SHOWING);
    if (t->list->GetItemState(cell->row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)
        atk_state_set_add_state(set, ATK_STATE_SELECTED);
    if (cell->column == 0 && cell->row == CurrentRow(*t)) {
        atk_state_set_add_state(set, ATK_STATE_ACTIVE);
        if (ListHasFocus(*t)) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    }
    return set;
}

void CellFinalize(GObject* object) {
    ListCell* cell = AsCell(object);
    g_free(cell->name);
    g_free(cell->description);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

// Where the cell is drawn, on the screen, in its window or in the table.
void CellExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                 AtkCoordType coords) {
    *x = *y = *width = *height = -1;
    ListCell* cell = AsCell(component);
    TableState* t = cell->table;
    if (!t || !t->list || !ValidCell(*t, cell->row, cell->column)) return;
    wxWindow* rows = t->list->GetTargetWindow();  // the main window, where rows are drawn
    if (!rows) return;
    wxRect rect;
    if (!t->list->GetSubItemRect(cell->row, cell->column, rect, wxLIST_RECT_BOUNDS)) return;
    wxPoint at = rows->ClientToScreen(rect.GetPosition());
    if (coords == ATK_XY_WINDOW) {
        if (wxWindow* top = wxGetTopLevelParent(t->list)) at -= top->ClientToScreen(wxPoint(0, 0));
    } else if (coords == ATK_XY_PARENT) {
        at -= rows->ClientToScreen(wxPoint(0, 0));
    }
    *x = at.x;
    *y = at.y;
    *width = rect.width;
    *height = rect.height;
}

void CellComponentInit(AtkComponentIface* iface) { iface->get_extents = CellExtents; }

gboolean CellPosition(AtkTableCell* tableCell, gint* row, gint* column) {
    ListCell* cell = AsCell(tableCell);
    if (!cell->table) return FALSE;
    *row = static_cast<gint>(cell->row);
    *column = cell->column;
    return TRUE;
}

gint CellSpan(AtkTableCell* /*cell*/) { return 1; }

gboolean CellRowColumnSpan(AtkTableCell* tableCell, gint* row, gint* column, gint* rowSpan,
                           gint* columnSpan) {
    *rowSpan = *columnSpan = 1;
    return CellPosition(tableCell, row, column);
}

AtkObject* CellTable(AtkTableCell* tableCell) {
    ListCell* cell = AsCell(tableCell);
    return cell->table ? ATK_OBJECT(g_object_ref(cell->table->accessible)) : nullptr;
}

GPtrArray* CellColumnHeadings(AtkTableCell* tableCell) {
    GPtrArray* headings = g_ptr_array_new_with_free_func(g_object_unref);
    ListCell* cell = AsCell(tableCell);
    if (cell->table && cell->row >= 0)
        if (AtkObject* heading = Heading(*cell->table, cell->column))
            g_ptr_array_add(headings, g_object_ref(heading));
    return headings;
}

GPtrArray* CellRowHeadings(AtkTableCell* /*cell*/) {
    return g_ptr_array_new_with_free_func(g_object_unref);
}

void CellTableCellInit(AtkTableCellIface* iface) {
    iface->get_column_span = CellSpan;
    iface->get_row_span = CellSpan;
    iface->get_position = CellPosition;
    iface->get_row_column_span = CellRowColumnSpan;
    iface->get_table = CellTable;
    iface->get_column_header_cells = CellColumnHeadings;
    iface->get_row_header_cells = CellRowHeadings;
}

void CellClassInit(gpointer klass, gpointer /*data*/) {
    G_OBJECT_CLASS(klass)->finalize = CellFinalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = CellName;
    atk->get_description = CellDescription;
    atk->get_index_in_parent = CellIndexInParent;
    atk->ref_state_set = CellStates;
}

GType ListCellType() {
    static GType type = 0;
    if (type) return type;
    const GTypeInfo info = {
        sizeof(ListCellClass), nullptr, nullptr, CellClassInit, nullptr, nullptr,
        sizeof(ListCell),      0,       nullptr, nullptr};
    type = g_type_register_static(ATK_TYPE_OBJECT, "MarrowbyListCell", &info, GTypeFlags(0));
    const GInterfaceInfo component = {
        reinterpret_cast<GInterfaceInitFunc>(reinterpret_cast<void (*)()>(CellComponentInit)),
        nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
    const GInterfaceInfo tableCell = {
        reinterpret_cast<GInterfaceInitFunc>(reinterpret_cast<void (*)()>(CellTableCellInit)),
        nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_TABLE_CELL, &tableCell);
    return type;
}

// ---- the table -----------------------------------------------------------

gint TableChildCount(AtkObject* object) {
    const TableState& t = *StateOf(object);
    return ChildIndex(Columns(t), Rows(t), 0);
}

AtkObject* TableChild(AtkObject* object, gint index) {
    TableState& t = *StateOf(object);
    const int columns = Columns(t);
    if (index < 0 || columns == 0) return nullptr;
    if (index < columns) {
        AtkObject* heading = Heading(t, index);
        return heading ? ATK_OBJECT(g_object_ref(heading)) : nullptr;
    }
    return RefCell(t, index / columns - 1, index % columns);
}

void TableFinalize(GObject* object) {
    TableState* t = StateOf(object);
    for (auto& [key, cell] : t->cells) {
        g_object_weak_unref(G_OBJECT(cell), CellGone, t);
        MakeDefunct(cell);
    }
    for (ListCell* heading : t->headings) {
        MakeDefunct(heading);
        g_object_unref(heading);
    }
    if (t->focused) g_object_unref(t->focused);
    g_free(t->rowDescription);
    g_free(t->columnDescription);
    delete t;
    AsTable(object)->state = nullptr;
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

AtkObject* TableRefAt(AtkTable* table, gint row, gint column) {
    return RefCell(*StateOf(table), row, column);
}

gint TableIndexAt(AtkTable* table, gint row, gint column) {
    const TableState& t = *StateOf(table);
    return ValidCell(t, row, column) ? ChildIndex(Columns(t), row, column) : -1;
}

gint TableColumnAtIndex(AtkTable* table, gint index) {
    const int columns = Columns(*StateOf(table));
    return columns > 0 && index >= 0 ? index % columns : -1;
}

gint TableRowAtIndex(AtkTable* table, gint index) {
    const int columns = Columns(*StateOf(table));
    return columns > 0 && index >= columns ? index / columns - 1 : -1;
}

gint TableColumnCount(AtkTable* table) { return Columns(*StateOf(table)); }
gint TableRowCount(AtkTable* table) { return static_cast<gint>(Rows(*StateOf(table))); }
gint TableExtent(AtkTable* /*table*/, gint /*row*/, gint /*column*/) { return 1; }

AtkObject* TableColumnHeading(AtkTable* table, gint column) {
    return Heading(*StateOf(table), column);
}

const gchar* TableColumnDescription(AtkTable* table, gint column) {
    AtkObject* heading = Heading(*StateOf(table), column);
    if (!heading) return nullptr;
    return Keep(StateOf(table)->columnDescription,
                wxString::FromUTF8(atk_object_get_name(heading)));
}

const gchar* TableRowDescription(AtkTable* table, gint row) {
    TableState& t = *StateOf(table);
    if (!t.describe || !ValidCell(t, row, 0)) return nullptr;
    return Keep(t.rowDescription, t.describe(row));
}

bool RowSelected(const TableState& t, long row) {
    return row >= 0 && row < Rows(t) &&
           (t.list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED);
}

std::vector<long> SelectedRows(const TableState& t) {
    std::vector<long> rows;
    if (!t.list) return rows;
    for (long row = t.list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = t.list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

gint TableSelectedRows(AtkTable* table, gint** selected) {
    const std::vector<long> rows = SelectedRows(*StateOf(table));
    if (selected) {
        *selected = rows.empty() ? nullptr : g_new(gint, rows.size());
        for (size_t i = 0; i < rows.size(); ++i) (*selected)[i] = static_cast<gint>(rows[i]);
    }
    return static_cast<gint>(rows.size());
}

gint TableSelectedColumns(AtkTable* /*table*/, gint** selected) {
    if (selected) *selected = nullptr;
    return 0;
}

gboolean TableRowIsSelected(AtkTable* table, gint row) { return RowSelected(*StateOf(table), row); }

gboolean TableColumnIsSelected(AtkTable* /*table*/, gint /*column*/) { return FALSE; }

gboolean TableCellIsSelected(AtkTable* table, gint row, gint column) {
    const TableState& t = *StateOf(table);
    return ValidCell(t, row, column) && RowSelected(t, row);
}

// Selecting or deselecting a row, as a click or the keyboard does.
bool SelectRow(TableState& t, long row, bool select) {
    if (!t.list || row < 0 || row >= Rows(t)) return false;
    t.list->SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    return true;
}

gboolean TableAddRowSelection(AtkTable* table, gint row) {
    return SelectRow(*StateOf(table), row, true);
}

gboolean TableRemoveRowSelection(AtkTable* table, gint row) {
    return SelectRow(*StateOf(table), row, false);
}

void TableTableInit(AtkTableIface* iface) {
    iface->ref_at = TableRefAt;
    iface->get_index_at = TableIndexAt;
    iface->get_column_at_index = TableColumnAtIndex;
    iface->get_row_at_index = TableRowAtIndex;
    iface->get_n_columns = TableColumnCount;
    iface->get_n_rows = TableRowCount;
    iface->get_column_extent_at = TableExtent;
    iface->get_row_extent_at = TableExtent;
    iface->get_column_header = TableColumnHeading;
    iface->get_column_description = TableColumnDescription;
    iface->get_row_description = TableRowDescription;
    iface->get_selected_rows = TableSelectedRows;
    iface->get_selected_columns = TableSelectedColumns;
    iface->is_row_selected = TableRowIsSelected;
    iface->is_column_selected = TableColumnIsSelected;
    iface->is_selected = TableCellIsSelected;
    iface->add_row_selection = TableAddRowSelection;
    iface->remove_row_selection = TableRemoveRowSelection;
}

// The selection, as a GTK tree view's: the selected rows, each by its name
// cell; a child of the table is selected when its row is.
gboolean SelectionAdd(AtkSelection* selection, gint index) {
    return SelectRow(*StateOf(selection), TableRowAtIndex(ATK_TABLE(selection), index), true);
}

gboolean SelectionClear(AtkSelection* selection) {
    TableState& t = *StateOf(selection);
    for (long row : SelectedRows(t)) SelectRow(t, row, false);
    return TRUE;
}

AtkObject* SelectionRef(AtkSelection* selection, gint i) {
    TableState& t = *StateOf(selection);
    const std::vector<long> rows = SelectedRows(t);
    if (i < 0 || static_cast<size_t>(i) >= rows.size()) return nullptr;
    return RefCell(t, rows[static_cast<size_t>(i)], 0);
}

gint SelectionCount(AtkSelection* selection) {
    return static_cast<gint>(SelectedRows(*StateOf(selection)).size());
}

gboolean SelectionHas(AtkSelection* selection, gint index) {
    return RowSelected(*StateOf(selection), TableRowAtIndex(ATK_TABLE(selection), index));
}

gboolean SelectionRemove(AtkSelection* selection, gint i) {
    TableState& t = *StateOf(selection);
    const std::vector<long> rows = SelectedRows(t);
    if (i < 0 || static_cast<size_t>(i) >= rows.size()) return FALSE;
    return SelectRow(t, rows[static_cast<size_t>(i)], false);
}

gboolean SelectionAll(AtkSelection* selection) {
    TableState& t = *StateOf(selection);
    for (long row = 0; row < Rows(t); ++row) SelectRow(t, row, true);
    return TRUE;
}

void TableSelectionInit(AtkSelectionIface* iface) {
    iface->add_selection = SelectionAdd;
    iface->clear_selection = SelectionClear;
    iface->ref_selection = SelectionRef;
    iface->get_selection_count = SelectionCount;
    iface->is_child_selected = SelectionHas;
    iface->remove_selection = SelectionRemove;
    iface->select_all_selection = SelectionAll;
}

void TableClassInit(gpointer klass, gpointer /*data*/) {
    G_OBJECT_CLASS(klass)->finalize = TableFinalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = TableChildCount;
    atk->ref_child = TableChild;
}

void TableInstanceInit(GTypeInstance* instance, gpointer /*klass*/) {
    ListTable* table = reinterpret_cast<ListTable*>(instance);
    table->state = new TableState;
    table->state->accessible = table;
}

GType ListTableType() {
    static GType type = 0;
    if (type) return type;
    const GTypeInfo info = {
        sizeof(ListTableClass), nullptr, nullptr,           TableClassInit, nullptr, nullptr,
        sizeof(ListTable),      0,       TableInstanceInit, nullptr};
    type = g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "MarrowbyListTable", &info,
                                  GTypeFlags(0));
    const GInterfaceInfo table = {
        reinterpret_cast<GInterfaceInitFunc>(reinterpret_cast<void (*)()>(TableTableInit)), nullptr,
        nullptr};
    g_type_add_interface_static(type, ATK_TYPE_TABLE, &table);
    const GInterfaceInfo selection = {
        reinterpret_cast<GInterfaceInitFunc>(reinterpret_cast<void (*)()>(TableSelectionInit)),
        nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_SELECTION, &selection);
    return type;
}

// ---- what the list does, told to assistive technology --------------------

void EmitChildrenChanged(TableState& t, const char* change, gint index, ListCell* cell) {
    // Without the cell the bridge asks for it by its index (added) or names
    // none (removed), so that no cell is made for a row nobody reads.
    g_signal_emit_by_name(t.accessible, change, static_cast<guint>(index),
                          static_cast<gpointer>(cell));
}

// The headings are announced with the first row after the columns came.
void AnnounceColumns(TableState& t) {
    const int columns = Columns(t);
    if (columns == t.announcedColumns) return;
    for (int column = t.announcedColumns; column < columns; ++column)
        EmitChildrenChanged(t, "children-changed::add", column, nullptr);
    t.announcedColumns = columns;
}

// Cells at or below `row` move by `by` rows.
void ShiftCells(TableState& t, long row, long by) {
    std::vector<ListCell*> moved;
    for (auto it = t.cells.lower_bound({row, 0}); it != t.cells.end();) {
        moved.push_back(it->second);
        it = t.cells.erase(it);
    }
    for (ListCell* cell : moved) {
        cell->row += by;
        t.cells.emplace(std::make_pair(cell->row, cell->column), cell);
    }
}

void DropFocusedCell(TableState& t) {
    if (!t.focused) return;
    g_object_unref(t.focused);
    t.focused = nullptr;
}

void RowInserted(TableState& t, long row) {
    AnnounceColumns(t);
    ShiftCells(t, row, 1);
    ++t.announcedRows;
    for (int column = 0; column < t.announcedColumns; ++column)
        EmitChildrenChanged(t, "children-changed::add", ChildIndex(t.announcedColumns, row, column),
                            nullptr);
    g_signal_emit_by_name(t.accessible, "row-inserted", static_cast<gint>(row), 1);
}

// Row `row` is gone (or going) from the list: its cells are defunct.
void RowRemoved(TableState& t, long row) {
    for (int column = t.announcedColumns - 1; column >= 0; --column) {
        auto found = t.cells.find({row, column});
        ListCell* cell = found == t.cells.end() ? nullptr : found->second;
        if (cell) {
            g_object_weak_unref(G_OBJECT(cell), CellGone, &t);
            t.cells.erase(found);
            MakeDefunct(cell);
        }
        EmitChildrenChanged(t, "children-changed::remove",
                            ChildIndex(t.announcedColumns, row, column), cell);
    }
    if (t.focused && t.focused->row == row) DropFocusedCell(t);
    --t.announcedRows;
}

void RowDeleted(TableState& t, long row) {
    if (row < 0 || row >= t.announcedRows) return;
    RowRemoved(t, row);
    ShiftCells(t, row + 1, -1);
    g_signal_emit_by_name(t.accessible, "row-deleted", static_cast<gint>(row), 1);
}

void AllRowsDeleted(TableState& t) {
    const long rows = t.announcedRows;
    if (rows == 0) return;
    // From the last row up, so that every index named is still a child's.
    for (long row = rows - 1; row >= 0; --row) RowRemoved(t, row);
    DropFocusedCell(t);
    g_signal_emit_by_name(t.accessible, "row-deleted", 0, static_cast<gint>(rows));
}

// The current row moved: its name cell is the focused one.
void FocusMoved(TableState& t, long row) {
    ListCell* previous = t.focused;
    t.focused = nullptr;
    if (row >= 0)
        if (AtkObject* cell = RefCell(t, row, 0)) t.focused = AsCell(cell);
    if (previous && previous != t.focused && previous->table)
        atk_object_notify_state_change(ATK_OBJECT(previous), ATK_STATE_FOCUSED, FALSE);
    if (previous) g_object_unref(previous);
    if (!t.focused) return;
    if (ListHasFocus(t))
        atk_object_notify_state_change(ATK_OBJECT(t.focused), ATK_STATE_FOCUSED, TRUE);
    g_signal_emit_by_name(t.accessible, "active-descendant-changed",
                          static_cast<gpointer>(t.focused));
}

void SelectionChanged(TableState& t, long row) {
    const auto found = t.cells.find({row, 0});
    if (found != t.cells.end())
        atk_object_notify_state_change(ATK_OBJECT(found->second), ATK_STATE_SELECTED,
                                       RowSelected(t, row));
    g_signal_emit_by_name(t.accessible, "selection-changed");
}

// The list's widget took or lost the keyboard focus: so did its current cell.
gboolean WidgetFocusChanged(GtkWidget* /*widget*/, GdkEvent* event, gpointer data) {
    TableState& t = *static_cast<TableState*>(data);
    if (!t.list) return FALSE;
    if (event->type == GDK_FOCUS_CHANGE && event->focus_change.in) {
        FocusMoved(t, CurrentRow(t));
    } else if (t.focused) {
        atk_object_notify_state_change(ATK_OBJECT(t.focused), ATK_STATE_FOCUSED, FALSE);
    }
    return FALSE;
}

void WidgetDestroyed(GtkWidget* widget, gpointer data) {
    TableState& t = *static_cast<TableState*>(data);
    g_signal_handlers_disconnect_by_data(widget, data);
    t.list = nullptr;
    t.widget = nullptr;
    for (auto& [key, cell] : t.cells) {
        g_object_weak_unref(G_OBJECT(cell), CellGone, &t);
        MakeDefunct(cell);
    }
    t.cells.clear();
    DropFocusedCell(t);
    gtk_accessible_set_widget(GTK_ACCESSIBLE(t.accessible), nullptr);
}

// ---- the hook ------------------------------------------------------------

// The list's widget carries its table under this key; every other widget of
// its class gets its accessible as before.
GQuark OwnAccessibleKey() { return g_quark_from_static_string("marrowby-list-accessible"); }

using GetAccessible = AtkObject* (*)(GtkWidget*);

AtkObject* OwnOrPrevious(GtkWidget* widget) {
    if (gpointer own = g_object_get_qdata(G_OBJECT(widget), OwnAccessibleKey()))
        return ATK_OBJECT(own);
    // The class's own get_accessible, kept with the class's type when the
    // hook was installed (a subclass made before that copied it already).
    for (GType type = G_OBJECT_TYPE(widget); type; type = g_type_parent(type))
        if (gpointer previous = g_type_get_qdata(type, OwnAccessibleKey()))
            return reinterpret_cast<GetAccessible>(previous)(widget);
    return nullptr;
}

// GTK asks a widget's class for its accessible (gtk_widget_get_accessible
// calls the class's get_accessible). The class of the list's widget is the
// toolkit's own container class, shared by all its windows: its
// get_accessible is wrapped once, answering with the table for the widget
// that carries one.
void HookClass(GtkWidget* widget) {
    const GType type = G_OBJECT_TYPE(widget);
    GtkWidgetClass* klass = GTK_WIDGET_GET_CLASS(widget);
    if (klass->get_accessible == OwnOrPrevious) return;
    g_type_set_qdata(type, OwnAccessibleKey(), reinterpret_cast<gpointer>(klass->get_accessible));
    klass->get_accessible = OwnOrPrevious;
}

}  // namespace

namespace list_accessible {

void Install(wxListCtrl* list, DescribeRow describe) {
    // The rows are drawn, and the keyboard focus kept, in the list's main
    // window (the list's scroll target); its client area is its GTK widget.
    wxWindow* rows = list->GetTargetWindow();
    GtkWidget* widget = rows ? rows->m_wxwindow : nullptr;
    if (!widget) return;

    ListTable* table = AsTable(g_object_new(ListTableType(), "widget", widget, nullptr));
    AtkObject* accessible = ATK_OBJECT(table);
    atk_object_initialize(accessible, widget);
    atk_object_set_role(accessible, ATK_ROLE_TABLE);
    TableState& t = *table->state;
    t.list = list;
    t.widget = widget;
    t.describe = std::move(describe);

    g_object_set_qdata_full(G_OBJECT(widget), OwnAccessibleKey(), table, g_object_unref);
    HookClass(widget);
    g_signal_connect(widget, "destroy", G_CALLBACK(WidgetDestroyed), &t);
    g_signal_connect_after(widget, "focus-in-event", G_CALLBACK(WidgetFocusChanged), &t);
    g_signal_connect_after(widget, "focus-out-event", G_CALLBACK(WidgetFocusChanged), &t);

    // The list's own notifications, passed on to its other handlers. Each
    // binding keeps the table alive; once the widget is gone they do nothing.
    std::shared_ptr<ListTable> keep(AsTable(g_object_ref(table)),
                                    [](ListTable* held) { g_object_unref(held); });
    auto on = [&](const wxEventTypeTag<wxListEvent>& type, void (*handle)(TableState&, long)) {
        list->Bind(type, [keep, handle](wxListEvent& event) {
            event.Skip();
            TableState& state = *keep->state;
            if (state.list) handle(state, event.GetIndex());
        });
    };
    on(wxEVT_LIST_INSERT_ITEM, RowInserted);
    on(wxEVT_LIST_DELETE_ITEM, RowDeleted);
    on(wxEVT_LIST_DELETE_ALL_ITEMS, [](TableState& state, long) { AllRowsDeleted(state); });
    on(wxEVT_LIST_ITEM_FOCUSED, FocusMoved);
    on(wxEVT_LIST_ITEM_SELECTED, SelectionChanged);
    on(wxEVT_LIST_ITEM_DESELECTED, SelectionChanged);
}

}  // namespace list_accessible
