// The list's accessible table, its cells (also the column headings): the
// GObject type on ATK with its AtkComponent and AtkTableCell, made and
// followed for the table (list_accessible_parts.h).
#include <wx/toplevel.h>

#include "list_accessible_parts.h"

namespace list_accessible::parts {

namespace {

// A new cell of `t` at (row, column); a heading when row is -1.
ListCell* NewCell(TableState& t, long row, int column) {
    // The new cell is not yet in `t.cells`: RefCell enters it there and follows it by a weak
    // reference, while Heading keeps heading cells in `t.headings`, which holds the reference
    // g_object_new returned.
    ListCell* cell = AsCell(g_object_new(ListCellType(), nullptr));
    cell->table = &t;
    cell->row = row;
    cell->column = column;
    AtkObject* object = ATK_OBJECT(cell);
    atk_object_set_role(object, row < 0 ? ATK_ROLE_TABLE_COLUMN_HEADER : ATK_ROLE_TABLE_CELL);
    atk_object_set_parent(object, ATK_OBJECT(t.accessible));
    return cell;
}

}  // namespace

// The cell at (row, column), a new reference; null outside the table.
AtkObject* RefCell(TableState& t, long row, int column) {
    if (!ValidCell(t, row, column)) return nullptr;
    const auto key = std::make_pair(row, column);
    auto found = t.cells.find(key);
    // An existing cell is shared, so one (row, column) yields the same object to every holder; the
    // caller gets an added reference.
    if (found != t.cells.end()) return ATK_OBJECT(g_object_ref(found->second));
    // The caller gets the new cell's only strong reference. The table keeps just a weak one, so
    // when the last holder lets go, CellGone removes the map entry. For example, FocusMoved's cell
    // stays alive while `t.focused` holds it.
    ListCell* cell = NewCell(t, row, column);
    t.cells.emplace(key, cell);
    g_object_weak_ref(G_OBJECT(cell), CellGone, &t);
    return ATK_OBJECT(cell);
}

// The heading of `column`, not a new reference; null outside the table.
AtkObject* Heading(TableState& t, int column) {
    if (column < 0 || column >= Columns(t)) return nullptr;
    // Headings are made on demand and in column order: asking for column 2 when none exist makes
    // columns 0, 1 and 2. A heading's column is its index in `t.headings`.
    while (static_cast<int>(t.headings.size()) <= column)
        t.headings.push_back(NewCell(t, -1, static_cast<int>(t.headings.size())));
    return ATK_OBJECT(t.headings[static_cast<size_t>(column)]);
}

// A cell handed out is let go by its last holder: it is forgotten (found by
// its place, which follows its row).
void CellGone(gpointer data, GObject* object) {
    auto* t = static_cast<TableState*>(data);
    ListCell* cell = AsCell(object);
    // The cell is looked up by its current place, which ShiftCells updated. It is erased only if
    // the entry is still this cell, so another cell now at the same place is not dropped.
    const auto found = t->cells.find({cell->row, cell->column});
    if (found != t->cells.end() && found->second == cell) t->cells.erase(found);
}

// The cell no longer stands for anything: its row was deleted, or the list's
// widget destroyed.
void MakeDefunct(ListCell* cell) {
    // The table pointer is cleared first, so a second call returns at once and the defunct state
    // is announced only once.
    if (!cell->table) return;
    cell->table = nullptr;
    atk_object_notify_state_change(ATK_OBJECT(cell), ATK_STATE_DEFUNCT, TRUE);
}

// Every cell handed out and still alive is forgotten and made defunct.
void DropCells(TableState& t) {
    for (auto& [key, cell] : t.cells) {
        // The weak reference is removed before the map is cleared, so CellGone cannot later reach
        // this state for a cell it no longer lists.
        g_object_weak_unref(G_OBJECT(cell), CellGone, &t);
        MakeDefunct(cell);
    }
    t.cells.clear();
}

namespace {

const gchar* CellName(AtkObject* object) {
    ListCell* cell = AsCell(object);
    TableState* t = cell->table;
    // The text is stored in the cell's own field, which CellFinalize frees, so the pointer
    // returned to ATK stays valid.
    if (!t || !t->list) return "";
    // Heading cells have row -1 and take their text from the list's column.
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
    // With 3 columns, heading 1 is child 1, and row 0, column 1 is child 3 * (0 + 1) + 1 = 4.
    return ChildIndex(Columns(*cell->table), cell->row, cell->column);
}

bool RowShowing(const TableState& t, long row) {
    if (!t.list->IsShownOnScreen()) return false;
    const long top = t.list->GetTopItem();
    // The upper bound is inclusive, so the partly visible row below the last full one also counts.
    // With top 10 and 20 rows per page, rows 10 to 30 are showing.
    return row >= top && row <= top + t.list->GetCountPerPage();
}

}  // namespace

bool ListHasFocus(const TableState& t) { return t.widget && gtk_widget_has_focus(t.widget); }

long CurrentRow(const TableState& t) {
    return t.list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
}

namespace {

AtkStateSet* CellStates(AtkObject* object) {
    ListCell* cell = AsCell(object);
    AtkStateSet* set = atk_state_set_new();
    TableState* t = cell->table;
    const bool heading = cell->row < 0;
    // A cell that has left the table, or whose row no longer exists, reports only the defunct
    // state.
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
    // Cells are transient: they are made when asked for and forgotten once no one holds them.
    for (AtkStateType state : {ATK_STATE_FOCUSABLE, ATK_STATE_SELECTABLE, ATK_STATE_TRANSIENT})
        atk_state_set_add_state(set, state);
    if (RowShowing(*t, cell->row)) atk_state_set_add_state(set, ATK_STATE_SHOWING);
    if (t->list->GetItemState(cell->row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)
        atk_state_set_add_state(set, ATK_STATE_SELECTED);
    // Only the current row's name cell is active, and it is focused only while the widget has the
    // keyboard focus, as FocusMoved announces.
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
    // The strings are freed before chaining to the parent class's finalize.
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
    // The rectangle is in the client coordinates of the rows window, so it is turned into screen
    // coordinates first. Window coordinates are then made relative to the top-level window's
    // client origin; parent coordinates are made relative to the rows window. For example, a rect
    // at (0, 40) in a rows window at screen (100, 200) gives screen (100, 240) and parent (0, 40).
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

// Every cell spans exactly one row and one column.
gint CellSpan(AtkTableCell* /*cell*/) { return 1; }

gboolean CellRowColumnSpan(AtkTableCell* tableCell, gint* row, gint* column, gint* rowSpan,
                           gint* columnSpan) {
    *rowSpan = *columnSpan = 1;
    return CellPosition(tableCell, row, column);
}

AtkObject* CellTable(AtkTableCell* tableCell) {
    ListCell* cell = AsCell(tableCell);
    // The caller gets its own reference to the table.
    return cell->table ? ATK_OBJECT(g_object_ref(cell->table->accessible)) : nullptr;
}

GPtrArray* CellColumnHeadings(AtkTableCell* tableCell) {
    // The array unrefs its elements when freed, so each heading is added with a reference of its
    // own. Heading cells themselves get an empty list.
    GPtrArray* headings = g_ptr_array_new_with_free_func(g_object_unref);
    ListCell* cell = AsCell(tableCell);
    if (cell->table && cell->row >= 0)
        if (AtkObject* heading = Heading(*cell->table, cell->column))
            g_ptr_array_add(headings, g_object_ref(heading));
    return headings;
}

GPtrArray* CellRowHeadings(AtkTableCell* /*cell*/) {
    // The table has no row headings.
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
}  // namespace

GType ListCellType() {
    // The type is registered on the first call; later calls return the stored type.
    static GType type = 0;
    if (type) return type;
    // Only a class initializer is given. GObject zero-fills each new instance, so `table`, `name`
    // and `description` start as null.
    const GTypeInfo info = {
        sizeof(ListCellClass), nullptr, nullptr, CellClassInit, nullptr, nullptr,
        sizeof(ListCell),      0,       nullptr, nullptr};
    type = g_type_register_static(ATK_TYPE_OBJECT, "MarrowbyListCell", &info, GTypeFlags(0));
    // The interfaces are added right after registration, before any cell is made.
    AddInterface(type, ATK_TYPE_COMPONENT, CellComponentInit);
    AddInterface(type, ATK_TYPE_TABLE_CELL, CellTableCellInit);
    return type;
}

}  // namespace list_accessible::parts
