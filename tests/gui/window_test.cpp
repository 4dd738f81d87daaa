// The main window as the application builds it, read back through the real
// controls: which windows exist and how they are set up (classes, ids,
// parents, texts, tips, colours, fonts, styles), its state when it opens, the
// built-in icons, and the class made by name. The layout on screen is in
// window_layout_test.cpp, the user actions in window_commands_test.cpp.
#include <ostream>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "window_controls.h"
#include "window_fixture.h"

namespace {

// Turns a colour into its four channels so that EXPECT_EQ can compare two colours and print each
// channel when they differ; alpha is included, so colours that differ only in opacity also count
// as different.
std::tuple<int, int, int, int> Rgba(const wxColour& c) {
    return {c.Red(), c.Green(), c.Blue(), c.Alpha()};
}

}  // namespace

// ---------------------------------------------------------------------------
// What the window is made of.

TEST_F(WindowTest, ControlsHaveTheirClassIdParentAndText) {
    Controls c;
    // FindControls picks the windows out by their place among their siblings; the ASSERT ends the
    // test when the hierarchy has another shape, because every row below uses these pointers.
    ASSERT_TRUE(FindControls(window, c));

    // One row per window: the class, id and parent it must have, and the label when it carries
    // text.
    struct Control {
        const char* what;
        wxWindow* w;
        wxClassInfo* cls;
        int id;
        wxWindow* parent;
        const char* label;  // null: not a text-bearing window
    };
    // The nine legend entries are not listed here; they are checked by index against legendTexts
    // below.
    const Control rows[] = {
        {"picker label", c.pickerLabel, wxCLASSINFO(wxStaticText), wxID_STATIC, window,
         "Starting point:"},
        {"picker", c.picker, wxCLASSINFO(wxDirPickerCtrl), ID_DIRPICKERCTRL, window, nullptr},
        {"check box", c.hidden, wxCLASSINFO(wxCheckBox), ID_CHECKBOX, window,
         "Include hidden files (requires re-processing)"},
        {"Start", c.start, wxCLASSINFO(wxButton), ID_BUTTON, window, "Start"},
        {"Quit", c.quit, wxCLASSINFO(wxButton), ID_BUTTON_QUIT, window, "Quit"},
        {"list", c.list, wxCLASSINFO(wxListCtrl), ID_LISTCTRL, window, nullptr},
        // A panel that scrolls (a wxPanel itself), for a window made lower
        // than the legend.
        {"legend panel", c.panel, wxCLASSINFO(wxScrolledWindow), ID_PANEL, window, nullptr},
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
        // Windows that no code looks up carry wxID_STATIC; the others carry the numeric ids
        // checked in EachIdNamesOneWindow.
        EXPECT_EQ(r.w->GetId(), r.id);
        EXPECT_EQ(r.w->GetParent(), r.parent);
        // The summary's label is "", not null, so this also checks that it opens empty.
        if (r.label) {
            auto* control = As<wxControl>(r.w);
            // As returns null when the window is not a wxControl; an ASSERT inside the loop
            // returns from the whole test, so the rows after a failing one go unchecked.
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(Utf8(control->GetLabelText()), r.label);
        }
    }

    // In the order in which FindControls collects them from children 3 to 11 of the panel: three
    // folder entries, then six file entries, largest first.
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

    // Both the hyperlink's target and the constant are held to the same text, so changing one
    // without the other fails here.
    EXPECT_EQ(Utf8(c.maker->GetURL()), "https://www.quorix.example/");
    EXPECT_STREQ(kMakerUrl, "https://www.quorix.example/");
}

TEST_F(WindowTest, EachIdNamesOneWindow) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    const std::vector<wxWindow*> top = Children(window);
    // Legend entries are grandchildren of the dialog, so the panel's children are added to reach
    // every window.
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
    // FindWindow returns only the first match, so counting over all windows is what proves that
    // each id is used once.
    for (const Id& id : ids) {
        SCOPED_TRACE(testing::Message() << "id " << id.id);
        EXPECT_EQ(window->FindWindow(id.id), id.expected);
        int count = 0;
        for (wxWindow* w : all) count += w->GetId() == id.id;
        EXPECT_EQ(count, 1);
    }
    // The gap between 10006 and 10008 is also checked: no window carries that id.
    EXPECT_EQ(window->FindWindow(10007), nullptr);
    // Every other window is a static text or line with wxID_STATIC.
    int statics = 0;
    // Five of the dialog's own children are static (the picker label, summary, rule and both
    // version texts); all 14 children of the panel are static too.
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
    // The tip expectations below assume tips are enabled; if they were not, every check would fail
    // for the wrong reason.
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
    // The casts give the initializer list a single element type; none of these six windows may
    // carry a tip.
    for (wxWindow* w :
         {static_cast<wxWindow*>(c.pickerLabel), static_cast<wxWindow*>(c.list),
          static_cast<wxWindow*>(c.panel), static_cast<wxWindow*>(c.summary),
          static_cast<wxWindow*>(c.versionLabel), static_cast<wxWindow*>(c.versionNumber)}) {
        // These windows have no descriptive string, so the class name identifies a failing one.
        SCOPED_TRACE(wxString(w->GetClassInfo()->GetClassName()).utf8_str().data());
        EXPECT_EQ(w->GetToolTip(), nullptr);
    }
    // This covers every panel child, including the note, the rules, the title and the nine legend
    // entries.
    for (wxWindow* w : Children(c.panel)) EXPECT_EQ(w->GetToolTip(), nullptr);
}

TEST_F(WindowTest, ColoursAndFonts) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));

    // Only Start is drawn in dark red; the check on Quit catches the colour being applied to both
    // buttons.
    EXPECT_EQ(Rgba(c.start->GetForegroundColour()), Rgba(wxColour(128, 0, 0)));
    EXPECT_NE(Rgba(c.quit->GetForegroundColour()), Rgba(wxColour(128, 0, 0)));

    // Same order as legendTexts: nine colours, one per entry, from the largest folders down to the
    // smallest files.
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
    // The four windows that are given their own font; every other window is checked against the
    // system default below.
    const Font fonts[] = {
        {"legend title", c.legendTitle, 13, wxFONTWEIGHT_BOLD},
        {"maker", c.maker, 11, wxFONTWEIGHT_NORMAL},
        {"version label", c.versionLabel, 11, wxFONTWEIGHT_NORMAL},
        {"version number", c.versionNumber, 11, wxFONTWEIGHT_NORMAL},
    };
    for (const Font& f : fonts) {
        SCOPED_TRACE(f.what);
        const wxFont font = f.w->GetFont();
        // Without a valid font the size, weight and face checks mean nothing, so the row stops
        // here.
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
    // Gathers all windows, top-level and in the panel; the four with their own font are skipped in
    // the loop.
    std::vector<wxWindow*> others = Children(window);
    for (wxWindow* w : Children(c.panel)) others.push_back(w);
    for (wxWindow* w : others) {
        if (w == c.legendTitle || w == c.maker || w == c.versionLabel || w == c.versionNumber)
            continue;
        SCOPED_TRACE(testing::Message()
                     << wxString(w->GetClassInfo()->GetClassName()).utf8_str().data() << " '"
                     << Utf8(w->GetLabel()) << "'");
        const wxFont font = w->GetFont();
        // Same size and face as wxSYS_DEFAULT_GUI_FONT, normal weight, not underlined; so the
        // title is the only bold text and the hyperlink the only text given a font of its own.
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
        // More than one newline means the text spans at least three lines.
        EXPECT_GT(joined.Freq('\n'), 1) << "the text is wrapped onto several lines";
        // Putting spaces back where the newlines are gives back the sentence only if each line
        // break replaced exactly one space.
        joined.Replace("\n", " ");
        EXPECT_EQ(Utf8(joined), t.text);
        // Each wrapped line, measured in the text's own font, must be at most 120 pixels wide;
        // this keeps the legend column narrow.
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

    // Exact equality: any extra or missing style bit fails, not only the ones named here.
    EXPECT_EQ(window->GetWindowStyleFlag(),
              static_cast<long>(wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                wxMAXIMIZE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL));
    // With wxWS_EX_BLOCK_EVENTS, command events from the controls stop at the dialog and do not
    // travel on to a parent.
    EXPECT_TRUE(window->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));

    EXPECT_TRUE(c.list->HasFlag(wxLC_REPORT));
    EXPECT_TRUE(c.list->InReportView());
    EXPECT_TRUE(c.list->HasFlag(wxNO_BORDER));
    // Each flag is tested on its own, so a failure names the unexpected bit in hex.
    for (long absent :
         {wxLC_SINGLE_SEL, wxLC_NO_HEADER, wxLC_HRULES, wxLC_VRULES, wxLC_VIRTUAL, wxLC_EDIT_LABELS,
          wxLC_ICON, wxLC_SMALL_ICON, wxLC_LIST, wxLC_SORT_ASCENDING, wxLC_SORT_DESCENDING}) {
        EXPECT_FALSE(c.list->HasFlag(static_cast<int>(absent)))
            << "list style bit 0x" << std::hex << absent;
    }
    EXPECT_FALSE(c.list->IsVirtual());

    // The picker has a text field and requires an existing folder.
    EXPECT_TRUE(c.picker->HasFlag(wxDIRP_USE_TEXTCTRL));
    EXPECT_TRUE(c.picker->HasFlag(wxDIRP_DIR_MUST_EXIST));
    // Without it the path field can be typed into (see controls.cpp).
    EXPECT_FALSE(c.picker->HasFlag(wxDIRP_CHANGE_DIR));
    EXPECT_FALSE(c.picker->HasFlag(wxDIRP_SMALL));
    EXPECT_TRUE(c.picker->HasTextCtrl());

    EXPECT_TRUE(c.panel->HasFlag(wxNO_BORDER));
    EXPECT_TRUE(c.panel->HasFlag(wxTAB_TRAVERSAL));

    // The hyperlink's full style is compared exactly: right-aligned, no border, and so no context
    // menu.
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
    // Both the picker's path and its visible text field start at the home directory.
    EXPECT_EQ(Utf8(c.picker->GetPath()), Utf8(wxFileName::GetHomeDir()));
    EXPECT_EQ(Utf8(c.picker->GetTextCtrl()->GetValue()), Utf8(wxFileName::GetHomeDir()));

    // The list opens with neither columns nor rows; the columns come only when content is
    // displayed.
    EXPECT_EQ(c.list->GetColumnCount(), 0);
    EXPECT_EQ(c.list->GetItemCount(), 0);
    // The small-icon list is the window's own two-image list; no large-icon list is set.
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

    // The default item is the button that Enter activates in a dialog.
    EXPECT_EQ(window->GetDefaultItem(), c.start);

    std::vector<wxWindow*> all = Children(window);
    for (wxWindow* w : Children(c.panel)) all.push_back(w);
    // Every window, including those inside the legend panel, starts shown and enabled.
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
    // CreateTempFileName makes a file with a unique name; it is removed and replaced by a folder
    // of that name, which serves as a scratch configuration folder.
    const wxString scratch = wxFileName::CreateTempFileName("marrowby-xdg");
    ASSERT_FALSE(scratch.empty());
    wxRemoveFile(scratch);
    ASSERT_TRUE(wxMkdir(scratch));
    const wxString docs = scratch + "/Documents";
    ASSERT_TRUE(wxMkdir(docs));
    {
        // A user-dirs.dirs file in XDG_CONFIG_HOME, naming a documents folder that differs from
        // home.
        wxFFile dirs(scratch + "/user-dirs.dirs", "w");
        ASSERT_TRUE(dirs.IsOpened());
        dirs.Write("XDG_DOCUMENTS_DIR=\"" + docs + "\"\n");
    }
    wxString oldConfig;
    // hadConfig tells an unset variable from an empty one, so the old state can be restored
    // exactly.
    const bool hadConfig = wxGetEnv("XDG_CONFIG_HOME", &oldConfig);
    wxSetEnv("XDG_CONFIG_HOME", scratch);

    // The set-up does what it is meant to: the documents folder differs.
    EXPECT_EQ(Utf8(wxStandardPaths::Get().GetDocumentsDir()), Utf8(docs));

    // Made after the environment change, so any lookup of the documents folder during construction
    // would see the scratch folder.
    MainWindow* window = CreateMainWindow();
    EXPECT_EQ(Utf8(Access(window).DirPicker()->GetPath()), Utf8(wxFileName::GetHomeDir()));
    DestroyAndWait(window);

    if (hadConfig)
        wxSetEnv("XDG_CONFIG_HOME", oldConfig);
    else
        wxUnsetEnv("XDG_CONFIG_HOME");
    // Removes the scratch folder with its Documents sub-folder and the settings file.
    wxFileName::Rmdir(scratch, wxPATH_RMDIR_RECURSIVE);
}

// The two row icons: both loaded, 16x16, with transparent and drawn pixels
// (masked), and not the same picture.
TEST_F(WindowTest, RowIconsAreTwoDistinctMaskedSixteenPixelImages) {
    // The icons are read back from the image list, not from any files.
    wxImageList* images = Access(window).ImageList();
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->GetImageCount(), 2);
    wxImage image[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "folder icon" : "file icon");
        const wxBitmap bitmap = images->GetBitmap(i);
        ASSERT_TRUE(bitmap.IsOk());
        // A mask shows that the bitmap has transparent parts, not just a filled square.
        EXPECT_NE(bitmap.GetMask(), nullptr);
        image[i] = bitmap.ConvertToImage();
        ASSERT_EQ(image[i].GetSize(), wxSize(16, 16));
        ASSERT_TRUE(image[i].HasMask() || image[i].HasAlpha()) << "no transparent pixels";
        int transparent = 0;
        // Counts the transparent pixels out of 256; fewer than 192 (three quarters) means at least
        // 64 pixels are drawn.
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
            // A pixel differs when only one icon is transparent there, or when both are drawn in
            // different colours; pixels that are transparent in both never count.
            differing += clear0 != clear1 || (!clear0 && !sameColour);
        }
    }
    // More than 16 of the 256 pixels must differ.
    EXPECT_GT(differing, 16) << "the folder and file icons look alike";
}

TEST_F(WindowTest, FrameTitleAndResources) {
    EXPECT_EQ(Utf8(window->GetTitle()), "Marrowby - File Inventory and Disk Usage Analyzer");
    EXPECT_EQ(window->GetParent(), nullptr);
    // "dialog" is the default name wxDialog gives a window created without one.
    EXPECT_EQ(Utf8(window->GetName()), "dialog");
    EXPECT_STREQ(window->GetClassInfo()->GetClassName(), wxT("MainWindow"));
    EXPECT_TRUE(window->IsKindOf(wxCLASSINFO(wxDialog)));

    // None of these names, including the empty one, finds a bitmap or icon through the resource
    // lookups.
    for (const char* name : {"", "folder.xpm", "file", "anything"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Access(window).GetBitmapResource(name).IsOk());
        EXPECT_FALSE(Access(window).GetIconResource(name).IsOk());
    }
}

// The window can be made by code that registered no image handlers (a
// benchmark, a test): its built-in icons load without an error being
// reported, which the toolkit would show in a modal box.
TEST(WindowStart, MadeWithoutImageHandlersReportsNothing) {
    // Takes the PNG handler away, if one is registered, so the window is built as code without
    // image handlers would build it.
    wxImageHandler* png = wxImage::FindHandler(wxBITMAP_TYPE_PNG);
    if (png) {
        ASSERT_TRUE(wxImage::RemoveHandler(png->GetName()));
    }
    // A log target that keeps only warnings and worse; those are the levels the toolkit would show
    // in a modal box.
    struct Errors : wxLog {
        std::vector<wxString> texts;
        void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
            if (level <= wxLOG_Warning) texts.push_back(text);
        }
    };
    Errors* errors = new Errors;
    // SetActiveTarget returns the previous target; the test keeps ownership of errors and deletes
    // it once the previous target is back.
    wxLog* previous = wxLog::SetActiveTarget(errors);
    MainWindow* window = CreateMainWindow();
    // Flushes before switching back, so buffered messages reach errors and not the previous
    // target.
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    // Copied out because errors is deleted before the failures are reported.
    std::vector<wxString> reported = errors->texts;
    delete errors;
    for (const wxString& text : reported) ADD_FAILURE() << "reported: " << Utf8(text);
    DestroyAndWait(window);
    // Puts a PNG handler back so that later tests in the same process find one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

TEST(WindowClass, CreatedByNameWithoutNativeWindow) {
    wxClassInfo* info = wxClassInfo::FindClass("MainWindow");
    ASSERT_NE(info, nullptr);
    // IsDynamic means the class was registered with a constructor that CreateObject can call by
    // name.
    EXPECT_TRUE(info->IsDynamic());
    EXPECT_STREQ(info->GetBaseClassName1(), wxT("wxDialog"));

    // CreateObject only default-constructs the window: there is no native window and no controls,
    // so every control pointer is null, yet the two-image list already exists.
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
    // The object made by name is destroyed like a window that was fully created.
    DestroyAndWait(window);
}
