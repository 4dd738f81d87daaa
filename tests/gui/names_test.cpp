// Names that are not valid UTF-8, beside plain, accented and right-to-left
// ones, through the real window: every row shows its name, every folder
// entered lists its own entries, going back leaves the totals as they were,
// the summary line and the path field never go blank, a file's details box
// gives its own path and size, and Start on the path a drill-down showed
// scans that very folder.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <glib.h>
#include <gtk/gtk.h>

#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "filenames.h"
#include "fixture_tree.h"
#include "list_rows.h"
#include "modal_hook.h"
#include "pacing.h"
#include "window_fixture.h"

namespace {

// One entry of the fixture: its name's bytes and what it is made of.
struct Entry {
    const char* what;
    std::string name;
    // The ASCII start of the name, which every display of it must keep.
    std::string start;
};

// Names whose bytes are not valid UTF-8, each kind the decoder must take
// apart, and valid names beside them. Two pairs would meet in a decoder that
// takes the old five- and six-byte forms (FE + six AB reads back as FD + five
// AB) or that maps stray bytes to code points a valid name can hold (byte FE
// and the private-use character U+1000FE).
std::vector<Entry> Names() {
    return {
        {"plain", "plain", "plain"},
        {"accented", "r\xc3\xa9sum\xc3\xa9", "r"},
        {"right-to-left", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", ""},
        {"FE lead", "C_fe_\xfe\xab\xab\xab\xab\xab\xab", "C_fe_"},
        {"FD lead", "C_fe_\xfd\xab\xab\xab\xab\xab", "C_fe_"},
        {"CESU surrogate", "S_sur_\xed\xa0\x80", "S_sur_"},
        {"past U+10FFFF", "P_big_\xf4\x90\x80\x80", "P_big_"},
        {"overlong slash", "O_over_\xc0\xaf", "O_over_"},
        {"overlong three bytes", "O3_over_\xe0\x80\xaf", "O3_over_"},
        {"lone continuation", "L_cont_\x80x", "L_cont_"},
        {"truncated", "T_trunc_\xe2\x82", "T_trunc_"},
        {"byte FE", "Q_\xfe", "Q_"},
        {"U+1000FE", "Q_\xf4\x80\x83\xbe", "Q_"},
        {"byte FF", "Q_\xff", "Q_"},
    };
}

bool ValidNonEmptyUtf8(const wxString& text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    return bytes.length() > 0 &&
           g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.length()), nullptr);
}

std::string Shown(const wxString& text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

class NamesTest : public WindowTest {
protected:
    std::vector<Row> Listed() { return Rows(List()); }

    // What GTK holds for the summary label and the path field.
    std::string DrawnSummary() {
        auto* widget = static_cast<GtkWidget*>(Access(window).StatusText()->GetHandle());
        return gtk_label_get_text(GTK_LABEL(widget));
    }
    std::string FieldOnScreen() {
        auto* widget =
            static_cast<GtkWidget*>(Access(window).DirPicker()->GetTextCtrl()->GetHandle());
        return gtk_entry_get_text(GTK_ENTRY(widget));
    }

    // The row that shows the entry `name`: the one whose item is that name.
    long RowNamed(const std::string& name) {
        const std::vector<Row> rows = Listed();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name != ".." && filenames::ToBytes(At(rows[i].data)->name) == name)
                return static_cast<long>(i);
        ADD_FAILURE() << "no row for the name " << testing::PrintToString(name);
        return -1;
    }

    // The summary, the label GTK draws and the path field: none blank, each
    // beginning with (or being) the path shown.
    void ExpectLinesShow(const wxString& path) {
        EXPECT_TRUE(ValidNonEmptyUtf8(path));
        EXPECT_TRUE(ValidNonEmptyUtf8(Summary())) << Shown(Summary());
        EXPECT_TRUE(Summary().StartsWith(path)) << Shown(Summary());
        EXPECT_FALSE(DrawnSummary().empty()) << "the summary label draws nothing";
        EXPECT_NE(DrawnSummary().find(": "), std::string::npos) << DrawnSummary();
        EXPECT_EQ(FieldOnScreen(), Shown(path));
    }
};

// Each folder holds one file of a size of its own and a sub-folder; each file
// beside them has a size of its own too. Every row shows its name, every
// folder entered lists its own file with its own size, the totals stay as
// they were after going back, and the details box of every file gives
// exactly its path and its own size.
TEST_F(NamesTest, EveryNameShowsOpensItsOwnFolderAndKeepsTheTotals) {
    fixture::TempTree tree;
    tree.MakeFolder("d");
    tree.MakeFolder("f");
    const std::vector<Entry> names = Names();
    std::uint64_t expectedTotal = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i].name;
        tree.MakeFolder("d/" + name);
        tree.MakeFile("d/" + name + "/own", 1000 * (i + 1));
        tree.MakeFolder("d/" + name + "/sub" + std::to_string(i));
        tree.MakeFile("f/" + name, 7 + i);
        expectedTotal += 1000 * (i + 1);
    }

    // The folders.
    PressStart(WxPath(tree, "d"));
    const wxString rootSummary = Summary();
    ExpectLinesShow(WxPath(tree, "d"));
    EXPECT_EQ(At(0)->size, expectedTotal);
    const std::vector<Row> before = Listed();
    ASSERT_EQ(before.size(), names.size());
    std::vector<wxString> seen;
    for (size_t i = 0; i < names.size(); ++i) {
        const Entry& entry = names[i];
        SCOPED_TRACE(entry.what);
        const long row = RowNamed(entry.name);
        if (row < 0) continue;  // reported
        const wxString text = before[static_cast<size_t>(row)].name;
        EXPECT_TRUE(ValidNonEmptyUtf8(text)) << "row " << row << " shows nothing";
        EXPECT_EQ(Shown(text).rfind(entry.start, 0), 0u) << Shown(text);
        for (const wxString& other : seen) EXPECT_NE(text, other) << "two names look the same";
        seen.push_back(text);
        EXPECT_EQ(At(before[static_cast<size_t>(row)].data)->size, 1000 * (i + 1));
    }

    // Each row in turn, whatever name it maps to: the folder entered is the
    // one the row was sized for.
    for (size_t row = 0; row < before.size(); ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row << ": " << Shown(before[row].name));
        const long index = before[row].data;
        const std::uint64_t listedSize = At(index)->size;
        ActivateRow(static_cast<long>(row));
        const std::vector<Row> inside = Listed();
        EXPECT_EQ(inside.size(), 3u) << "the folder entered was not listed";
        if (inside.size() == 3u) {
            EXPECT_EQ(Shown(inside[1].name), "sub" + std::to_string(listedSize / 1000 - 1));
            EXPECT_EQ(Shown(inside[2].name), "own");
            EXPECT_EQ(At(inside[2].data)->size, listedSize) << "another folder's file";
        }
        EXPECT_EQ(inside[0].name, "..");
        EXPECT_EQ(At(index)->size, listedSize);
        ExpectLinesShow(At(index)->path);

        ActivateRow(0);  // ".."
        EXPECT_EQ(Summary(), rootSummary);
        EXPECT_EQ(At(0)->size, expectedTotal);
        EXPECT_EQ(Listed(), before) << "a row changed after going in and back";
    }
    // And by name: each name's own folder.
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].what);
        const long row = RowNamed(names[i].name);
        if (row < 0) continue;  // reported
        const Item* folder = At(Listed()[static_cast<size_t>(row)].data);
        EXPECT_EQ(folder->size, 1000 * (i + 1));
        EXPECT_EQ(filenames::ToBytes(folder->path), tree.Path("d/" + names[i].name));
    }

    // The files: the details box of each.
    PressStart(WxPath(tree, "f"));
    ExpectLinesShow(WxPath(tree, "f"));
    for (size_t i = 0; i < names.size(); ++i) {
        const Entry& entry = names[i];
        SCOPED_TRACE(entry.what);
        const long row = RowNamed(entry.name);
        if (row < 0) continue;  // reported
        const Item* file = At(Listed()[static_cast<size_t>(row)].data);
        EXPECT_EQ(file->size, 7 + i);
        RecordedBox box;
        wxTEST_DIALOG(ActivateEvent(row), ExpectBox(box));
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.caption, "File Details");
        EXPECT_TRUE(ValidNonEmptyUtf8(box.message));
        EXPECT_EQ(box.message,
                  "File: " + file->path + "\r\nSize: " + std::to_string(7 + i) + " bytes");
        EXPECT_EQ(filenames::ToBytes(file->path), tree.Path("f/" + entry.name));
    }
}

// While a sub-folder's walk runs, the progress line names it: never blank,
// whatever its bytes. The pacing clock stands still while the window draws
// and moves on ten seconds after each report, so every report after a walk's
// first is due and no drawing seems slow; the line that names a folder is
// looked for among all the lines the scan showed.
TEST_F(NamesTest, ProgressLineNamesTheFolderWalked) {
    fixture::TempTree tree;
    const std::vector<Entry> names = Names();
    for (const Entry& entry : names) {
        tree.MakeFolder(entry.name);
        for (int i = 0; i < 200; ++i) tree.MakeFile(entry.name + "/" + std::to_string(i), 1);
    }
    auto now = pacing::Clock::now();
    Access(window).SetPacingClock([&now] { return now; });
    std::vector<std::string> walked, lines, drawn;
    Access(window).SetWalkProgressHook([&](const wxString& name) {
        walked.push_back(filenames::ToBytes(name));
        lines.push_back(Shown(Summary()));
        drawn.push_back(DrawnSummary());
        now += std::chrono::seconds(10);
    });
    PressStart(WxPath(tree));
    Access(window).SetWalkProgressHook(nullptr);
    Access(window).SetPacingClock(pacing::Clock::now);

    for (const Entry& entry : names) {
        SCOPED_TRACE(entry.what);
        const wxString shown = filenames::FromBytes(entry.name);
        EXPECT_NE(std::find(walked.begin(), walked.end(), entry.name), walked.end())
            << "its walk reported nothing";
        bool named = false;
        for (size_t i = 0; i < lines.size() && !named; ++i) {
            if (lines[i].rfind("Reading " + Shown(shown) + ": ", 0) != 0) continue;
            named = true;
            EXPECT_TRUE(ValidNonEmptyUtf8(wxString::FromUTF8(drawn[i]))) << "drawn: " << drawn[i];
            EXPECT_EQ(drawn[i].rfind("Reading ", 0), 0u) << "drawn: " << drawn[i];
            EXPECT_NE(drawn[i].find(entry.start), std::string::npos) << "drawn: " << drawn[i];
            EXPECT_NE(drawn[i].find(" files, "), std::string::npos) << "drawn: " << drawn[i];
        }
        EXPECT_TRUE(named) << "no progress line named it";
    }
}

// The details box shows the path as the characters it is made of, with no
// invisible marks around it, so that what is copied from it names the file:
// plain, accented and right-to-left names alike.
TEST_F(NamesTest, DetailsBoxHoldsThePathAsItIs) {
    fixture::TempTree tree;
    const std::vector<std::string> files = {"plain.txt", "r\xc3\xa9sum\xc3\xa9.txt",
                                            "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.txt"};
    for (size_t i = 0; i < files.size(); ++i) tree.MakeFile(files[i], 100 + i);
    PressStart(WxPath(tree));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        RecordedBox box;
        wxTEST_DIALOG(ActivateEvent(RowNamed(files[i])), ExpectBox(box));
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(Shown(box.message), "File: " + tree.Path(files[i]) +
                                          "\r\nSize: " + std::to_string(100 + i) + " bytes");
    }
}

// After a drill-down into a folder whose name is not valid UTF-8, the path
// field shows its path, and Start on it scans that very folder, not a
// sibling whose name reads alike.
TEST_F(NamesTest, StartOnTheShownPathScansTheFolderEntered) {
    fixture::TempTree tree;
    const std::vector<Entry> names = Names();
    for (size_t i = 0; i < names.size(); ++i) {
        tree.MakeFolder(names[i].name);
        tree.MakeFile(names[i].name + "/only_in_" + std::to_string(i), 1);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const Entry& entry = names[i];
        SCOPED_TRACE(entry.what);
        PressStart(WxPath(tree));
        const long row = RowNamed(entry.name);
        if (row < 0) continue;  // reported
        ActivateRow(row);
        PressStart();  // the picker as the drill-down left it
        const std::vector<Row> rows = Listed();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(Shown(rows[0].name), "only_in_" + std::to_string(i));
        EXPECT_EQ(filenames::ToBytes(At(0)->path), tree.Path(entry.name));
        ExpectLinesShow(At(0)->path);
    }
}

}  // namespace
