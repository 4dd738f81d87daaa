// The window frame: construction, creation, image list, event table, destruction.
#include "mainwindow.h"

#include <utility>

#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/mstream.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "app_icon.h"
#include "file.xpm"
#include "folder.xpm"
#include "native.h"

// The maker has no published site; this reserved example domain stands in.
const char* const kMakerUrl = "https://www.quorix.example/";

wxIMPLEMENT_DYNAMIC_CLASS(MainWindow, wxDialog);

wxBEGIN_EVENT_TABLE(MainWindow, wxDialog)
    EVT_BUTTON(ID_BUTTON, MainWindow::OnButtonClick)
    EVT_BUTTON(ID_BUTTON_QUIT, MainWindow::OnButtonQuitClick)
    EVT_LIST_ITEM_ACTIVATED(ID_LISTCTRL, MainWindow::OnListctrlItemActivated)
    EVT_LIST_COL_CLICK(ID_LISTCTRL, MainWindow::OnListctrlColLeftClick)
wxEND_EVENT_TABLE()

MainWindow::MainWindow() { Init(); }

MainWindow::MainWindow(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool MainWindow::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                        const wxPoint& pos, const wxSize& size, long style) {
    // Command events from our controls stop here instead of travelling on.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxDialogNameStr);

    CreateControls();
    native::NameWindow(this, MARROWBY_APP_ID);
    // The program's icon: the icon theme's, else the one built in.
    if (!native::UseThemeIcon(this, MARROWBY_APP_ID)) {
        // Decoded here whoever made the window: without the PNG handler the
        // toolkit would report the failure in a modal message box.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxIconBundle icons;
        for (auto [bytes, length] : {std::pair{kAppIcon48, sizeof kAppIcon48},
                                     std::pair{kAppIcon128, sizeof kAppIcon128}}) {
            wxMemoryInputStream stream(bytes, length);
            const wxImage image(stream, wxBITMAP_TYPE_PNG);
            if (image.IsOk()) {
                wxIcon icon;
                icon.CopyFromBitmap(wxBitmap(image));
                icons.AddIcon(icon);
            }
        }
        if (!icons.IsEmpty()) SetIcons(icons);
    }
    // Open at the size the layout needs (within a small laptop screen); once
    // shown it may be made smaller.
    if (GetSizer()) FitOpening();
    Centre(wxBOTH);
    return true;
}

MainWindow::~MainWindow() {
    delete m_ImageList;
    ClearContent();
}

void MainWindow::Init() {
    m_DirPicker = nullptr;
    m_HiddenCheckBox = nullptr;
    m_ListCtrl = nullptr;
    m_LegendPanel = nullptr;
    m_StatusText = nullptr;
    m_ImageList = new wxImageList(16, 16, true, 1);
    m_ImageList->Add(wxIcon(folder_xpm));  // image 0
    m_ImageList->Add(wxIcon(file_xpm));    // image 1
}

bool MainWindow::ShowToolTips() { return true; }

wxBitmap MainWindow::GetBitmapResource(const wxString& /*name*/) { return wxNullBitmap; }

wxIcon MainWindow::GetIconResource(const wxString& /*name*/) { return wxNullIcon; }
