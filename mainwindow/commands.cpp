// Start, Quit and moving through the listed folders.
#include <wx/checkbox.h>
#include <wx/cursor.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>

#include "folderdialog.h"
#include "mainwindow.h"
#include "status_text.h"

void MainWindow::OnButtonClick(wxCommandEvent& /*event*/) {
    wxSetCursor(wxCursor(wxCURSOR_WAIT));
    ClearContent();
    const long root = m_ItemCount;
    GetContent(m_DirPicker->GetPath(), root, 0);
    wxSetCursor(wxNullCursor);
}

void MainWindow::OnListctrlItemActivated(wxListEvent& event) {
    const long index = static_cast<long>(m_ListCtrl->GetItemData(event.GetIndex()));
    Item* item = Inventory().Find(index);
    if (!item) return;  // every row names a stored item; this is only a guard

    if (item->isFolder) {
        if (item->scanned)
            DisplayList(index);
        else
            GetContent(item->path, item->parent, index);
        m_DirPicker->SetPath(item->path);
        return;
    }

    // The path is shown with its control and directional formatting
    // characters visible, and cannot reorder the text around it.
    wxMessageBox(wxString::Format(_("File: %s\r\nSize: %llu bytes"),
                                  status_text::Isolated(status_text::Visible(item->path)),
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
