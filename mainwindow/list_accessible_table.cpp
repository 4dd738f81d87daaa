// The list's accessible table itself: the GObject type on ATK, the accessible
// of the list's main window widget, with its AtkTable and AtkSelection
// (list_accessible_parts.h).
#include "list_accessible_parts.h"

namespace list_accessible::parts {

namespace {

// The children are one heading row and then the list's rows, so the count is the index just past
// the last cell. With 2 columns and 3 rows, ChildIndex(2, 3, 0) = 2 * 4 + 0 = 8: 2 headings and 6
// cells.
gint TableChildCount(AtkObject* object) {
    const TableState& t = *StateOf(object);
    return ChildIndex(Columns(t), Rows(t), 0);
}

AtkObject* TableChild(AtkObject* object, gint index) {
    TableState& t = *StateOf(object);
    const int columns = Columns(t);
    // Without columns there are no headings or cells to index, and the division below would be by
    // zero.
    if (index < 0 || columns == 0) return nullptr;
    if (index < columns) {
        // Heading hands out a pointer the state keeps a strong reference to; ref_child must return
        // a new reference, so one is added here. RefCell's result is returned as it comes.
        AtkObject* heading = Heading(t, index);
        return heading ? ATK_OBJECT(g_object_ref(heading)) : nullptr;
    }
    // A child index past the headings maps back the way ChildIndex built it. With 2 columns, index
    // 5 gives row 5 / 2 - 1 = 1 and column 5 % 2 = 1.
    return RefCell(t, index / columns - 1, index % columns);
}

// Cells are dropped first. Then each heading is made defunct before the table gives up its strong
// reference to it, so a client still holding a heading finds it without a table. The state is
// deleted and nulled, and the parent class's finalize runs last.
void TableFinalize(GObject* object) {
    TableState* t = StateOf(object);
    DropCells(*t);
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
    // It uses ChildIndex, so the index agrees with what TableChild returns for it; a cell outside
    // the list gives -1.
    return ValidCell(t, row, column) ? ChildIndex(Columns(t), row, column) : -1;
}

gint TableColumnAtIndex(AtkTable* table, gint index) {
    const int columns = Columns(*StateOf(table));
    // The indices of the heading row, 0 to columns - 1, give their own column.
    return columns > 0 && index >= 0 ? index % columns : -1;
}

gint TableRowAtIndex(AtkTable* table, gint index) {
    const int columns = Columns(*StateOf(table));
    // A heading's index is below `columns` and belongs to no row, so it gives -1.
    return columns > 0 && index >= columns ? index / columns - 1 : -1;
}

gint TableColumnCount(AtkTable* table) { return Columns(*StateOf(table)); }
gint TableRowCount(AtkTable* table) { return static_cast<gint>(Rows(*StateOf(table))); }
// Every cell spans exactly one row and one column.
gint TableExtent(AtkTable* /*table*/, gint /*row*/, gint /*column*/) { return 1; }

AtkObject* TableColumnHeading(AtkTable* table, gint column) {
    return Heading(*StateOf(table), column);
}

const gchar* TableColumnDescription(AtkTable* table, gint column) {
    AtkObject* heading = Heading(*StateOf(table), column);
    if (!heading) return nullptr;
    // The column's description is its heading's name. It is kept in the state so the returned
    // string outlives the call; the next call frees it.
    return Keep(StateOf(table)->columnDescription,
                wxString::FromUTF8(atk_object_get_name(heading)));
}

const gchar* TableRowDescription(AtkTable* table, gint row) {
    TableState& t = *StateOf(table);
    // A row gets a description only from the describe callback, and only while the row exists.
    if (!t.describe || !ValidCell(t, row, 0)) return nullptr;
    return Keep(t.rowDescription, t.describe(row));
}

}  // namespace

bool RowSelected(const TableState& t, long row) {
    // Rows(t) is 0 when the list is null, so the row check also keeps t.list from being reached
    // then.
    return row >= 0 && row < Rows(t) &&
           (t.list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED);
}

namespace {

std::vector<long> SelectedRows(const TableState& t) {
    std::vector<long> rows;
    if (!t.list) return rows;
    // GetNextItem from -1 walks the selected rows in ascending order until it returns -1.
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
    // Selection is by whole rows only, so no column is ever reported as selected.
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
    // The mask limits the change to the selected bit, leaving the focused state and any other
    // state alone.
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
    // The child index is turned into its row; a heading's index gives -1, which SelectRow refuses.
    return SelectRow(*StateOf(selection), TableRowAtIndex(ATK_TABLE(selection), index), true);
}

gboolean SelectionClear(AtkSelection* selection) {
    TableState& t = *StateOf(selection);
    // The rows are gathered first and then deselected, so the loop does not walk a selection it is
    // changing.
    for (long row : SelectedRows(t)) SelectRow(t, row, false);
    return TRUE;
}

AtkObject* SelectionRef(AtkSelection* selection, gint i) {
    TableState& t = *StateOf(selection);
    const std::vector<long> rows = SelectedRows(t);
    // `i` counts among the selected rows, not among the table's children; the child returned is
    // that row's name cell, column 0.
    if (i < 0 || static_cast<size_t>(i) >= rows.size()) return nullptr;
    return RefCell(t, rows[static_cast<size_t>(i)], 0);
}

gint SelectionCount(AtkSelection* selection) {
    return static_cast<gint>(SelectedRows(*StateOf(selection)).size());
}

gboolean SelectionHas(AtkSelection* selection, gint index) {
    // A heading's index gives row -1, which RowSelected reports as not selected.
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
    // With no list, Rows(t) is 0 and nothing is selected.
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
    // The table's children come from these two functions: headings first, then cells, matching
    // ChildIndex.
    atk->ref_child = TableChild;
}

void TableInstanceInit(GTypeInstance* instance, gpointer /*klass*/) {
    ListTable* table = reinterpret_cast<ListTable*>(instance);
    // Each instance gets its own state, freed in TableFinalize; the back pointer lets the state's
    // users reach the accessible.
    table->state = new TableState;
    table->state->accessible = table;
}

}  // namespace

GType ListTableType() {
    static GType type = 0;
    // The type is registered on the first call, and later calls return the stored type.
    if (type) return type;
    const GTypeInfo info = {
        sizeof(ListTableClass), nullptr, nullptr,           TableClassInit, nullptr, nullptr,
        sizeof(ListTable),      0,       TableInstanceInit, nullptr};
    type = g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "MarrowbyListTable", &info,
                                  GTypeFlags(0));
    // AtkTable and AtkSelection are added right after registration, before the type is returned to
    // any caller.
    AddInterface(type, ATK_TYPE_TABLE, TableTableInit);
    AddInterface(type, ATK_TYPE_SELECTION, TableSelectionInit);
    return type;
}

}  // namespace list_accessible::parts
