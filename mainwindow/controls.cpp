// The controls of the main window and the sizer tree that lays them out.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/font.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "mainwindow.h"
#include "sizes.h"

namespace {

wxFont ShownFont(int points, wxFontWeight weight) {
    return wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, weight, false,
                  wxT("Lucida Grande"));
}

wxColour ToColour(sizes::Rgb rgb) { return wxColour(rgb.r, rgb.g, rgb.b); }

}  // namespace

void MainWindow::CreateControls() {
    auto* topSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(topSizer, true);

    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableRow(1);
    grid->AddGrowableCol(0);
    topSizer->Add(grid, 1, wxEXPAND | wxALL, 5);

    // Cell (0, 0): the picker with its label, the hidden-entries box beneath.
    auto* pickerColumn = new wxBoxSizer(wxVERTICAL);
    grid->Add(pickerColumn, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    auto* pickerRow = new wxBoxSizer(wxHORIZONTAL);
    pickerColumn->Add(pickerRow, 1, wxEXPAND | wxALL, 0);

    auto* pickerLabel = new wxStaticText(this, wxID_STATIC, _("Starting point:"),
                                         wxDefaultPosition, wxDefaultSize, 0);
    pickerRow->Add(pickerLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);

    // No wxDIRP_CHANGE_DIR: with it the toolkit changes the working directory
    // on every edit of the path field and reports each partial path that does
    // not exist ("/t", "/tm", ...) in an error box, so a path cannot be typed.
    // (A relative path typed into the field is taken from the directory the
    // program was started in.)
    m_DirPicker = new wxDirPickerCtrl(this, ID_DIRPICKERCTRL, wxEmptyString, wxEmptyString,
                                      wxDefaultPosition, wxSize(420, -1),
                                      wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    // The toolkit caps the picker's text field at 512 characters (its
    // wxFileDirPickerCtrlBase::CreateBase calls SetMaxLength(512)), and GTK
    // then refuses every insertion that would pass the cap: a longer path set
    // by a drill-down or pasted leaves the field empty, a typed one is cut
    // short. A path may be up to 4,095 bytes long; 0 lifts the cap.
    m_DirPicker->GetTextCtrl()->SetMaxLength(0);
    // Browse opens FolderDialog rather than GTK's file chooser, which writes
    // into the home folder (folderdialog.cpp says what and why). Of the
    // handlers bound to one window the last bound runs first: this one comes
    // before the picker button's own and does not pass the click on.
    m_DirPicker->GetPickerCtrl()->Bind(wxEVT_BUTTON, &MainWindow::OnDirpickerctrlBrowseClick,
                                       this);
    const bool toolTips = ShowToolTips();
    if (toolTips) m_DirPicker->SetToolTip(_("Select starting folder to calculate size"));
    pickerRow->Add(m_DirPicker, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);

    m_HiddenCheckBox =
        new wxCheckBox(this, ID_CHECKBOX, _("Include hidden files (requires re-processing)"),
                       wxDefaultPosition, wxDefaultSize, 0);
    m_HiddenCheckBox->SetValue(false);
    if (toolTips) m_HiddenCheckBox->SetToolTip(_("Should hidden files be included in the list"));
    pickerColumn->Add(m_HiddenCheckBox, 0, wxEXPAND | wxALL, 5);

    // Cell (0, 1): Start and Quit, stacked.
    auto* buttonColumn = new wxBoxSizer(wxVERTICAL);
    grid->Add(buttonColumn, 0, wxEXPAND | wxALL, 5);

    auto* startButton =
        new wxButton(this, ID_BUTTON, _("Start"), wxDefaultPosition, wxDefaultSize, 0);
    startButton->SetDefault();
    if (toolTips) startButton->SetToolTip(_("Display inventory for selected folder"));
    startButton->SetForegroundColour(wxColour(128, 0, 0));
    buttonColumn->Add(startButton, 1, wxEXPAND | wxALL, 5);

    auto* quitButton =
        new wxButton(this, ID_BUTTON_QUIT, _("Quit"), wxDefaultPosition, wxDefaultSize, 0);
    if (toolTips) quitButton->SetToolTip(_("Quit this application"));
    buttonColumn->Add(quitButton, 1, wxEXPAND | wxALL, 5);

    // Cell (1, 0): the list, which takes all spare room.
    m_ListCtrl = new wxListCtrl(this, ID_LISTCTRL, wxDefaultPosition, wxSize(480, 340),
                                wxLC_REPORT | wxNO_BORDER);
    // A size event stays with its window, so the list's own resizing is
    // bound here rather than in the window's event table.
    m_ListCtrl->Bind(wxEVT_SIZE, &MainWindow::OnListctrlSize, this);
    grid->Add(m_ListCtrl, 1, wxEXPAND | wxTOP | wxLEFT, 5);

    // Cell (1, 1): the legend panel.
    m_LegendPanel = new wxPanel(this, ID_PANEL, wxDefaultPosition, wxDefaultSize,
                                wxNO_BORDER | wxTAB_TRAVERSAL);
    grid->Add(m_LegendPanel, 0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxTOP | wxRIGHT, 5);
    auto* legendColumn = new wxBoxSizer(wxVERTICAL);
    m_LegendPanel->SetSizer(legendColumn, true);

    auto* note = new wxStaticText(
        m_LegendPanel, wxID_STATIC,
        _("Please note that it may take some time to get results, depending on a number of "
          "files."),
        wxDefaultPosition, wxDefaultSize, 0);
    note->Wrap(120);
    legendColumn->Add(note, 0, wxEXPAND | wxALL, 5);

    auto* legendRuleTop = new wxStaticLine(m_LegendPanel, wxID_STATIC, wxDefaultPosition,
                                           wxDefaultSize, wxLI_HORIZONTAL);
    legendColumn->Add(legendRuleTop, 0, wxEXPAND | wxALL, 5);

    auto* legendTitle = new wxStaticText(m_LegendPanel, wxID_STATIC, _("Legend:"),
                                         wxDefaultPosition, wxDefaultSize, 0);
    legendTitle->SetFont(ShownFont(13, wxFONTWEIGHT_BOLD));
    legendColumn->Add(legendTitle, 0, wxALL, 5);

    // The same table that colours the rows names the legend's classes.
    for (const sizes::LegendEntry& entry : sizes::Legend()) {
        auto* text = new wxStaticText(m_LegendPanel, wxID_STATIC,
                                      wxGetTranslation(wxString::FromUTF8(entry.text)),
                                      wxDefaultPosition, wxDefaultSize, 0);
        text->SetForegroundColour(ToColour(entry.colour));
        legendColumn->Add(text, 0, wxALL, 5);
    }

    auto* legendRuleBottom = new wxStaticLine(m_LegendPanel, wxID_STATIC, wxDefaultPosition,
                                              wxDefaultSize, wxLI_HORIZONTAL);
    legendColumn->Add(legendRuleBottom, 0, wxEXPAND | wxALL, 5);

    auto* hint = new wxStaticText(
        m_LegendPanel, wxID_STATIC,
        _("Double-click on a folder to drill down, use \"..\" to go back to the parent folder"),
        wxDefaultPosition, wxDefaultSize, 0);
    hint->Wrap(120);
    legendColumn->Add(hint, 0, wxEXPAND | wxALL, 5);

    // The summary line, empty until the first listing. It keeps the whole
    // width of its row (no resizing to each new text): a scan rewrites it
    // while no events are handled, when a resized label would stay clipped
    // to its old width until the scan ends.
    auto* summaryRow = new wxBoxSizer(wxHORIZONTAL);
    topSizer->Add(summaryRow, 0, wxEXPAND | wxALL, 5);
    m_StatusText = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxST_NO_AUTORESIZE);
    summaryRow->Add(m_StatusText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* rule = new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize,
                                  wxLI_HORIZONTAL);
    topSizer->Add(rule, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    // Bottom row: the maker at the left, the version at the right.
    auto* bottomRow = new wxBoxSizer(wxHORIZONTAL);
    topSizer->Add(bottomRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    auto* maker = new wxHyperlinkCtrl(this, ID_HYPERLINKCTRL, _("QUORIX"), kMakerUrl,
                                      wxDefaultPosition, wxDefaultSize,
                                      wxHL_ALIGN_RIGHT | wxNO_BORDER);
    if (toolTips) maker->SetToolTip(_("Visit developers website"));
    maker->SetFont(ShownFont(11, wxFONTWEIGHT_NORMAL));
    bottomRow->Add(maker, 0, wxEXPAND | wxALL, 5);

    bottomRow->Add(50, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* versionRow = new wxBoxSizer(wxHORIZONTAL);
    bottomRow->Add(versionRow, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    auto* versionLabel = new wxStaticText(this, wxID_STATIC, _("Marrowby ver."),
                                          wxDefaultPosition, wxDefaultSize, 0);
    versionLabel->SetFont(ShownFont(11, wxFONTWEIGHT_NORMAL));
    versionRow->Add(versionLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    auto* versionNumber = new wxStaticText(this, wxID_STATIC, _("1.0.080812"),
                                           wxDefaultPosition, wxDefaultSize, 0);
    versionNumber->SetFont(ShownFont(11, wxFONTWEIGHT_NORMAL));
    versionRow->Add(versionNumber, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM, 5);

    // The user's home directory itself (not a configured documents folder).
    m_DirPicker->SetPath(wxFileName::GetHomeDir());

    // Lent to the list; the window keeps ownership and deletes it.
    m_ListCtrl->SetImageList(m_ImageList, wxIMAGE_LIST_SMALL);
}
