// The main window as the application builds it, read back through the real
// controls: which windows exist and how they are set up, the sizer tree, the
// built-in icons, the layout on screen and on resize, and the few user actions
// that must do nothing (Escape, the check box, the picker, a column heading) or
// end the modal run (Quit, closing).
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/font.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/uiaction.h>

#include "inventory_builder.h"
#include "window_fixture.h"
#include "units.h"

// Readable sizes and points in failure messages.
inline void PrintTo(const wxSize& s, std::ostream* os) { *os << s.x << "x" << s.y; }
inline void PrintTo(const wxPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

// The object as a T when it is one, else null. (wxDynamicCast would first
// static_cast the pointer, which the undefined-behaviour sanitizer rightly
// flags when the object is of another class.)
template <class T>
T* As(wxObject* object) {
    return object && object->IsKindOf(wxCLASSINFO(T)) ? static_cast<T*>(object) : nullptr;
}

std::tuple<int, int, int, int> Rgba(const wxColour& c) {
    return {c.Red(), c.Green(), c.Blue(), c.Alpha()};
}

std::vector<wxWindow*> Children(wxWindow* parent) {
    std::vector<wxWindow*> children;
    for (wxWindow* child : parent->GetChildren()) children.push_back(child);
    return children;
}

wxPoint CentreOnScreen(wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The windows of the dialog, named, in the order in which they were created.
struct Controls {
    wxStaticText* pickerLabel = nullptr;
    wxDirPickerCtrl* picker = nullptr;
    wxCheckBox* hidden = nullptr;
    wxButton* start = nullptr;
    wxButton* quit = nullptr;
    wxListCtrl* list = nullptr;
    wxPanel* panel = nullptr;
    wxStaticText* summary = nullptr;
    wxStaticLine* rule = nullptr;
    wxHyperlinkCtrl* maker = nullptr;
    wxStaticText* versionLabel = nullptr;
    wxStaticText* versionNumber = nullptr;
    // Inside the legend panel.
    wxStaticText* note = nullptr;
    wxStaticLine* legendRuleTop = nullptr;
    wxStaticText* legendTitle = nullptr;
    std::vector<wxStaticText*> legend;
    wxStaticLine* legendRuleBottom = nullptr;
    wxStaticText* hint = nullptr;
};

// Picks the controls out of the window by position among their siblings.
// Returns false (after reporting) when the window hierarchy has another shape.
bool FindControls(MainWindow* window, Controls& c) {
    const std::vector<wxWindow*> top = Children(window);
    EXPECT_EQ(top.size(), 12u) << "direct children of the dialog";
    if (top.size() != 12) return false;
    c.pickerLabel = As<wxStaticText>(top[0]);
    c.picker = As<wxDirPickerCtrl>(top[1]);
    c.hidden = As<wxCheckBox>(top[2]);
    c.start = As<wxButton>(top[3]);
    c.quit = As<wxButton>(top[4]);
    c.list = As<wxListCtrl>(top[5]);
    c.panel = As<wxPanel>(top[6]);
    c.summary = As<wxStaticText>(top[7]);
    c.rule = As<wxStaticLine>(top[8]);
    c.maker = As<wxHyperlinkCtrl>(top[9]);
    c.versionLabel = As<wxStaticText>(top[10]);
    c.versionNumber = As<wxStaticText>(top[11]);
    if (!c.panel) {
        ADD_FAILURE() << "the seventh child of the dialog is not the legend panel";
        return false;
    }
    const std::vector<wxWindow*> inPanel = Children(c.panel);
    EXPECT_EQ(inPanel.size(), 14u) << "children of the legend panel";
    if (inPanel.size() != 14) return false;
    c.note = As<wxStaticText>(inPanel[0]);
    c.legendRuleTop = As<wxStaticLine>(inPanel[1]);
    c.legendTitle = As<wxStaticText>(inPanel[2]);
    for (size_t i = 3; i < 12; ++i) c.legend.push_back(As<wxStaticText>(inPanel[i]));
    c.legendRuleBottom = As<wxStaticLine>(inPanel[12]);
    c.hint = As<wxStaticText>(inPanel[13]);

    bool all = c.pickerLabel && c.picker && c.hidden && c.start && c.quit && c.list && c.summary &&
               c.rule && c.maker && c.versionLabel && c.versionNumber && c.note &&
               c.legendRuleTop && c.legendTitle && c.legendRuleBottom && c.hint;
    for (wxStaticText* t : c.legend) all = all && t;
    EXPECT_TRUE(all) << "a window of the dialog is not of the class expected at its place";
    return all;
}

// Everything the list shows, for before/after comparisons: its columns and
// its rows.
struct ListSnapshot {
    int columns = 0;
    std::vector<Row> rows;
    bool operator==(const ListSnapshot& o) const { return columns == o.columns && rows == o.rows; }
};

ListSnapshot Snapshot(wxListCtrl* list) { return {list->GetColumnCount(), Rows(list)}; }

// A small listed inventory: a root folder with one sub-folder and one file,
// shown with DisplayList. The window frees the items.
void ShowSmallInventory(MainWindow* window) {
    InventoryBuilder inventory(Access(window).Inventory());
    const long root = inventory.AddRoot("/inventory");
    inventory.AddFolder(root, "sub", 5 * MiB);
    inventory.AddFile(root, "file.txt", 2048);
    Access(window).DisplayList(root);
}

}  // namespace

// ---------------------------------------------------------------------------
// What the window is made of.

TEST_F(WindowTest, ControlsHaveTheirClassIdParentAndText) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));

    struct Control {
        const char* what;
        wxWindow* w;
        wxClassInfo* cls;
        int id;
        wxWindow* parent;
        const char* label;  // null: not a text-bearing window
    };
    const Control rows[] = {
        {"picker label", c.pickerLabel, wxCLASSINFO(wxStaticText), wxID_STATIC, window,
         "Starting point:"},
        {"picker", c.picker, wxCLASSINFO(wxDirPickerCtrl), ID_DIRPICKERCTRL, window, nullptr},
        {"check box", c.hidden, wxCLASSINFO(wxCheckBox), ID_CHECKBOX, window,
         "Include hidden files (requires re-processing)"},
        {"Start", c.start, wxCLASSINFO(wxButton), ID_BUTTON, window, "Start"},
        {"Quit", c.quit, wxCLASSINFO(wxButton), ID_BUTTON_QUIT, window, "Quit"},
        {"list", c.list, wxCLASSINFO(wxListCtrl), ID_LISTCTRL, window, nullptr},
        {"legend panel", c.panel, wxCLASSINFO(wxPanel), ID_PANEL, window, nullptr},
        {"summary", c.summary, wxCLASSINFO(wxStaticText), wxID_STATIC, window, ""},
        {"rule", c.rule, wxCLASSINFO(wxStaticLine), wxID_STATIC, window, nullptr},
        {"maker", c.maker, wxCLASSINFO(wxHyperlinkCtrl), ID_HYPERLINKCTRL, window, "QUORIX"},
        {"version label", c.versionLabel, wxCLASSINFO(wxStaticText), wxID_STATIC, window,
         "Marrowby ver."},
        {"version number", c.versionNumber, wxCLASSINFO(wxStaticText), wxID_STATIC, window,
         "1.0.080812"},
        {"legend rule (top)", c.legendRuleTop, wxCLASSINFO(wxStaticLine), wxID_STATIC, c.panel,
         nullptr},
        {"legend title", c.legendTitle, wxCLASSINFO(wxStaticText), wxID_STATIC, c.panel, "Legend:"},
        {"legend rule (bottom)", c.legendRuleBottom, wxCLASSINFO(wxStaticLine), wxID_STATIC,
         c.panel, nullptr},
        {"note", c.note, wxCLASSINFO(wxStaticText), wxID_STATIC, c.panel, nullptr},
        {"hint", c.hint, wxCLASSINFO(wxStaticText), wxID_STATIC, c.panel, nullptr},
    };
    for (const Control& r : rows) {
        SCOPED_TRACE(r.what);
        // The exact class, not a generic stand-in derived from it or its base.
        EXPECT_STREQ(r.w->GetClassInfo()->GetClassName(), r.cls->GetClassName());
        EXPECT_EQ(r.w->GetId(), r.id);
        EXPECT_EQ(r.w->GetParent(), r.parent);
        if (r.label) {
            auto* control = As<wxControl>(r.w);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(Utf8(control->GetLabelText()), r.label);
        }
    }

    const char* const legendTexts[] = {
        "Folder > 10GB",   "Folder 1GB - 10GB", "Folder < 1GB",
        "File > 1GB",      "File 100MB - 1GB",  "File 10MB - 100MB",
        "File 1MB - 10MB", "File 10KB - 1MB",   "File < 10KB",
    };
    for (size_t i = 0; i < c.legend.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "legend entry " << i);
        EXPECT_EQ(c.legend[i]->GetParent(), c.panel);
        EXPECT_EQ(c.legend[i]->GetId(), wxID_STATIC);
        EXPECT_EQ(Utf8(c.legend[i]->GetLabelText()), legendTexts[i]);
    }

    // The members point at the windows later code works on.
    EXPECT_EQ(Access(window).DirPicker(), c.picker);
    EXPECT_EQ(Access(window).HiddenCheckBox(), c.hidden);
    EXPECT_EQ(Access(window).ListCtrl(), c.list);
    EXPECT_EQ(Access(window).LegendPanel(), c.panel);
    EXPECT_EQ(Access(window).StatusText(), c.summary);

    EXPECT_EQ(Utf8(c.maker->GetURL()), "https://www.quorix.example/");
    EXPECT_STREQ(kMakerUrl, "https://www.quorix.example/");
}

TEST_F(WindowTest, EachIdNamesOneWindow) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    const std::vector<wxWindow*> top = Children(window);
    std::vector<wxWindow*> all = top;
    for (wxWindow* w : Children(c.panel)) all.push_back(w);

    struct Id {
        int id;
        wxWindow* expected;
    };
    // The numbers themselves, not only the names: the end code of Quit is one.
    const Id ids[] = {
        {10001, c.picker}, {10002, c.start},  {10003, c.quit},  {10004, c.list},
        {10005, c.maker},  {10006, c.hidden}, {10008, c.panel},
    };
    for (const Id& id : ids) {
        SCOPED_TRACE(testing::Message() << "id " << id.id);
        EXPECT_EQ(window->FindWindow(id.id), id.expected);
        int count = 0;
        for (wxWindow* w : all) count += w->GetId() == id.id;
        EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(window->FindWindow(10007), nullptr);
    // Every other window is a static text or line with wxID_STATIC.
    int statics = 0;
    for (wxWindow* w : all) {
        if (w->GetId() != wxID_STATIC) continue;
        ++statics;
        EXPECT_TRUE(As<wxStaticText>(w) || As<wxStaticLine>(w));
    }
    EXPECT_EQ(statics, 5 + 14);
    EXPECT_EQ(window->GetId(), 10000);
}

TEST_F(WindowTest, ToolTipsOnTheFiveControlsOnly) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    ASSERT_TRUE(MainWindow::ShowToolTips());

    // The picker hands its tip on to its two parts (text field and button).
    EXPECT_EQ(Utf8(c.picker->GetTextCtrl()->GetToolTipText()),
              "Select starting folder to calculate size");
    EXPECT_EQ(Utf8(c.picker->GetPickerCtrl()->GetToolTipText()),
              "Select starting folder to calculate size");

    struct Tip {
        wxWindow* w;
        const char* text;
    };
    const Tip tips[] = {
        {c.hidden, "Should hidden files be included in the list"},
        {c.start, "Display inventory for selected folder"},
        {c.quit, "Quit this application"},
        {c.maker, "Visit developers website"},
    };
    for (const Tip& t : tips) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(Utf8(t.w->GetToolTipText()), t.text);
    }
    for (wxWindow* w :
         {static_cast<wxWindow*>(c.pickerLabel), static_cast<wxWindow*>(c.list),
          static_cast<wxWindow*>(c.panel), static_cast<wxWindow*>(c.summary),
          static_cast<wxWindow*>(c.versionLabel), static_cast<wxWindow*>(c.versionNumber)}) {
        SCOPED_TRACE(wxString(w->GetClassInfo()->GetClassName()).utf8_str().data());
        EXPECT_EQ(w->GetToolTip(), nullptr);
    }
    for (wxWindow* w : Children(c.panel)) EXPECT_EQ(w->GetToolTip(), nullptr);
}

TEST_F(WindowTest, ColoursAndFonts) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));

    EXPECT_EQ(Rgba(c.start->GetForegroundColour()), Rgba(wxColour(128, 0, 0)));
    EXPECT_NE(Rgba(c.quit->GetForegroundColour()), Rgba(wxColour(128, 0, 0)));

    const wxColour legendColours[] = {
        {255, 0, 0}, {160, 0, 0}, {65, 131, 106}, {0, 0, 255},     {0, 0, 192},
        {0, 0, 96},  {0, 0, 32},  {63, 63, 63},   {138, 138, 138},
    };
    for (size_t i = 0; i < c.legend.size(); ++i) {
        SCOPED_TRACE(Utf8(c.legend[i]->GetLabelText()));
        EXPECT_EQ(Rgba(c.legend[i]->GetForegroundColour()), Rgba(legendColours[i]));
    }

    struct Font {
        const char* what;
        wxWindow* w;
        int points;
        wxFontWeight weight;
    };
    const Font fonts[] = {
        {"legend title", c.legendTitle, 13, wxFONTWEIGHT_BOLD},
        {"maker", c.maker, 11, wxFONTWEIGHT_NORMAL},
        {"version label", c.versionLabel, 11, wxFONTWEIGHT_NORMAL},
        {"version number", c.versionNumber, 11, wxFONTWEIGHT_NORMAL},
    };
    for (const Font& f : fonts) {
        SCOPED_TRACE(f.what);
        const wxFont font = f.w->GetFont();
        ASSERT_TRUE(font.IsOk());
        EXPECT_EQ(font.GetPointSize(), f.points);
        EXPECT_EQ(font.GetWeight(), f.weight);
        EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
        // The hyperlink's own underlined font is replaced by a plain one.
        EXPECT_FALSE(font.GetUnderlined());
        EXPECT_EQ(Utf8(font.GetFaceName()), "Lucida Grande");
    }

    // Everything else keeps the default GUI font; the title is the only bold text.
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    std::vector<wxWindow*> others = Children(window);
    for (wxWindow* w : Children(c.panel)) others.push_back(w);
    for (wxWindow* w : others) {
        if (w == c.legendTitle || w == c.maker || w == c.versionLabel || w == c.versionNumber)
            continue;
        SCOPED_TRACE(testing::Message()
                     << wxString(w->GetClassInfo()->GetClassName()).utf8_str().data() << " '"
                     << Utf8(w->GetLabel()) << "'");
        const wxFont font = w->GetFont();
        EXPECT_EQ(font.GetPointSize(), gui.GetPointSize());
        EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
        EXPECT_EQ(Utf8(font.GetFaceName()), Utf8(gui.GetFaceName()));
        EXPECT_FALSE(font.GetUnderlined());
    }
}

TEST_F(WindowTest, WrappedTextsKeepTheLegendNarrow) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    struct Wrapped {
        wxStaticText* w;
        const char* text;
    };
    const Wrapped texts[] = {
        {c.note,
         "Please note that it may take some time to get results, depending on a number of files."},
        {c.hint,
         "Double-click on a folder to drill down, use \"..\" to go back to the parent folder"},
    };
    for (const Wrapped& t : texts) {
        SCOPED_TRACE(t.text);
        wxString joined = t.w->GetLabelText();
        EXPECT_GT(joined.Freq('\n'), 1) << "the text is wrapped onto several lines";
        joined.Replace("\n", " ");
        EXPECT_EQ(Utf8(joined), t.text);
        wxStringTokenizer lines(t.w->GetLabelText(), "\n");
        while (lines.HasMoreTokens()) {
            const wxString line = lines.GetNextToken();
            EXPECT_LE(t.w->GetTextExtent(line).x, 120) << Utf8(line);
        }
    }
}

TEST_F(WindowTest, StyleFlags) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));

    EXPECT_EQ(window->GetWindowStyleFlag(),
              static_cast<long>(wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                wxMAXIMIZE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL));
    EXPECT_TRUE(window->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));

    EXPECT_TRUE(c.list->HasFlag(wxLC_REPORT));
    EXPECT_TRUE(c.list->InReportView());
    EXPECT_TRUE(c.list->HasFlag(wxNO_BORDER));
    for (long absent :
         {wxLC_SINGLE_SEL, wxLC_NO_HEADER, wxLC_HRULES, wxLC_VRULES, wxLC_VIRTUAL, wxLC_EDIT_LABELS,
          wxLC_ICON, wxLC_SMALL_ICON, wxLC_LIST, wxLC_SORT_ASCENDING, wxLC_SORT_DESCENDING}) {
        EXPECT_FALSE(c.list->HasFlag(static_cast<int>(absent)))
            << "list style bit 0x" << std::hex << absent;
    }
    EXPECT_FALSE(c.list->IsVirtual());

    EXPECT_TRUE(c.picker->HasFlag(wxDIRP_USE_TEXTCTRL));
    EXPECT_TRUE(c.picker->HasFlag(wxDIRP_DIR_MUST_EXIST));
    // Without it the path field can be typed into (see controls.cpp).
    EXPECT_FALSE(c.picker->HasFlag(wxDIRP_CHANGE_DIR));
    EXPECT_FALSE(c.picker->HasFlag(wxDIRP_SMALL));
    EXPECT_TRUE(c.picker->HasTextCtrl());

    EXPECT_TRUE(c.panel->HasFlag(wxNO_BORDER));
    EXPECT_TRUE(c.panel->HasFlag(wxTAB_TRAVERSAL));

    EXPECT_EQ(c.maker->GetWindowStyleFlag(), static_cast<long>(wxHL_ALIGN_RIGHT | wxNO_BORDER));
    EXPECT_FALSE(c.maker->HasFlag(wxHL_CONTEXTMENU));

    for (wxStaticLine* line : {c.rule, c.legendRuleTop, c.legendRuleBottom}) {
        EXPECT_FALSE(line->IsVertical());
        EXPECT_TRUE(line->HasFlag(wxLI_HORIZONTAL));
    }
}

TEST_F(WindowTest, InitialState) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));

    EXPECT_FALSE(c.hidden->GetValue());
    EXPECT_EQ(Utf8(c.picker->GetPath()), Utf8(wxFileName::GetHomeDir()));
    EXPECT_EQ(Utf8(c.picker->GetTextCtrl()->GetValue()), Utf8(wxFileName::GetHomeDir()));

    EXPECT_EQ(c.list->GetColumnCount(), 0);
    EXPECT_EQ(c.list->GetItemCount(), 0);
    EXPECT_EQ(c.list->GetImageList(wxIMAGE_LIST_SMALL), Access(window).ImageList());
    EXPECT_EQ(c.list->GetImageList(wxIMAGE_LIST_NORMAL), nullptr);
    ASSERT_NE(Access(window).ImageList(), nullptr);
    EXPECT_EQ(Access(window).ImageList()->GetImageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        int w = 0, h = 0;
        EXPECT_TRUE(Access(window).ImageList()->GetSize(i, w, h));
        EXPECT_EQ(wxSize(w, h), wxSize(16, 16)) << "image " << i;
    }

    EXPECT_TRUE(c.summary->GetLabel().empty());
    // The summary line has its row from the start: one text line high.
    EXPECT_GT(c.summary->GetSize().y, 0);

    EXPECT_EQ(window->GetDefaultItem(), c.start);

    std::vector<wxWindow*> all = Children(window);
    for (wxWindow* w : Children(c.panel)) all.push_back(w);
    for (wxWindow* w : all) {
        SCOPED_TRACE(wxString(w->GetClassInfo()->GetClassName()).utf8_str().data());
        EXPECT_TRUE(w->IsShown());
        EXPECT_TRUE(w->IsEnabled());
    }

    EXPECT_EQ(Access(window).ItemCount(), 0);
    EXPECT_TRUE(Access(window).Items().empty());
}

// The picker opens at the home directory even where the user's settings name
// a separate documents folder (which the toolkit's "documents" answer follows).
TEST(WindowStart, PickerStartsAtHomeNotDocuments) {
    const wxString scratch = wxFileName::CreateTempFileName("marrowby-xdg");
    ASSERT_FALSE(scratch.empty());
    wxRemoveFile(scratch);
    ASSERT_TRUE(wxMkdir(scratch));
    const wxString docs = scratch + "/Documents";
    ASSERT_TRUE(wxMkdir(docs));
    {
        wxFFile dirs(scratch + "/user-dirs.dirs", "w");
        ASSERT_TRUE(dirs.IsOpened());
        dirs.Write("XDG_DOCUMENTS_DIR=\"" + docs + "\"\n");
    }
    wxString oldConfig;
    const bool hadConfig = wxGetEnv("XDG_CONFIG_HOME", &oldConfig);
    wxSetEnv("XDG_CONFIG_HOME", scratch);

    // The set-up does what it is meant to: the documents folder differs.
    EXPECT_EQ(Utf8(wxStandardPaths::Get().GetDocumentsDir()), Utf8(docs));

    MainWindow* window = CreateMainWindow();
    EXPECT_EQ(Utf8(Access(window).DirPicker()->GetPath()), Utf8(wxFileName::GetHomeDir()));
    DestroyAndWait(window);

    if (hadConfig)
        wxSetEnv("XDG_CONFIG_HOME", oldConfig);
    else
        wxUnsetEnv("XDG_CONFIG_HOME");
    wxFileName::Rmdir(scratch, wxPATH_RMDIR_RECURSIVE);
}

// The two row icons: both loaded, 16x16, with transparent and drawn pixels
// (masked), and not the same picture.
TEST_F(WindowTest, RowIconsAreTwoDistinctMaskedSixteenPixelImages) {
    wxImageList* images = Access(window).ImageList();
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->GetImageCount(), 2);
    wxImage image[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "folder icon" : "file icon");
        const wxBitmap bitmap = images->GetBitmap(i);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_NE(bitmap.GetMask(), nullptr);
        image[i] = bitmap.ConvertToImage();
        ASSERT_EQ(image[i].GetSize(), wxSize(16, 16));
        ASSERT_TRUE(image[i].HasMask() || image[i].HasAlpha()) << "no transparent pixels";
        int transparent = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) transparent += image[i].IsTransparent(x, y);
        EXPECT_GT(transparent, 0) << "nothing is transparent";
        EXPECT_LT(transparent, 16 * 16 * 3 / 4) << "little is drawn";
    }
    int differing = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool clear0 = image[0].IsTransparent(x, y), clear1 = image[1].IsTransparent(x, y);
            const bool sameColour = image[0].GetRed(x, y) == image[1].GetRed(x, y) &&
                                    image[0].GetGreen(x, y) == image[1].GetGreen(x, y) &&
                                    image[0].GetBlue(x, y) == image[1].GetBlue(x, y);
            differing += clear0 != clear1 || (!clear0 && !sameColour);
        }
    }
    EXPECT_GT(differing, 16) << "the folder and file icons look alike";
}

TEST_F(WindowTest, FrameTitleAndResources) {
    EXPECT_EQ(Utf8(window->GetTitle()), "Marrowby - File Inventory and Disk Usage Analyzer");
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(Utf8(window->GetName()), "dialog");
    EXPECT_STREQ(window->GetClassInfo()->GetClassName(), wxT("MainWindow"));
    EXPECT_TRUE(window->IsKindOf(wxCLASSINFO(wxDialog)));

    for (const char* name : {"", "folder.xpm", "file", "anything"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Access(window).GetBitmapResource(name).IsOk());
        EXPECT_FALSE(Access(window).GetIconResource(name).IsOk());
    }
}

TEST(WindowClass, CreatedByNameWithoutNativeWindow) {
    wxClassInfo* info = wxClassInfo::FindClass("MainWindow");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsDynamic());
    EXPECT_STREQ(info->GetBaseClassName1(), wxT("wxDialog"));

    wxObject* object = info->CreateObject();
    ASSERT_NE(object, nullptr);
    MainWindow* window = As<MainWindow>(object);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetHandle(), nullptr);
    EXPECT_EQ(Access(window).DirPicker(), nullptr);
    EXPECT_EQ(Access(window).HiddenCheckBox(), nullptr);
    EXPECT_EQ(Access(window).ListCtrl(), nullptr);
    EXPECT_EQ(Access(window).LegendPanel(), nullptr);
    EXPECT_EQ(Access(window).StatusText(), nullptr);
    ASSERT_NE(Access(window).ImageList(), nullptr);
    EXPECT_EQ(Access(window).ImageList()->GetImageCount(), 2);
    EXPECT_EQ(Access(window).ItemCount(), 0);
    EXPECT_TRUE(Access(window).Items().empty());
    DestroyAndWait(window);
}

// ---------------------------------------------------------------------------
// Layout.

TEST(WindowLayout, CentredAtTheLayoutSizeBeforeShowing) {
    MainWindow* window = CreateMainWindow();
    const wxSize size = window->GetSize();
    EXPECT_NE(size, wxSize(640, 480));
    EXPECT_EQ(size, window->GetMinSize());
    EXPECT_EQ(window->GetClientSize(), window->GetSizer()->GetMinSize());

    const wxRect area = wxDisplay(wxDisplay::GetFromWindow(window) == wxNOT_FOUND
                                      ? 0u
                                      : static_cast<unsigned>(wxDisplay::GetFromWindow(window)))
                            .GetClientArea();
    const wxPoint pos = window->GetPosition();
    EXPECT_NEAR(pos.x, area.x + (area.width - size.x) / 2, 1);
    EXPECT_NEAR(pos.y, area.y + (area.height - size.y) / 2, 1);
    DestroyAndWait(window);
}

TEST_F(WindowTest, ShownAtTheLayoutSizeCentred) {
    const wxSize size = window->GetSize();
    EXPECT_NE(size, wxSize(640, 480));
    EXPECT_EQ(size, window->GetMinSize());
    EXPECT_EQ(window->GetClientSize(), window->GetSizer()->GetMinSize());

    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect screen = window->GetScreenRect();
    // Once shown, some texts measure a few pixels taller than before (fonts
    // are only fully resolved then); the window keeps its centred position.
    EXPECT_NEAR(screen.x, area.x + (area.width - size.x) / 2, 2);
    EXPECT_NEAR(screen.y, area.y + (area.height - size.y) / 2, 2);
}

TEST_F(WindowTest, EnlargingGrowsTheListAndPickerOnly) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    const wxSize client = window->GetClientSize();
    const wxRect list = c.list->GetRect(), picker = c.picker->GetRect(), start = c.start->GetRect(),
                 quit = c.quit->GetRect(), panel = c.panel->GetRect(), maker = c.maker->GetRect(),
                 summary = c.summary->GetRect();

    // Sanity of the starting layout: no gap between list and legend, buttons
    // share the top row, the version sits at the right edge.
    EXPECT_EQ(list.GetRight() + 1, panel.x);
    EXPECT_EQ(start.height, quit.height);
    EXPECT_EQ(c.versionNumber->GetRect().GetRight() + 1, client.x - 5);

    const int dx = 200, dy = 150;
    window->SetSize(window->GetSize() + wxSize(dx, dy));
    window->Layout();
    WaitFor("the window to take its new size",
            [&] { return window->GetClientSize() == client + wxSize(dx, dy); });
    ASSERT_EQ(window->GetClientSize(), client + wxSize(dx, dy));

    EXPECT_EQ(c.list->GetSize(), list.GetSize() + wxSize(dx, dy));
    EXPECT_EQ(c.list->GetPosition(), list.GetPosition());
    EXPECT_EQ(c.picker->GetSize().x, picker.width + dx);
    EXPECT_EQ(c.start->GetSize(), start.GetSize());
    EXPECT_EQ(c.quit->GetSize(), quit.GetSize());
    EXPECT_EQ(c.start->GetPosition().x, start.x + dx);
    EXPECT_EQ(c.panel->GetSize().x, panel.width);
    EXPECT_EQ(c.panel->GetSize().y, panel.height + dy);
    EXPECT_EQ(c.list->GetRect().GetRight() + 1, c.panel->GetPosition().x);
    EXPECT_EQ(c.maker->GetPosition().x, maker.x);
    EXPECT_EQ(c.maker->GetPosition().y, maker.y + dy);
    EXPECT_EQ(c.versionNumber->GetRect().GetRight() + 1, client.x + dx - 5);
    EXPECT_EQ(c.summary->GetSize().x, summary.width + dx);
}

// The 5-pixel borders around and between the controls, which of them line
// up and which span their column, at the opening size and once enlarged.
TEST_F(WindowTest, BordersAndAlignmentAtTheOpeningSizeAndEnlarged) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    auto centreY = [](wxWindow* w) { return w->GetRect().y + w->GetRect().height / 2; };

    const wxSize enlarged = window->GetSize() + wxSize(200, 150);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "opening size" : "enlarged");
        if (pass == 1) {
            window->SetSize(enlarged);
            window->Layout();
            WaitFor("the window to take its new size",
                    [&] { return window->GetSize() == enlarged; });
        }
        const wxSize client = window->GetClientSize();
        const wxRect list = c.list->GetRect(), panel = c.panel->GetRect(),
                     picker = c.picker->GetRect(), label = c.pickerLabel->GetRect(),
                     start = c.start->GetRect(), quit = c.quit->GetRect(),
                     summary = c.summary->GetRect(), rule = c.rule->GetRect();
        struct Check {
            const char* what;
            int got, want;
        };
        const Check checks[] = {
            // Left edges: the grid's border and each control's own.
            {"picker label x", label.x, 10},
            {"check box x", c.hidden->GetPosition().x, 10},
            {"list x", list.x, 10},
            {"summary x", summary.x, 10},
            {"rule x", rule.x, 5},
            {"maker x", c.maker->GetPosition().x, 10},
            // The picker follows its label and ends where the list ends.
            {"picker x", picker.x, label.GetRight() + 1},
            {"picker right edge", picker.GetRight(), list.GetRight()},
            {"check box right edge", c.hidden->GetRect().GetRight() + 1, panel.x - 5},
            // The button column: both buttons alike, one above the other.
            {"Start x", start.x, panel.x + 10},
            {"Start right edge", start.GetRight() + 1, client.x - 15},
            {"Quit x", quit.x, start.x},
            {"Quit width", quit.width, start.width},
            {"Quit y", quit.y, start.GetBottom() + 1 + 10},
            // List and legend share their row, the legend at the right.
            {"legend y", panel.y, list.y},
            {"legend right edge", panel.GetRight() + 1, client.x - 10},
            // The summary line, the rule and the bottom row span the window.
            {"summary right edge", summary.GetRight() + 1, client.x - 10},
            {"rule width", rule.width, client.x - 10},
            {"rule y", rule.y, summary.GetBottom() + 1 + 10},
            {"maker y", c.maker->GetPosition().y, rule.GetBottom() + 1 + 5},
            // Inside the legend: 5 pixels from its edges; the note, the rules
            // and the hint as wide as the column.
            {"note x", c.note->GetPosition().x, 5},
            {"note width", c.note->GetSize().x, panel.width - 10},
            {"top rule width", c.legendRuleTop->GetSize().x, panel.width - 10},
            {"bottom rule width", c.legendRuleBottom->GetSize().x, panel.width - 10},
            {"hint width", c.hint->GetSize().x, panel.width - 10},
            {"legend title x", c.legendTitle->GetPosition().x, 5},
            {"first legend entry x", c.legend.front()->GetPosition().x, 5},
            {"last legend entry x", c.legend.back()->GetPosition().x, 5},
            {"hint x", c.hint->GetPosition().x, 5},
        };
        for (const Check& check : checks) EXPECT_EQ(check.got, check.want) << check.what;
        // Centred on each other, give or take the rounding of an odd height.
        EXPECT_NEAR(centreY(c.picker), centreY(c.pickerLabel), 1) << "picker and label centres";
    }
}

TEST_F(WindowTest, CannotShrinkBelowTheLayoutSize) {
    const wxSize min = window->GetMinSize();
    for (const wxSize& request :
         {wxSize(100, 100), wxSize(min.x - 1, min.y), wxSize(min.x, min.y - 1), wxSize(640, 480)}) {
        SCOPED_TRACE(testing::Message() << "asked for " << request.x << "x" << request.y);
        window->SetSize(request);
        RunPendingEvents(50);  // whatever the size request leads to
        EXPECT_GE(window->GetSize().x, min.x);
        EXPECT_GE(window->GetSize().y, min.y);
    }
}

// ---------------------------------------------------------------------------
// Actions that must change nothing.

namespace {

// Runs the window modally; `during` runs inside the modal loop and should end
// it. Returns what ShowModal returned.
int RunModal(MainWindow* window, std::function<void()> during) {
    window->CallAfter([during] { during(); });
    return window->ShowModal();
}

}  // namespace

TEST_F(WindowTest, EscapeDoesNotEndTheModalRun) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    ShowSmallInventory(window);
    const ListSnapshot before = Snapshot(c.list);

    auto escapes = std::make_shared<int>(0);
    window->Bind(wxEVT_CHAR_HOOK, [escapes](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) ++*escapes;
        event.Skip();  // on to the dialog's own key handling
    });

    bool modalAfterEscape = false, shownAfterEscape = false;
    const int code = RunModal(window, [&] {
        wxUIActionSimulator sim;
        // Without a window manager the keyboard follows the pointer.
        sim.MouseMove(CentreOnScreen(c.list));
        c.list->SetFocus();
        RunPendingEvents(100);  // the pointer's move
        sim.Char(WXK_ESCAPE);
        WaitFor("the Escape key to reach the window", [&] { return *escapes == 1; });
        RunPendingEvents(300);  // whatever the key leads to
        modalAfterEscape = window->IsModal();
        shownAfterEscape = window->IsShown();
        if (window->IsModal()) window->EndModal(4242);
    });

    ASSERT_EQ(*escapes, 1) << "the Escape key never reached the window";
    EXPECT_TRUE(modalAfterEscape);
    EXPECT_TRUE(shownAfterEscape);
    EXPECT_EQ(code, 4242);
    EXPECT_FALSE(c.hidden->GetValue());
    EXPECT_EQ(Snapshot(c.list), before);
}

TEST_F(WindowTest, CheckBoxAndPickerStartNothing) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    ShowSmallInventory(window);
    const ListSnapshot before = Snapshot(c.list);
    const int items = Access(window).ItemCount();
    const wxString summary = c.summary->GetLabelText();
    const wxString cwd = wxGetCwd();

    EventCounter toggles(c.hidden, wxEVT_CHECKBOX);
    EventCounter pathChanges(c.picker, wxEVT_DIRPICKER_CHANGED);

    // A real click on the check box.
    wxUIActionSimulator sim;
    const wxRect box = c.hidden->GetScreenRect();
    sim.MouseMove(box.x + 8, box.y + box.height / 2);
    RunPendingEvents(50);  // the pointer's move
    sim.MouseClick();
    toggles.WaitFor(1);
    RunPendingEvents(50);  // whatever the click leads to
    ASSERT_EQ(toggles.GetCount(), 1) << "the click did not reach the check box";
    EXPECT_TRUE(c.hidden->GetValue());

    // A new path typed into the picker's field, and one set from code.
    const wxString folder = wxFileName::GetTempDir();
    c.picker->GetTextCtrl()->SetValue(folder);
    pathChanges.WaitFor(1);
    EXPECT_GE(pathChanges.GetCount(), 1) << "typing a folder did not change the picker's path";
    EXPECT_EQ(Utf8(c.picker->GetPath()), Utf8(folder));
    c.picker->SetPath("/");
    RunPendingEvents(100);  // whatever the new path leads to

    EXPECT_EQ(Snapshot(c.list), before);
    EXPECT_EQ(Access(window).ItemCount(), items);
    EXPECT_EQ(c.summary->GetLabelText(), summary);
    wxSetWorkingDirectory(cwd);
}

TEST_F(WindowTest, ColumnHeadingClickChangesNothing) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    ShowSmallInventory(window);
    const ListSnapshot before = Snapshot(c.list);
    ASSERT_EQ(before.columns, 2);
    ASSERT_EQ(before.rows.size(), 2u);

    EventCounter clicks(c.list, wxEVT_LIST_COL_CLICK);

    for (int col = 0; col < 2; ++col) {
        wxListEvent event(wxEVT_LIST_COL_CLICK, ID_LISTCTRL);
        event.SetEventObject(c.list);
        event.SetColumn(col);
        c.list->GetEventHandler()->ProcessEvent(event);
    }
    // And a real click on each heading.
    wxUIActionSimulator sim;
    for (int col = 0; col < 2; ++col) {
        const int x = col == 0 ? 10 : c.list->GetColumnWidth(0) + 10;
        sim.MouseMove(c.list->ClientToScreen(wxPoint(x, 8)));
        RunPendingEvents(50);  // the pointer's move
        sim.MouseClick();
        clicks.WaitFor(3 + col);
    }
    RunPendingEvents(100);  // whatever the clicks lead to
    EXPECT_EQ(clicks.GetCount(), 4) << "not every heading click reached the list";
    EXPECT_EQ(Snapshot(c.list), before);
    EXPECT_EQ(Access(window).ItemCount(), 3);
}

// ---------------------------------------------------------------------------
// Ending the modal run.

TEST_F(WindowTest, ModalRunEnds) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    struct Way {
        const char* what;
        std::function<void()> action;
        int code;
    };
    wxButton* quit = c.quit;
    const Way ways[] = {
        {"Quit button command event",
         [quit] {
             wxCommandEvent event(wxEVT_BUTTON, ID_BUTTON_QUIT);
             event.SetEventObject(quit);
             quit->ProcessWindowEvent(event);
         },
         10003},
        {"mouse click on Quit",
         [quit] {
             wxUIActionSimulator sim;
             sim.MouseMove(CentreOnScreen(quit));
             RunPendingEvents(50);  // the pointer's move
             sim.MouseClick();
         },
         10003},
        {"closing the window", [this] { window->Close(); }, wxID_CANCEL},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        bool ended = false;
        const int code = RunModal(window, [&] {
            way.action();
            WaitFor("the modal run to end", [&] { return !window->IsModal(); });
            ended = !window->IsModal();
            if (!ended) window->EndModal(-4242);  // keep the test from hanging
        });
        EXPECT_TRUE(ended);
        EXPECT_EQ(code, way.code);
        EXPECT_FALSE(window->IsShown());
        window->Show();
        WaitFor("the window shown again", [&] { return window->IsShownOnScreen(); });
        RunPendingEvents();  // its sizes and paints
    }
}
