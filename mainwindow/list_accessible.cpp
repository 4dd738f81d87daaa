// The list's accessible table (list_accessible.h): the hook that makes GTK
// hand the table out for the list's widget, and what the list does, told to
// assistive technology. The table and its cells, two GObject types on ATK, are
// in list_accessible_table.cpp and list_accessible_cell.cpp.
#include <memory>
#include <utility>
#include <vector>

#include "list_accessible_parts.h"

namespace list_accessible::parts {

namespace {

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
    DropCells(t);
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

}  // namespace list_accessible::parts

namespace list_accessible {

void Install(wxListCtrl* list, DescribeRow describe) {
    using namespace parts;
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
