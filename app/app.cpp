#include "app.h"

#include <wx/image.h>
#include <wx/intl.h>

#include "app_icon.h"
#include "filenames.h"
#include "mainwindow.h"
#include "native.h"
#include "session_bus.h"

wxIMPLEMENT_CLASS(MarrowbyApp, wxApp);

wxBEGIN_EVENT_TABLE(MarrowbyApp, wxApp)
wxEND_EVENT_TABLE()

MarrowbyApp::MarrowbyApp() {}

bool MarrowbyApp::Initialize(int& argCount, wxChar** args) {
    session::KeepOffAbsentBus();
    return wxApp::Initialize(argCount, args);
}

bool MarrowbyApp::OnInit() {
    // File names are bytes; keep every one of them reachable, valid UTF-8 or not.
    filenames::UseRoundTripFileNames();

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    // The window is named for the desktop after the launcher (its app_id
    // and WM_CLASS).
    native::NameProgram(MARROWBY_APP_ID);
    MainWindow* window = CreateMainWindow();
    window->ShowModal();
    window->Destroy();
    // Returning false skips the main loop; the toolkit cleans up at once.
    return false;
}

MainWindow* CreateMainWindow() {
    const wxString title = _("Marrowby - File Inventory and Disk Usage Analyzer");
    return new MainWindow(nullptr, ID_MAINWINDOW, title, wxDefaultPosition, wxSize(640, 480),
                          wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                              wxMAXIMIZE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
}

int MarrowbyApp::OnExit() { return wxApp::OnExit(); }
