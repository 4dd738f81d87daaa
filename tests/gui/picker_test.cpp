// The folder picker on the real window: paths far longer than the toolkit
// lets its text field hold by default, entered every way the field receives
// them (set from code, pasted and typed with real X input, set by a
// drill-down, chosen in the Browse dialog), and Start scanning exactly the
// path the field shows; the Browse dialog opening on the picker's folder and
// handing back the folder chosen in it. (That the dialog writes nothing, and
// takes real clicks, is the end-to-end test e2e_empty_home.)
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dirctrl.h>
#include <wx/sizer.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "filenames.h"
#include "folderdialog.h"
#include "fixture_tree.h"
#include "list_rows.h"
#include "modal_hook.h"
#include "window_fixture.h"

namespace {

// The leaf of every deep fixture holds one file of this size.
constexpr std::uint64_t kLeafFileBytes = 5000;
const char* const kLeafSummaryTail = ": 1 items, 5 KB total";

// Makes nested folders under `tree` so that the deepest one's absolute path
// is exactly `bytes` long, with the file "f" of kLeafFileBytes in it unless
// `withFile` is false, and returns that path relative to the root. Every level's name is a run of
// one lower-case letter, a different letter from level to level, at most 200 bytes long (the last
// one makes up the exact length).
std::string MakeDeepFolder(fixture::TempTree& tree, std::size_t bytes, bool withFile = true) {
    std::size_t remaining = bytes - tree.Root().size();
    std::string rel;
    char letter = 'a';
    while (remaining > 256) {
        rel += (rel.empty() ? "" : "/") + std::string(200, letter);
        letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
        remaining -= 201;
    }
    rel += (rel.empty() ? "" : "/") + std::string(remaining - 1, letter);
    tree.MakeFolder(rel);
    if (withFile) tree.MakeFile(rel + "/f", kLeafFileBytes);
    return rel;
}

// Answers the Browse dialog: records the folder it opened on, selects
// `choose` in its folder tree (unless empty) and closes it with `answer`.
class AnswerFolderDialog : public wxExpectModalBase<FolderDialog, AnswerFolderDialog> {
public:
    AnswerFolderDialog(std::string& openedOn, std::string choose, int answer)
        : m_OpenedOn(&openedOn), m_Choose(std::move(choose)), m_Answer(answer) {}

protected:
    int OnInvoked(FolderDialog* dialog) const override {
        *m_OpenedOn = Utf8(dialog->GetPath());
        if (!m_Choose.empty()) {
            for (wxWindow* child : dialog->GetChildren())
                if (auto* tree = dynamic_cast<wxGenericDirCtrl*>(child))
                    tree->SetPath(filenames::FromBytes(m_Choose));
        }
        return m_Answer;
    }

private:
    std::string* m_OpenedOn;
    std::string m_Choose;
    int m_Answer;
};

// The GtkEntry behind a one-line text control.
GtkEntry* EntryOf(wxTextCtrl* field) {
    GtkWidget* widget = static_cast<GtkWidget*>(field->GetHandle());
    return widget && GTK_IS_ENTRY(widget) ? GTK_ENTRY(widget) : nullptr;
}

// The emoji chooser that `entry` has opened (GTK keeps it on the entry), or
// null when it never opened one.
GtkWidget* EmojiChooserOf(GtkEntry* entry) {
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(entry), "gtk-emoji-chooser"));
}

// The labels of the items of the context menu now shown, if any.
std::vector<std::string> ShownMenuLabels() {
    std::vector<std::string> labels;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* t = toplevels; t; t = t->next) {
        GtkWidget* top = GTK_WIDGET(t->data);
        if (!gtk_widget_get_visible(top)) continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
        if (!child || !GTK_IS_MENU(child)) continue;
        GList* items = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* i = items; i; i = i->next)
            if (GTK_IS_MENU_ITEM(i->data)) {
                const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(i->data));
                if (label) labels.push_back(label);
            }
        g_list_free(items);
    }
    g_list_free(toplevels);
    return labels;
}

bool HasEmojiItem(const std::vector<std::string>& labels) {
    for (const std::string& label : labels)
        if (label.find("Emoji") != std::string::npos) return true;
    return false;
}

class PickerTest : public WindowTest {
protected:
    wxTextCtrl* Field() { return Access(window).DirPicker()->GetTextCtrl(); }
    std::string FieldText() { return Utf8(Field()->GetValue()); }
    std::string PickerPath() { return Utf8(Access(window).DirPicker()->GetPath()); }

    // A real click at the centre of `control`.
    void ClickOn(wxWindow* control) {
        ASSERT_TRUE(control->IsShownOnScreen());
        const wxRect rect = control->GetScreenRect();
        wxUIActionSimulator sim;
        sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        RunPendingEvents(30);
        sim.MouseClick();
    }

    // Clicks into the path field and selects everything in it, so that what
    // comes next replaces its text.
    void FocusFieldAndSelectAll() {
        ClickOn(Field());
        ASSERT_TRUE(WaitFor(
            "the path field to take the focus", [this] { return wxWindow::FindFocus() == Field(); },
            3000))
            << "the click did not give the path field the keyboard focus";
        wxUIActionSimulator sim;
        sim.Char('a', wxMOD_CONTROL);
        RunPendingEvents(30);
    }

    // Pastes `text` into the field with Ctrl+V, as a person pastes it.
    void Paste(const std::string& text) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
        wxTheClipboard->Close();
        wxUIActionSimulator sim;
        sim.Char('v', wxMOD_CONTROL);
        RunPendingEvents(50);
    }

    // Types `text` key by key.
    void Type(const std::string& text) {
        wxUIActionSimulator sim;
        ASSERT_TRUE(sim.Text(text.c_str()));
        RunPendingEvents(50);
    }

    // A real click on Start; any message box fails the test.
    void ClickStart() { NO_BOX(ClickOn(window->FindWindow(ID_BUTTON)); RunPendingEvents(100)); }

    // The listing is the scan of `path` itself: root item, summary line and
    // the leaf's one file (or nothing, for a leaf made without it).
    void ExpectScanOf(const std::string& path, bool withFile = true) {
        EXPECT_EQ(Utf8(Access(window).StatusText()->GetLabelText()),
                  path + (withFile ? kLeafSummaryTail : ": 0 items,    0 B total"));
        ASSERT_NE(Find(0), nullptr) << "no scan happened";
        EXPECT_EQ(Utf8(At(0)->path), path);
        const std::vector<Row> rows = Rows(Access(window).ListCtrl());
        ASSERT_EQ(rows.size(), withFile ? 1u : 0u);
        if (!withFile) return;
        EXPECT_EQ(rows[0].name, "f");
        EXPECT_EQ(rows[0].size, "4.88 KB");
    }
};

// Paths of 600 and of 4,000 bytes, and one of 4,095 (the longest the system
// takes; an empty folder, as nothing inside it has a path of its own), set
// from code the way a drill-down sets them: the field shows the whole path,
// the picker gives it back, and Start scans it.
TEST_F(PickerTest, LongPathSetFromCodeIsKeptAndScanned) {
    for (const std::size_t bytes : {600u, 4000u, 4095u}) {
        SCOPED_TRACE(testing::Message() << bytes << "-byte path");
        const bool withFile = bytes < 4095;
        fixture::TempTree tree;
        const std::string path = tree.Path(MakeDeepFolder(tree, bytes, withFile));
        ASSERT_EQ(path.size(), bytes);

        Access(window).DirPicker()->SetPath(filenames::FromBytes(path));
        RunPendingEvents(30);
        EXPECT_EQ(FieldText(), path);
        EXPECT_EQ(PickerPath(), path);

        ClickStart();
        ExpectScanOf(path, withFile);
        EXPECT_EQ(FieldText(), path) << "the field changed during the scan";
    }
}

// Paths of 600 and 4,000 bytes entered with real keyboard input: pasted in
// one go, or pasted in part and typed key by key to the end, the typing
// running across the 512th character. (Typing costs about 45 ms a key, so
// only the part that matters is typed.)
TEST_F(PickerTest, LongPathPastedOrTypedIsKeptAndScanned) {
    struct Case {
        std::size_t bytes;
        // How many of the last bytes are typed; the rest is pasted.
        std::size_t typed;
    };
    const Case cases[] = {{600, 0}, {4000, 0}, {600, 120}, {4000, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << "-byte path, the last " << c.typed
                                        << " bytes typed, the rest pasted");
        fixture::TempTree tree;
        const std::string path = tree.Path(MakeDeepFolder(tree, c.bytes));

        FocusFieldAndSelectAll();
        Paste(path.substr(0, path.size() - c.typed));
        if (c.typed > 0) Type(path.substr(path.size() - c.typed));
        EXPECT_TRUE(WaitFor(
            "the field to hold the path", [&] { return FieldText() == path; }, 3000))
            << "the field holds " << FieldText().size() << " bytes: " << FieldText();
        EXPECT_EQ(PickerPath(), path);

        ClickStart();
        ExpectScanOf(path);
    }
}

// Drilling down into a folder whose path is 600 or 4,000 bytes long puts the
// whole path into the field, and Start then scans that folder.
TEST_F(PickerTest, DrillDownToALongPathKeepsItForStart) {
    for (const std::size_t bytes : {600u, 4000u}) {
        SCOPED_TRACE(testing::Message() << bytes << "-byte path");
        fixture::TempTree tree;
        const std::string rel = MakeDeepFolder(tree, bytes);
        const std::string leaf = rel.substr(rel.rfind('/') + 1);
        const std::string parent = tree.Path(rel.substr(0, rel.rfind('/')));
        const std::string path = tree.Path(rel);

        Access(window).DirPicker()->SetPath(filenames::FromBytes(parent));
        ClickStart();
        const std::vector<Row> rows = Rows(Access(window).ListCtrl());
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(Utf8(rows[0].name), leaf);

        ActivateRow(0);
        RunPendingEvents(30);
        EXPECT_EQ(Utf8(Access(window).StatusText()->GetLabelText()), path + kLeafSummaryTail);
        EXPECT_EQ(FieldText(), path);
        EXPECT_EQ(PickerPath(), path);

        ClickStart();
        ExpectScanOf(path);
    }
}

// Browse opens the dialog on the picker's folder, also a hidden one or one
// of 4,000 bytes; the folder chosen there becomes the picker's path, whole,
// and is what Start scans; Cancel changes nothing.
TEST_F(PickerTest, BrowseOpensOnThePickersFolderAndHandsBackTheChoice) {
    fixture::TempTree tree;
    const std::string deep = MakeDeepFolder(tree, 4000);
    const std::string deepParent = tree.Path(deep.substr(0, deep.rfind('/')));
    tree.MakeFolder(".hidden/inner");
    tree.MakeFolder("plain");

    struct Case {
        const char* what;
        std::string start;
        std::string choose;  // empty: keep what the dialog opened on
        int answer;
        std::string expected;  // the picker's path afterwards
        bool expectedHoldsFile;
    };
    const Case cases[] = {
        {"a 4,000-byte folder chosen", deepParent, tree.Path(deep), wxID_OK, tree.Path(deep), true},
        {"opened inside a hidden folder, taken as it is", tree.Path(".hidden/inner"), "", wxID_OK,
         tree.Path(".hidden/inner"), false},
        {"cancelled", tree.Path("plain"), tree.Root(), wxID_CANCEL, tree.Path("plain"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Access(window).DirPicker()->SetPath(filenames::FromBytes(c.start));
        RunPendingEvents(30);
        std::string openedOn;
        wxTEST_DIALOG(ClickOn(Access(window).DirPicker()->GetPickerCtrl());
                      RunPendingEvents(100), AnswerFolderDialog(openedOn, c.choose, c.answer));
        EXPECT_EQ(openedOn, c.start);
        EXPECT_EQ(PickerPath(), c.expected);
        EXPECT_EQ(FieldText(), c.expected);
        ClickStart();
        ExpectScanOf(c.expected, c.expectedHoldsFile);
    }
}

// Folders whose names are not valid UTF-8 (one that an old decoder would
// read as its sibling, one holding an encoded surrogate) reach the picker
// from the Browse dialog and from a drill-down, and Start on the path shown
// scans each one, not its sibling.
TEST_F(PickerTest, NamesThatAreNotUtf8ReachStartFromBrowseAndDrillDown) {
    fixture::TempTree tree;
    const std::vector<std::string> names = {"C_fe_\xfe\xab\xab\xab\xab\xab\xab",
                                            "C_fe_\xfd\xab\xab\xab\xab\xab", "S_\xed\xa0\x80"};
    for (size_t i = 0; i < names.size(); ++i) {
        tree.MakeFolder(names[i]);
        tree.MakeFile(names[i] + "/f", 100 + i);
    }
    const auto expectScanOf = [&](size_t i) {
        EXPECT_EQ(filenames::ToBytes(Access(window).DirPicker()->GetPath()), tree.Path(names[i]));
        ClickStart();
        ASSERT_NE(Find(0), nullptr) << "no scan happened";
        EXPECT_EQ(At(0)->pathBytes, tree.Path(names[i]));
        const std::vector<Row> rows = Rows(Access(window).ListCtrl());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(At(rows[0].data)->size, 100 + i) << "another folder's file";
    };
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "folder " << i << ", chosen with Browse");
        Access(window).DirPicker()->SetPath(WxPath(tree));
        RunPendingEvents(30);
        std::string openedOn;
        wxTEST_DIALOG(ClickOn(Access(window).DirPicker()->GetPickerCtrl());
                      RunPendingEvents(100),
                      AnswerFolderDialog(openedOn, tree.Path(names[i]), wxID_OK));
        expectScanOf(i);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "folder " << i << ", entered");
        Access(window).DirPicker()->SetPath(WxPath(tree));
        ClickStart();
        const std::vector<Row> rows = Rows(Access(window).ListCtrl());
        long row = -1;
        for (size_t r = 0; r < rows.size(); ++r)
            if (At(rows[r].data)->nameBytes == names[i]) row = static_cast<long>(r);
        ASSERT_GE(row, 0);
        ActivateRow(row);
        RunPendingEvents(30);
        expectScanOf(i);
    }
}

// The path field offers no emoji chooser, which would write the user's
// settings (its recent emoji): neither Ctrl+. nor the context menu opens
// one. A plain text field beside it, which has the chooser, shows that the
// keys and the click used here do open it where it exists.
TEST_F(PickerTest, PathFieldOffersNoEmojiChooser) {
    auto* plain = new wxTextCtrl(window, wxID_ANY);
    window->GetSizer()->Add(plain, wxSizerFlags().Expand());
    window->Layout();
    RunPendingEvents(100);
    GtkEntry* plainEntry = EntryOf(plain);
    GtkEntry* fieldEntry = EntryOf(Field());
    ASSERT_NE(plainEntry, nullptr);
    ASSERT_NE(fieldEntry, nullptr);

    struct Case {
        const char* what;
        wxTextCtrl* control;
        GtkEntry* entry;
        bool chooser;
    };
    const Case cases[] = {
        {"a plain text field", plain, plainEntry, true},
        {"the path field", Field(), fieldEntry, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClickOn(c.control);
        ASSERT_TRUE(WaitFor(
            "the field to take the focus", [&] { return wxWindow::FindFocus() == c.control; },
            3000));
        wxUIActionSimulator sim;
        sim.Char('.', wxMOD_CONTROL);
        // Where it must not open, time enough for it to open is given.
        if (c.chooser)
            WaitFor(
                "the emoji chooser to open", [&] { return EmojiChooserOf(c.entry) != nullptr; },
                3000);
        else
            RunPendingEvents(500);
        const bool opened = EmojiChooserOf(c.entry) != nullptr;
        EXPECT_EQ(opened, c.chooser) << "Ctrl+.";
        if (opened) {
            gtk_popover_popdown(GTK_POPOVER(EmojiChooserOf(c.entry)));
            RunPendingEvents(100);
        }

        // The context menu, opened with a real right-click, and closed again.
        const wxRect rect = c.control->GetScreenRect();
        sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        RunPendingEvents(30);
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        const auto menuShown = [] { return !ShownMenuLabels().empty(); };
        ASSERT_TRUE(WaitFor("the context menu to open", menuShown, 3000));
        EXPECT_EQ(HasEmojiItem(ShownMenuLabels()), c.chooser) << "context menu";
        sim.Char(WXK_ESCAPE);
        const auto menuGone = [] { return ShownMenuLabels().empty(); };
        WaitFor("the context menu to close", menuGone, 3000);
    }
    EXPECT_EQ(EmojiChooserOf(fieldEntry), nullptr);
    plain->Destroy();
}

}  // namespace
