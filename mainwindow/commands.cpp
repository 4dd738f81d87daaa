// Start, Quit and moving through the listed folders.
#include <chrono>
#include <cstdint>

#include <wx/checkbox.h>
#include <wx/cursor.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>

#include "folderdialog.h"
#include "mainwindow.h"
#include "native.h"
#include "status_text.h"

void MainWindow::OnButtonClick(wxCommandEvent& /*event*/) {
    // Input that comes while a scan runs is handled once it has ended: Start
    // pressed then (a click, Enter in the path field, the space bar or Enter
    // on the button) starts no second scan. It is told by the time the
    // display server gave the press (for a key on the button, GTK presses it
    // when the key is released), against the time the last scan ended on the
    // same clock.
    const std::uint32_t pressed = native::CurrentEventTime();
    if (pressed != 0 && m_ScanEndTime != 0 &&
        static_cast<std::int32_t>(pressed - m_ScanEndTime) <= 0)
        return;
    const auto began = std::chrono::steady_clock::now();
    wxSetCursor(wxCursor(wxCURSOR_WAIT));
    ClearContent();
    const long root = m_ItemCount;
    GetContent(m_DirPicker->GetPath(), root, 0);
    wxSetCursor(wxNullCursor);
    NoteScanEnd(pressed, began);
}

void MainWindow::NoteScanEnd(std::uint32_t startedAt, std::chrono::steady_clock::time_point began) {
    // The server's clock counts milliseconds as this one does.
    if (startedAt == 0) return;  // not begun by input (a test's own event)
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    m_ScanEndTime = startedAt + static_cast<std::uint32_t>(took.count());
}

void MainWindow::OnPathFieldEnter() {
    wxWindow* start = FindWindow(ID_BUTTON);
    wxCommandEvent pressed(wxEVT_BUTTON, ID_BUTTON);
    pressed.SetEventObject(start);
    // Handled as the toolkit handles a click: an exception thrown by the scan
    // is caught there, not left to unwind through GTK's signal emission.
    start->HandleWindowEvent(pressed);
}

void MainWindow::OnListctrlItemActivated(wxListEvent& event) {
    const long index = static_cast<long>(m_ListCtrl->GetItemData(event.GetIndex()));
    Item* item = Inventory().Find(index);
    if (!item) return;  // every row names a stored item; this is only a guard

    if (item->isFolder) {
        if (item->scanned)
            DisplayList(index);
        else {
            const std::uint32_t pressed = native::CurrentEventTime();
            const auto began = std::chrono::steady_clock::now();
            GetContent(item->path, item->parent, index);
            NoteScanEnd(pressed, began);
        }
        m_DirPicker->SetPath(item->path);
        return;
    }

    // The box's text can be selected and copied: the path is given as the
    // characters it is made of, with no marks around it, so that what is
    // copied names the file. It ends its line, so nothing of the box's own
    // text follows it there for it to reorder.
    wxMessageBox(wxString::Format(_("File: %s\r\nSize: %llu bytes"), item->path,
                                  static_cast<unsigned long long>(item->size)),
                 _("File Details"), wxOK | wxICON_INFORMATION);
}

void MainWindow::OnDirpickerctrlBrowseClick(wxCommandEvent& /*event*/) {
    FolderDialog dialog(this, m_DirPicker->GetPath(), m_HiddenCheckBox->GetValue());
    if (dialog.ShowModal() != wxID_OK) return;
    const wxString chosen = dialog.GetPath();
    if (chosen.empty()) return;
    m_DirPicker->SetPath(chosen);
    // As the picker's own button does, tell the picker's listeners.
    wxFileDirPickerEvent changed(wxEVT_DIRPICKER_CHANGED, m_DirPicker, m_DirPicker->GetId(),
                                 chosen);
    m_DirPicker->GetEventHandler()->ProcessEvent(changed);
}

void MainWindow::OnButtonQuitClick(wxCommandEvent& /*event*/) { EndModal(ID_BUTTON_QUIT); }

void MainWindow::OnListctrlColLeftClick(wxListEvent& /*event*/) {
    // A click on a column heading neither sorts nor changes anything.
}
