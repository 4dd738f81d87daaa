// The folder chooser behind Browse.
//
// Why not GTK's file chooser, which wxDirPickerCtrl opens by default: run
// with an empty home folder under `strace -f -e trace=%file`, opening it and
// cancelling writes four things, none of which GTK or GLib has a switch for:
// - GtkFileChooserWidget takes the default GtkRecentManager, which creates
//   ~/.local/share to keep recently-used.xbel there; the outermost gtk_main()
//   then writes that file whenever it returns, so every run ends by
//   rewriting it. Turning recent files off (GtkSettings
//   "gtk-recent-files-enabled" false or "gtk-recent-files-max-age" 0) stops a
//   chosen folder being recorded, but that same write then empties the list:
//   it would wipe every other program's recent files.
// - Its GtkPlacesView creates ~/.config/gtk-3.0 to watch a "servers" file.
// - Building its places sidebar asks for the session bus, and GLib, with no
//   XDG_RUNTIME_DIR set, creates ~/.cache to look for the bus there.
// - It keeps its settings (sort column, sizes, ...) in GSettings; the dconf
//   back end creates ~/.cache/dconf/user and commits them through dconf's
//   service. GSETTINGS_BACKEND=memory would keep those in memory, but chosen
//   process-wide before GTK starts it also makes GTK on Wayland ignore the
//   user's theme and fonts, which GDK reads from GSettings there.
// The toolkit's generic folder tree lists folders with wxDir and nothing else;
// without wxDIRCTRL_EDIT_LABELS it cannot rename one either.
#include "folderdialog.h"

#include <wx/dirctrl.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace {

// Whether a folder on the way to `dir` (or `dir` itself) is hidden.
bool PassesThroughHidden(const wxFileName& dir) {
    for (const wxString& name : dir.GetDirs())
        if (name.StartsWith(".")) return true;
    return false;
}

}  // namespace

FolderDialog::FolderDialog(wxWindow* parent, const wxString& path, bool showHidden)
    : wxDialog(parent, wxID_ANY, wxGetTranslation(wxDirSelectorPromptStr), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    wxFileName dir = wxFileName::DirName(path);
    dir.MakeAbsolute();

    auto* column = new wxBoxSizer(wxVERTICAL);
    m_Tree =
        new wxGenericDirCtrl(this, wxID_ANY, dir.GetPath(), wxDefaultPosition,
                             FromDIP(wxSize(400, 440)), wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL);
    if (showHidden || PassesThroughHidden(dir)) {
        m_Tree->ShowHidden(true);
        // Showing hidden folders refills the tree at what could be selected
        // before: go on to the hidden folder itself.
        m_Tree->SetPath(dir.GetPath());
    }
    column->Add(m_Tree, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(5)));
    column->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL),
                wxSizerFlags().Expand().Border(wxALL, FromDIP(5)));
    SetSizerAndFit(column);
    CentreOnParent();

    // The tree scrolls only as far as the selected folder; bring its
    // sub-folders into view as well, as many as fit below it.
    wxTreeCtrl* rows = m_Tree->GetTreeCtrl();
    const wxTreeItemId opened = rows->GetSelection();
    if (opened.IsOk()) {
        const wxTreeItemId last = rows->GetLastChild(opened);
        if (last.IsOk()) rows->EnsureVisible(last);
        rows->EnsureVisible(opened);
    }
    m_Tree->SetFocus();
}

wxString FolderDialog::GetPath() const { return m_Tree->GetPath(); }
