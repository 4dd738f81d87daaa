// The controls of the main window and the sizer tree that lays them out.
#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/font.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "appearance.h"
#include "list_accessible.h"
#include "native.h"
#include "mainwindow.h"
#include "sizes.h"
#include "version.h"

using appearance::kBorder;

namespace {

// Width, in pixels, at which the legend's two notes wrap: it keeps the legend
// column narrow.
constexpr int kLegendWrapWidth = 120;
// What the window opens within, at most, with text larger than the standard
// size: the smallest common laptop screen (1366 x 768) less a desktop's top
// bar and the window's title bar. (At the standard size it opens at the size
// its layout needs, as designed, 692 pixels high with the usual fonts.)
const wxSize kOpeningLimit(1366, 690);
// What the list and the legend keep when the window is made small (the list
// gives up its room first, down to its heading and a few rows; the legend
// then scrolls), so that the window fits under a top bar and a title bar on
// a 768-pixel-high screen at any text size up to 1.5 times.
const wxSize kListLeast(240, 100);
constexpr int kLegendLeastHeight = 100;
// Lines the legend scrolls by: one step of the wheel or the arrows.
constexpr int kLegendScrollStep = 10;

wxFont ShownFont(int points, wxFontWeight weight) {
    return wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, weight, false,
                  wxT("Lucida Grande"));
}

// The picker cell's two controls.
struct PickerCell {
    wxDirPickerCtrl* picker;
    wxCheckBox* hiddenBox;
};

// Cell (0, 0): the picker with its label, the hidden-entries box beneath.
PickerCell AddPickerCell(wxWindow* window, wxSizer* grid, bool toolTips) {
    auto* pickerColumn = new wxBoxSizer(wxVERTICAL);
    // The column and the row inside it touch the cell's edges: their own
    // children carry the borders (the sides named with a border of 0).
    grid->Add(pickerColumn, wxSizerFlags(1).Expand().CenterVertical().Border(wxALL, 0));
    auto* pickerRow = new wxBoxSizer(wxHORIZONTAL);
    pickerColumn->Add(pickerRow, wxSizerFlags(1).Expand().Border(wxALL, 0));

    auto* pickerLabel = new wxStaticText(window, wxID_STATIC, _("Starting point:"));
    pickerRow->Add(pickerLabel,
                   wxSizerFlags().CenterVertical().Border(wxLEFT | wxTOP | wxBOTTOM, kBorder));

    // No wxDIRP_CHANGE_DIR: with it the toolkit changes the working directory
    // on every edit of the path field and reports each partial path that does
    // not exist ("/t", "/tm", ...) in an error box, so a path cannot be typed.
    // (A relative path typed into the field is taken from the directory the
    // program was started in.)
    auto* picker = new wxDirPickerCtrl(window, ID_DIRPICKERCTRL, wxEmptyString, wxEmptyString,
                                       wxDefaultPosition, wxSize(420, -1),
                                       wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    // The toolkit caps the picker's text field at 512 characters (its
    // wxFileDirPickerCtrlBase::CreateBase calls SetMaxLength(512)), and GTK
    // then refuses every insertion that would pass the cap: a longer path set
    // by a drill-down or pasted leaves the field empty, a typed one is cut
    // short. A path may be up to 4,095 bytes long; 0 lifts the cap.
    picker->GetTextCtrl()->SetMaxLength(0);
    // No emoji chooser in the path field: inserting an emoji writes the
    // user's settings (native.h).
    native::TurnOffEmojiChooser(picker->GetTextCtrl());
    // The path field is named by its label for assistive technologies.
    native::NameByLabel(picker->GetTextCtrl(), pickerLabel);
    if (toolTips) picker->SetToolTip(_("Select starting folder to calculate size"));
    pickerRow->Add(picker, wxSizerFlags(1).CenterVertical().Border(wxTOP | wxBOTTOM, kBorder));

    auto* hiddenBox =
        new wxCheckBox(window, ID_CHECKBOX, _("Include hidden files (requires re-processing)"));
    hiddenBox->SetValue(false);
    if (toolTips) hiddenBox->SetToolTip(_("Should hidden files be included in the list"));
    pickerColumn->Add(hiddenBox, wxSizerFlags().Expand().Border(wxALL, kBorder));
    return {picker, hiddenBox};
}

// Cell (0, 1): Start and Quit, stacked.
void AddButtonCell(wxWindow* window, wxSizer* grid, bool toolTips) {
    auto* buttonColumn = new wxBoxSizer(wxVERTICAL);
    grid->Add(buttonColumn, wxSizerFlags().Expand().Border(wxALL, kBorder));

    auto* startButton = new wxButton(window, ID_BUTTON, _("Start"));
    startButton->SetDefault();
    if (toolTips) startButton->SetToolTip(_("Display inventory for selected folder"));
    // The accent, in a shade legible on the theme's button.
    startButton->SetForegroundColour(
        appearance::Shown(appearance::kAccent, startButton->GetBackgroundColour()));
    buttonColumn->Add(startButton, wxSizerFlags(1).Expand().Border(wxALL, kBorder));

    auto* quitButton = new wxButton(window, ID_BUTTON_QUIT, _("Quit"));
    if (toolTips) quitButton->SetToolTip(_("Quit this application"));
    buttonColumn->Add(quitButton, wxSizerFlags(1).Expand().Border(wxALL, kBorder));
}

// The legend's two notes, the tallest part of the legend, and the width they
// wrap at.
struct LegendNotes {
    wxStaticText* note;
    wxString noteText;
    wxStaticText* hint;
    wxString hintText;
    int wrapWidth;
};

// Fills the legend panel: the note, the size classes in their colours, the
// hint.
LegendNotes AddLegend(wxPanel* panel) {
    auto* legendColumn = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(legendColumn, true);
    // The notes wrap at the legend's own width: kLegendWrapWidth, or the
    // widest entry where the font is larger than that.
    int wrapWidth = kLegendWrapWidth;
    for (const sizes::LegendEntry& entry : sizes::Legend())
        wrapWidth = std::max(
            wrapWidth, panel->GetTextExtent(wxGetTranslation(wxString::FromUTF8(entry.text))).x);

    // What spans the legend column, and what keeps to its text's width.
    const wxSizerFlags spanning = wxSizerFlags().Expand().Border(wxALL, kBorder);
    const wxSizerFlags bordered = wxSizerFlags().Border(wxALL, kBorder);

    const wxString noteText =
        _("Please note that it may take some time to get results, depending on a number of "
          "files.");
    auto* note = new wxStaticText(panel, wxID_STATIC, noteText);
    note->Wrap(wrapWidth);
    legendColumn->Add(note, spanning);

    legendColumn->Add(new wxStaticLine(panel, wxID_STATIC), spanning);

    auto* legendTitle = new wxStaticText(panel, wxID_STATIC, _("Legend:"));
    legendTitle->SetFont(ShownFont(13, wxFONTWEIGHT_BOLD));
    legendColumn->Add(legendTitle, bordered);

    // The same table that colours the rows names the legend's classes.
    for (const sizes::LegendEntry& entry : sizes::Legend()) {
        auto* text =
            new wxStaticText(panel, wxID_STATIC, wxGetTranslation(wxString::FromUTF8(entry.text)));
        // The class's colour, in a shade legible on the legend's background
        // (the theme's window background).
        text->SetForegroundColour(appearance::Shown(entry.colour, panel->GetBackgroundColour()));
        legendColumn->Add(text, bordered);
    }

    legendColumn->Add(new wxStaticLine(panel, wxID_STATIC), spanning);

    const wxString hintText =
        _("Double-click on a folder to drill down, use \"..\" to go back to the parent folder");
    auto* hint = new wxStaticText(panel, wxID_STATIC, hintText);
    hint->Wrap(wrapWidth);
    legendColumn->Add(hint, spanning);
    return {note, noteText, hint, hintText, wrapWidth};
}

// The summary line, empty until the first listing. It keeps the whole width
// of its row (no resizing to each new text): a scan rewrites it while no
// events are handled, when a resized label would stay clipped to its old
// width until the scan ends.
wxStaticText* AddSummaryRow(wxWindow* window, wxSizer* topSizer) {
    auto* summaryRow = new wxBoxSizer(wxHORIZONTAL);
    topSizer->Add(summaryRow, wxSizerFlags().Expand().Border(wxALL, kBorder));
    auto* summary = new wxStaticText(window, wxID_STATIC, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, wxST_NO_AUTORESIZE);
    summaryRow->Add(summary, wxSizerFlags(1).CenterVertical().Border(wxALL, kBorder));
    return summary;
}

// Bottom row: the maker at the left, the version at the right.
void AddBottomRow(wxWindow* window, wxSizer* topSizer, bool toolTips) {
    auto* bottomRow = new wxBoxSizer(wxHORIZONTAL);
    topSizer->Add(bottomRow, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, kBorder));

    auto* maker =
        new wxHyperlinkCtrl(window, ID_HYPERLINKCTRL, _("QUORIX"), kMakerUrl, wxDefaultPosition,
                            wxDefaultSize, wxHL_ALIGN_RIGHT | wxNO_BORDER);
    if (toolTips) maker->SetToolTip(_("Visit developers website"));
    maker->SetFont(ShownFont(11, wxFONTWEIGHT_NORMAL));
    bottomRow->Add(maker, wxSizerFlags().Expand().Border(wxALL, kBorder));

    // A 50 x 5 spacer that takes the spare width, pushing the version right.
    bottomRow->Add(50, 5, wxSizerFlags(1).CenterVertical().Border(wxALL, kBorder));

    auto* versionRow = new wxBoxSizer(wxHORIZONTAL);
    bottomRow->Add(versionRow, wxSizerFlags().CenterVertical().Border(wxALL, 0));
    auto* versionLabel = new wxStaticText(window, wxID_STATIC, _("Marrowby ver."));
    versionLabel->SetFont(ShownFont(11, wxFONTWEIGHT_NORMAL));
    versionRow->Add(versionLabel,
                    wxSizerFlags().CenterVertical().Border(wxLEFT | wxRIGHT | wxBOTTOM, kBorder));
    // Every visible text goes through the translation lookup, the version too.
    auto* versionNumber = new wxStaticText(
        window, wxID_STATIC, wxGetTranslation(wxString::FromAscii(version::kVersion)));
    versionNumber->SetFont(ShownFont(11, wxFONTWEIGHT_NORMAL));
    versionRow->Add(versionNumber, wxSizerFlags().CenterVertical().Border(wxBOTTOM, kBorder));
}

// Large text: while the window would open taller than kOpeningLimit, the two
// notes (the legend's tallest part) wrap wider, a fifth at a time, as long as
// the window stays narrower than that.
void FitSmallScreen(wxWindow* window, wxSizer* topSizer, wxWindow* legend,
                    const LegendNotes& notes) {
    // The legend scrolls, so its own least size is set: all of it.
    auto wholeLegend = [legend] { legend->SetMinSize(legend->GetSizer()->GetMinSize()); };
    wholeLegend();
    if (!native::LargeText()) return;
    for (int width = notes.wrapWidth * 6 / 5;; width = width * 6 / 5) {
        const wxSize opening = topSizer->ComputeFittingWindowSize(window);
        if (opening.y <= kOpeningLimit.y || opening.x > kOpeningLimit.x) break;
        for (auto [text, label] :
             {std::pair{notes.note, &notes.noteText}, std::pair{notes.hint, &notes.hintText}}) {
            text->SetLabel(*label);
            text->Wrap(width);
        }
        wholeLegend();
    }
}

}  // namespace

void MainWindow::CreateControls() {
    auto* topSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(topSizer, true);

    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableRow(1);
    grid->AddGrowableCol(0);
    topSizer->Add(grid, wxSizerFlags(1).Expand().Border(wxALL, kBorder));

    const bool toolTips = ShowToolTips();
    const PickerCell pickerCell = AddPickerCell(this, grid, toolTips);
    m_DirPicker = pickerCell.picker;
    m_HiddenCheckBox = pickerCell.hiddenBox;
    // Browse opens FolderDialog rather than GTK's file chooser, which writes
    // into the home folder (folderdialog.cpp says what and why). Of the
    // handlers bound to one window the last bound runs first: this one comes
    // before the picker button's own and does not pass the click on.
    m_DirPicker->GetPickerCtrl()->Bind(wxEVT_BUTTON, &MainWindow::OnDirpickerctrlBrowseClick, this);
    // Enter in the path field presses Start while its key press is handled
    // (OnPathFieldEnter).
    native::TakeFieldActivation(m_DirPicker->GetTextCtrl(), [this] { OnPathFieldEnter(); });

    AddButtonCell(this, grid, toolTips);

    // Cell (1, 0): the list, which takes all spare room.
    m_ListCtrl = new wxListCtrl(this, ID_LISTCTRL, wxDefaultPosition, wxSize(480, 340),
                                wxLC_REPORT | wxNO_BORDER);
    // A size event stays with its window, so the list's own resizing is
    // bound here rather than in the window's event table.
    m_ListCtrl->Bind(wxEVT_SIZE, &MainWindow::OnListctrlSize, this);
    // Keys pressed in the list reach this hook first (it travels up from the
    // list's row area).
    m_ListCtrl->Bind(wxEVT_CHAR_HOOK, &MainWindow::OnListctrlCharHook, this);
    // A click on the rows' window (the part that takes the focus; the
    // heading takes none) gives it the focus only while it has rows.
    for (wxWindow* part : m_ListCtrl->GetChildren())
        if (part->AcceptsFocus())
            part->Bind(wxEVT_LEFT_DOWN, &MainWindow::OnListRowsLeftDown, this);
    grid->Add(m_ListCtrl, wxSizerFlags(1).Expand().Border(wxTOP | wxLEFT, kBorder));
    // The list as a table for screen readers, each row described by its size
    // class (list_accessible.h).
    list_accessible::Install(m_ListCtrl, [this](long row) { return DescribeRow(row); });
    // No Tab stop until it has rows (ShowListing).
    KeepListFocusable();

    // Cell (1, 1): the legend panel (borderless, tab traversal: a panel's
    // default style), which scrolls up and down where the window is made
    // lower than the legend.
    auto* legend = new wxScrolledWindow(this, ID_PANEL, wxDefaultPosition, wxDefaultSize,
                                        wxTAB_TRAVERSAL | wxNO_BORDER | wxVSCROLL);
    legend->SetScrollRate(0, kLegendScrollStep);
    m_LegendPanel = legend;
    grid->Add(m_LegendPanel,
              wxSizerFlags().Expand().CenterHorizontal().Border(wxTOP | wxRIGHT, kBorder));
    const LegendNotes notes = AddLegend(m_LegendPanel);
    // Nothing in the legend can be acted on, and a panel draws no focus: it
    // is no Tab stop (set once its texts are in: a panel takes the focus
    // itself while none of its children can).
    m_LegendPanel->SetCanFocus(false);

    m_StatusText = AddSummaryRow(this, topSizer);
    // A new width fits the line drawn to it again (statusline.cpp).
    m_StatusText->Bind(wxEVT_SIZE, &MainWindow::OnStatusTextSize, this);

    topSizer->Add(new wxStaticLine(this, wxID_STATIC),
                  wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, kBorder));
    AddBottomRow(this, topSizer, toolTips);

    // The user's home directory itself (not a configured documents folder).
    m_DirPicker->SetPath(wxFileName::GetHomeDir());

    // Lent to the list; the window keeps ownership and deletes it.
    m_ListCtrl->SetImageList(m_ImageList, wxIMAGE_LIST_SMALL);

    FitSmallScreen(this, topSizer, m_LegendPanel, notes);
}

void MainWindow::FitOpening() {
    // Still taller than kOpeningLimit (large text whose notes cannot wrap
    // wider): the legend gives up the height above it and scrolls.
    const int over =
        native::LargeText() ? GetSizer()->ComputeFittingWindowSize(this).y - kOpeningLimit.y : 0;
    if (over > 0) {
        const wxSize legend = m_LegendPanel->GetMinSize();
        m_LegendPanel->SetMinSize(wxSize(legend.x, std::max(legend.y - over, kLegendLeastHeight)));
    }
    GetSizer()->SetSizeHints(this);
    // Once the window is on screen at that size, it may be made smaller. (A
    // window shown for the first time opens at its least size.)
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() && !m_MayShrink) {
            m_MayShrink = true;
            CallAfter(&MainWindow::LetShrink);
        }
    });
}

void MainWindow::LetShrink() {
    // Once shown, some texts measure a few pixels taller than before (fonts
    // are only fully resolved then): the legend is measured again, and the
    // window grows to show all of it (with large text, where it stays within
    // kOpeningLimit).
    m_LegendPanel->SetMinSize(m_LegendPanel->GetSizer()->GetMinSize());
    if (!native::LargeText() || GetSizer()->ComputeFittingWindowSize(this).y <= kOpeningLimit.y)
        GetSizer()->SetSizeHints(this);
    // The size the window has stays; what it may be made smaller to is the
    // layout with the list and the legend at their least.
    m_ListCtrl->SetMinSize(kListLeast);
    m_LegendPanel->SetMinSize(wxSize(m_LegendPanel->GetMinSize().x, kLegendLeastHeight));
    SetMinClientSize(GetSizer()->GetMinSize());
}
