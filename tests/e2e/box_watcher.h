// Message boxes and the picker's folder dialog, seen through the toolkit's
// modal-dialog hook (which lets them show as usual).
#pragma once

#include <functional>
#include <string>

#include <wx/modalhook.h>
#include <wx/string.h>

namespace e2e {

class BoxWatcher : public wxModalDialogHook {
public:
    int entered = 0;
    int exited = 0;
    wxString message;
    wxString caption;
    long style = 0;
    // Whether the current step expects a message box.
    bool expected = false;
    // Whether the current step expects the picker's folder dialog (any
    // dialog that is not a message box), and the one that opened.
    bool folderDialogExpected = false;
    wxDialog* folderDialog = nullptr;
    int folderDialogsEntered = 0;
    int folderDialogsExited = 0;
    // Called for any other dialog, with what is known of it.
    std::function<void(const std::string&)> onUnexpected;

protected:
    // The main window's modal run and an expected box or folder dialog show
    // for real; any other dialog is reported and cancelled.
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
};

}  // namespace e2e
