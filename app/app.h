// The application object. The program's whole run is the modal run of its one
// window, inside OnInit.
#pragma once

#include <wx/app.h>

class MarrowbyApp : public wxApp {
    wxDECLARE_CLASS(MarrowbyApp);
    wxDECLARE_EVENT_TABLE();

public:
    MarrowbyApp();
    ~MarrowbyApp() override = default;

    void Init() {}
    // Before the toolkit starts GTK: where no session bus can be found, keeps
    // GTK and GLib from launching one (session_bus.h).
    bool Initialize(int& argCount, wxChar** args) override;
    // Shows the main window modally, then destroys it and returns false, so
    // the toolkit never runs a main loop of its own and the process exits
    // with status -1 (255).
    bool OnInit() override;
    int OnExit() override;
};

wxDECLARE_APP(MarrowbyApp);

class MainWindow;

// The main window as the application creates it: title, id, size and style.
MainWindow* CreateMainWindow();
