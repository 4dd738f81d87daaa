// The list as a screen reader reads it: the real program on a display with a
// session bus and an accessibility registry of the test's own
// (accessible_table.sh starts them), its accessible tree read through the bus
// with libatspi, as a screen reader reads it.
//
// The program starts on a fixture tree (its home folder), and the test walks
// it the way a screen-reader user does: Start pressed through its accessible
// action, the list focused through its accessible component, then real
// (XTEST) Down and Enter keys. After every step the list's table must hold
// the rows the list shows (every cell's name, every name cell's description,
// the headings), the children-changed events it sent must add up to its
// children, and the current row must be its focused cell.
//
//   e2e_accessible_table PROGRAM
#include <unistd.h>

#include <atspi/atspi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "child_process.h"
#include "fixture_tree.h"
#include "units.h"
#include "x11_windows.h"

namespace {

using namespace std::chrono_literals;

// Generous: a sanitized program on a loaded machine starts slowly.
constexpr auto kDeadline = 60s;

const char* g_program = nullptr;

// One row as the list shows it: the name, the size text, what its colour says.
struct Row {
    std::string name;
    std::string size;
    std::string description;
    bool operator==(const Row& o) const {
        return name == o.name && size == o.size && description == o.description;
    }
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << '"' << row.name << "\" \"" << row.size << "\" (" << row.description << ')';
}

// The fixture: each listing as the list must show it; sub-folders come
// before files, each group in the file system's order, so rows are compared
// within their group whatever that order.
struct Listing {
    std::vector<Row> folders;
    std::vector<Row> files;
    bool parentRow = false;
};

const Listing kRoot = {
    {{"big", "3.00 GB", "Folder 1GB - 10GB"}, {"docs", "0.01 MB", "Folder < 1GB"}},
    {{"movie.mkv", "1.50 GB", "File > 1GB"},
     {"song.ogg", "20.00 MB", "File 10MB - 100MB"},
     {"note.txt", " 100 B", "File < 10KB"}},
    false};

const Listing kDocs = {
    {{"old", "0.00 MB", "Folder < 1GB"}},
    {{"a.txt", "1.95 KB", "File < 10KB"}, {"b.txt", "12.00 KB", "File 10KB - 1MB"}},
    true};

void BuildTree(fixture::TempTree& tree) {
    tree.MakeFolder("big");
    tree.MakeFile("big/disk.img", 3 * GiB);
    tree.MakeFolder("docs");
    tree.MakeFolder("docs/old");
    tree.MakeFile("docs/old/c.txt", 100);
    tree.MakeFile("docs/a.txt", 2000);
    tree.MakeFile("docs/b.txt", 12 * KiB);
    tree.MakeFile("movie.mkv", 1536 * MiB);
    tree.MakeFile("song.ogg", 20 * MiB);
    tree.MakeFile("note.txt", 100);
}

std::string Take(gchar* text) {
    std::string s = text ? text : "";
    g_free(text);
    return s;
}

std::string NameOf(AtspiAccessible* a) { return Take(atspi_accessible_get_name(a, nullptr)); }

std::string DescriptionOf(AtspiAccessible* a) {
    return Take(atspi_accessible_get_description(a, nullptr));
}

bool HasState(AtspiAccessible* a, AtspiStateType state) {
    AtspiStateSet* set = atspi_accessible_get_state_set(a);
    const bool has = set && atspi_state_set_contains(set, state);
    if (set) g_object_unref(set);
    return has;
}

// Owns one reference to a GObject.
template <typename T>
using Ref = std::unique_ptr<T, void (*)(gpointer)>;
template <typename T>
Ref<T> Own(T* object) {
    return Ref<T>(object, [](gpointer p) {
        if (p) g_object_unref(p);
    });
}

// Lets libatspi take in events, then checks `done`, until it holds or the
// deadline passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds deadline = kDeadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        while (g_main_context_iteration(nullptr, FALSE)) {}
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// The first descendant of `a` (itself included) with `role` (and `name`,
// when given), searched depth first.
AtspiAccessible* Find(AtspiAccessible* a, AtspiRole role, const char* name = nullptr) {
    if (atspi_accessible_get_role(a, nullptr) == role && (!name || NameOf(a) == name))
        return static_cast<AtspiAccessible*>(g_object_ref(a));
    const gint n = atspi_accessible_get_child_count(a, nullptr);
    for (gint i = 0; i < n; ++i) {
        auto child = Own(atspi_accessible_get_child_at_index(a, i, nullptr));
        if (!child) continue;
        if (AtspiAccessible* found = Find(child.get(), role, name)) return found;
    }
    return nullptr;
}

AtspiAccessible* FindApplication(pid_t pid) {
    auto desktop = Own(atspi_get_desktop(0));
    const gint n = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop.get(), i, nullptr);
        if (app && static_cast<pid_t>(atspi_accessible_get_process_id(app, nullptr)) == pid)
            return app;
        if (app) g_object_unref(app);
    }
    return nullptr;
}

// What the table's events said: children added less children removed, and
// the cell last made the active descendant.
struct Announced {
    AtspiAccessible* table = nullptr;
    long children = 0;
    long adds = 0;
    long removes = 0;
    AtspiAccessible* activeCell = nullptr;  // a reference of its own
};
Announced g_announced;

void OnEvent(AtspiEvent* event, void* /*data*/) {
    if (!g_announced.table || event->source != g_announced.table) return;
    const std::string type = event->type;
    if (type.rfind("object:children-changed:add", 0) == 0) {
        ++g_announced.children;
        ++g_announced.adds;
    } else if (type.rfind("object:children-changed:remove", 0) == 0) {
        --g_announced.children;
        ++g_announced.removes;
    } else if (type == "object:active-descendant-changed" &&
               G_VALUE_HOLDS(&event->any_data, ATSPI_TYPE_ACCESSIBLE)) {
        if (g_announced.activeCell) g_object_unref(g_announced.activeCell);
        g_announced.activeCell =
            static_cast<AtspiAccessible*>(g_value_dup_object(&event->any_data));
    }
}

class AccessibleTable : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_program) << "usage: e2e_accessible_table PROGRAM";
        ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            << "run through accessible_table.sh, which starts the bus";
        ASSERT_TRUE(m_X) << "cannot open the X display";
        BuildTree(m_Tree);
        // The picker starts at the home folder: Start lists the fixture.
        ::setenv("HOME", m_Tree.Root().c_str(), 1);
        ASSERT_EQ(atspi_init(), 0);
        m_Listener = atspi_event_listener_new(OnEvent, nullptr, nullptr);
        for (const char* type : {"object:children-changed", "object:active-descendant-changed"})
            ASSERT_TRUE(atspi_event_listener_register(m_Listener, type, nullptr));
        m_Log = m_Tree.Root() + ".log";
        ASSERT_TRUE(m_Program.Start(g_program, {}, m_Log, m_Log));
        ASSERT_TRUE(WaitFor([&] { return (m_App = FindApplication(m_Program.pid())) != nullptr; }))
            << "the program never joined the accessibility registry";
        ASSERT_TRUE(WaitFor([&] { return (m_Table = Find(m_App, ATSPI_ROLE_TABLE)) != nullptr; }))
            << "no table among the program's accessibles";
        g_announced.table = m_Table;
    }

    void TearDown() override {
        g_announced.table = nullptr;
        if (g_announced.activeCell) g_object_unref(g_announced.activeCell);
        g_announced.activeCell = nullptr;
        if (m_Listener) g_object_unref(m_Listener);
        if (m_Table) g_object_unref(m_Table);
        if (m_App) g_object_unref(m_App);
        m_Program.Kill();
        if (HasFailure())
            std::printf("the program's output:\n%s\n", e2e::ReadWholeFile(m_Log).c_str());
        if (!m_Log.empty()) ::unlink(m_Log.c_str());
    }

    AtspiTable* Table() { return atspi_accessible_get_table_iface(m_Table); }

    // The rows the table holds, read cell by cell, each cell also read as
    // the child it is by index.
    std::vector<Row> TableRows() {
        std::vector<Row> rows;
        auto table = Own(Table());
        const gint count = atspi_table_get_n_rows(table.get(), nullptr);
        for (gint r = 0; r < count; ++r) {
            auto name = Own(atspi_table_get_accessible_at(table.get(), r, 0, nullptr));
            auto size = Own(atspi_table_get_accessible_at(table.get(), r, 1, nullptr));
            if (!name || !size) return {};
            rows.push_back({NameOf(name.get()), NameOf(size.get()), DescriptionOf(name.get())});
            auto byIndex = Own(atspi_accessible_get_child_at_index(m_Table, 2 * (r + 1), nullptr));
            if (!byIndex || NameOf(byIndex.get()) != rows.back().name) return {};
        }
        return rows;
    }

    // The table holds `listing` (and its children add up to what its events
    // announced) before the deadline.
    void ExpectListing(const Listing& listing) {
        std::vector<Row> rows;
        const bool matched = WaitFor([&] {
            rows = TableRows();
            size_t at = 0;
            if (listing.parentRow) {
                if (rows.empty() || !(rows[0] == Row{"..", "go back", ""})) return false;
                at = 1;
            }
            if (rows.size() != at + listing.folders.size() + listing.files.size()) return false;
            auto group = [&](const std::vector<Row>& expected) {
                std::vector<Row> shown(rows.begin() + static_cast<long>(at),
                                       rows.begin() + static_cast<long>(at + expected.size()));
                at += expected.size();
                return std::is_permutation(shown.begin(), shown.end(), expected.begin(),
                                           expected.end());
            };
            return group(listing.folders) && group(listing.files);
        });
        std::string shown;
        for (const Row& row : rows) shown += testing::PrintToString(row) + "\n";
        ASSERT_TRUE(matched) << "the table holds:\n" << shown;

        auto table = Own(Table());
        EXPECT_EQ(atspi_table_get_n_columns(table.get(), nullptr), 2);
        for (const auto& [column, heading] : {std::pair{0, "Name"}, std::pair{1, "Size"}}) {
            auto header = Own(atspi_table_get_column_header(table.get(), column, nullptr));
            ASSERT_TRUE(header) << "column " << column << " has no heading";
            EXPECT_EQ(NameOf(header.get()), heading);
        }
        const long children = 2 * (static_cast<long>(rows.size()) + 1);
        EXPECT_EQ(atspi_accessible_get_child_count(m_Table, nullptr), children);
        EXPECT_TRUE(WaitFor([&] { return g_announced.children == children; }, 10s))
            << "the table's children-changed events announced " << g_announced.children
            << " children (" << g_announced.adds << " added, " << g_announced.removes
            << " removed), it has " << children;
    }

    // The row whose name cell is `name`, or -1.
    int RowNamed(const std::string& name) {
        const std::vector<Row> rows = TableRows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].name == name) return static_cast<int>(r);
        return -1;
    }

    // `row`'s name cell is the focused cell: focused and the table's active
    // descendant; the selected rows are `row` alone (after a key moved to it)
    // or none (after a listing: the list marks its first row current, not
    // selected).
    bool FocusedCellIs(int row, bool selected = true) {
        auto table = Own(Table());
        auto cell = Own(atspi_table_get_accessible_at(table.get(), row, 0, nullptr));
        if (!cell || !HasState(cell.get(), ATSPI_STATE_FOCUSED)) return false;
        if (!g_announced.activeCell || NameOf(g_announced.activeCell) != NameOf(cell.get()))
            return false;
        GArray* rows = atspi_table_get_selected_rows(table.get(), nullptr);
        const bool asExpected = selected
                                    ? rows && rows->len == 1 && g_array_index(rows, gint, 0) == row
                                    : !rows || rows->len == 0;
        if (rows) g_array_free(rows, TRUE);
        return asExpected;
    }

    void PressKey(KeySym key) {
        Display* display = m_X.display();
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        XFlush(display);
    }

    // Down until `row` is the current row (from the first row), each step
    // moving the focused cell to the next row.
    void MoveDownTo(int row) {
        for (int r = 1; r <= row; ++r) {
            PressKey(XK_Down);
            ASSERT_TRUE(WaitFor([&] { return FocusedCellIs(r); }))
                << "Down did not make row " << r << " the focused cell";
        }
    }

    // The keyboard focus in the list, as a screen reader's user puts it there.
    void FocusList() {
        ASSERT_TRUE(WaitFor([&] {
            auto component = Own(atspi_accessible_get_component_iface(m_Table));
            if (!HasState(m_Table, ATSPI_STATE_FOCUSED))
                atspi_component_grab_focus(component.get(), nullptr);
            return HasState(m_Table, ATSPI_STATE_FOCUSED);
        })) << "the list never took the focus";
    }

    fixture::TempTree m_Tree{"/tmp"};
    e2e::XConnection m_X;
    e2e::ChildProcess m_Program;
    std::string m_Log;
    AtspiEventListener* m_Listener = nullptr;
    AtspiAccessible* m_App = nullptr;
    AtspiAccessible* m_Table = nullptr;
};

TEST_F(AccessibleTable, FollowsTheListThroughStartDrillDownAndBack) {
    {
        SCOPED_TRACE("Start pressed through its accessible action");
        auto start = Own(Find(m_App, ATSPI_ROLE_PUSH_BUTTON, "Start"));
        ASSERT_TRUE(start) << "no Start button";
        auto action = Own(atspi_accessible_get_action_iface(start.get()));
        ASSERT_TRUE(action);
        ASSERT_TRUE(atspi_action_do_action(action.get(), 0, nullptr));
        ExpectListing(kRoot);
    }
    FocusList();
    {
        SCOPED_TRACE("the first row is the focused cell after a listing");
        EXPECT_TRUE(WaitFor([&] { return FocusedCellIs(0, false); }));
    }
    const int docs = RowNamed("docs");
    ASSERT_GE(docs, 0);
    {
        SCOPED_TRACE("Down to docs, Enter: the drill-down's listing");
        MoveDownTo(docs);
        PressKey(XK_Return);
        ExpectListing(kDocs);
        EXPECT_TRUE(WaitFor([&] { return FocusedCellIs(0, false); }))
            << "\"..\" is not the focused cell";
    }
    {
        SCOPED_TRACE("Down once, then Up and Enter on \"..\": back to the first listing");
        MoveDownTo(1);
        PressKey(XK_Up);
        ASSERT_TRUE(WaitFor([&] { return FocusedCellIs(0); }));
        PressKey(XK_Return);
        ExpectListing(kRoot);
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc == 2) g_program = argv[1];
    return RUN_ALL_TESTS();
}
