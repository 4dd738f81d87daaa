/*
 * Implements the modal-dialog hook: Enter decides for each dialog whether it shows for real (by
 * returning wxID_NONE) or is cancelled, and records an expected message box's text, caption and
 * style; Exit counts the closes. The flags `expected` and `folderDialogExpected` decide which
 * dialogs are let through.
 */
#include "box_watcher.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include "driver_log.h"
#include "mainwindow.h"
#include "text.h"

namespace e2e {

int BoxWatcher::Enter(wxDialog* dialog) {
    // The main window's own modal run passes through this hook too, so it must always be let
    // through.
    if (dialog == wxWindow::FindWindowById(ID_MAINWINDOW)) return wxID_NONE;
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    // A dialog that is not a message box counts as the folder dialog only while a step expects
    // one.
    if (!box && folderDialogExpected) {
        ++folderDialogsEntered;
        folderDialog = dialog;
        Log("  folder dialog opens: %s titled %s",
            Utf8(dialog->GetClassInfo()->GetClassName()).c_str(),
            Quote(dialog->GetTitle()).c_str());
        return wxID_NONE;  // show it for real
    }
    if (!box || !expected) {
        std::string what =
            "an unexpected dialog opened: " + Utf8(dialog->GetClassInfo()->GetClassName()) +
            " titled \"" + Utf8(dialog->GetTitle()) + "\"";
        if (box) what += ", saying \"" + Utf8(box->GetMessage()) + "\"";
        if (onUnexpected) onUnexpected(what);
        return wxID_CANCEL;
    }
    ++entered;
    message = box->GetMessage();
    caption = box->GetCaption();
    style = box->GetMessageDialogStyle();
    Log("  message box opens: caption %s, message %s", Quote(caption).c_str(),
        Quote(message).c_str());
    return wxID_NONE;  // show it for real
}

void BoxWatcher::Exit(wxDialog* dialog) {
    if (dynamic_cast<wxMessageDialogBase*>(dialog)) {
        ++exited;
        Log("  message box closed");
    } else if (dialog == folderDialog) {
        ++folderDialogsExited;
        folderDialog = nullptr;
        Log("  folder dialog closed");
    }
}

}  // namespace e2e
