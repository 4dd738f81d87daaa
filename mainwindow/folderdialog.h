// The folder chooser behind the picker's Browse button: the toolkit's own
// generic folder tree in a dialog with OK and Cancel. It reads folders and
// writes nothing (GTK's file chooser, which the picker opens by default,
// cannot be kept from writing into the home folder; see folderdialog.cpp).
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

class wxGenericDirCtrl;

class FolderDialog : public wxDialog {
public:
    // A dialog over `parent` that opens on `path`, expanded and selected (on
    // its deepest existing folder when the path does not exist; a relative
    // path is taken from the working directory). Hidden folders are listed
    // when `showHidden` is true or `path` passes through one.
    FolderDialog(wxWindow* parent, const wxString& path, bool showHidden);

    // The selected folder's path; empty when nothing is selected.
    wxString GetPath() const;

private:
    // A child of the dialog.
    wxGenericDirCtrl* m_Tree = nullptr;
};
