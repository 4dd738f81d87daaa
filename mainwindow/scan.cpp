// Emptying the inventory, and the folder scan that fills it.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "disk.h"
#include "filenames.h"
#include "mainwindow.h"
#include "pacing.h"
#include "sizes.h"
#include "store.h"

namespace {

// Draws what the pacing asks for. No events are handled during a scan, so
// each control is repainted by hand. The list is invalidated first: after
// another control (the summary line) was repainted while rows waited, a bare
// Update() of the list draws nothing (so on GTK 3), and the rows would stay
// undrawn until the scan ends.
void Apply(wxListCtrl* list, pacing::Draw draw) {
    if (draw.list) {
        list->Refresh();
        list->Update();
    }
}

// The folder of a drill-down, reached without following a link: the folder
// that its parent's listing sized (same device and inode), or, when that one
// is gone (removed and made anew, say), the folder now at its place in the
// tree, reached from the Start folder through the listed names one at a time,
// none of them a link. The Start folder itself must still be the one that
// was scanned. Not open otherwise.
disk::Folder OpenForDrillDown(const ItemStore& items, long folderIndex) {
    const Item* at = items.Find(folderIndex);
    if (at && at->folderId) {
        disk::Folder listed = disk::Folder::OpenListed(filenames::ToBytes(at->path), *at->folderId);
        if (listed.IsOpen()) return listed;
    }
    std::vector<std::string> names;
    long index = folderIndex;
    while (at && at->parent != index) {
        names.push_back(filenames::ToBytes(at->name));
        index = at->parent;
        at = items.Find(index);
    }
    if (!at || !at->folderId) return disk::Folder();
    const disk::Folder start = disk::Folder::Open(filenames::ToBytes(at->path));
    if (!start.IsOpen() || start.Id() != *at->folderId) return disk::Folder();
    std::reverse(names.begin(), names.end());
    return disk::Folder::OpenWithin(start, names);
}

}  // namespace

// Receives the progress of one sub-folder's walk: draws the list rows that
// are due and, once the walk has run a while, what it is reading in the
// summary line.
class MainWindow::WalkProgress : public disk::WalkObserver {
public:
    WalkProgress(MainWindow& window, pacing::ScanPacer& pacer, const wxString& name)
        : m_Window(window), m_Pacer(pacer), m_Name(name) {}

    void Progress(std::uint64_t files, std::uint64_t bytes) override {
        const pacing::Draw draw = m_Pacer.WalkProgress();
        Apply(m_Window.m_ListCtrl, draw);
        if (draw.progress) {
            wxStaticText* line = m_Window.m_StatusText;
            line->SetLabelText(sizes::ProgressLine(m_Name, files, bytes));
            line->Update();
        }
        if (m_Window.m_WalkProgressHook) m_Window.m_WalkProgressHook(m_Name);
    }

private:
    MainWindow& m_Window;
    pacing::ScanPacer& m_Pacer;
    const wxString& m_Name;
};

void MainWindow::ClearContent() { Store().Clear(); }

int MainWindow::GetContent(const wxString& path, long parentIndex, long folderIndex) {
    ResetList();

    // Single separators, no trailing one; "/" for the file-system root. The
    // folder is opened by this path too: with a trailing separator a path of
    // 4,095 bytes, the longest the system takes, would be one byte too long.
    const wxFileName dirName = wxFileName::DirName(path);
    const wxString folderPath = dirName.GetPath(wxPATH_GET_VOLUME);

    Item* folder = nullptr;
    long result = 0;
    unsigned int row = 0;
    if (parentIndex == folderIndex) {
        folder = new Item;
        folder->isFolder = true;
        folder->parent = folderIndex;
        folder->name = dirName.GetFullName();
        folder->path = folderPath;
        folder->size = 0;
        folder->scanned = false;
        result = Store().Add(folder);
    } else {
        folder = m_Items[folderIndex];
        folder->size = 0;
        DisplayParentRow(folder->parent);
        result = folderIndex;
        row = 1;
    }

    // The emptied list (with its ".." row) is drawn at once, so no row of the
    // previous listing stays on screen while this one is read.
    pacing::ScanPacer pacer;
    Apply(m_ListCtrl, pacer.ScanStarted());

    // The folder is listed and its entries sized through one handle, so each
    // entry is looked up in the folder that was listed. A Start scan opens the
    // path as the user named it, links and all; a drill-down opens only the
    // folder its parent's listing sized, never what a link there leads to.
    disk::Folder listed;
    if (parentIndex == folderIndex) {
        listed = disk::Folder::Open(filenames::ToBytes(folderPath));
        // Drill-downs check that the Start folder is still this one.
        if (listed.IsOpen()) folder->folderId = listed.Id();
    } else {
        listed = OpenForDrillDown(Store(), folderIndex);
    }
    std::vector<disk::Entry> entries;
    if (!disk::ListFolder(listed, entries)) {
        wxMessageBox(_("Unable to opet directory ") + path, _("Message"), wxOK | wxCENTRE);
        return -1;
    }

    const wxString separator(wxFileName::GetPathSeparators(wxPATH_NATIVE)[0]);
    // A file's size comes in `fileSize`; a folder's total is walked here.
    auto addItem = [&](const disk::Entry& entry, bool isFolder,
                       std::optional<std::uint64_t> fileSize) {
        auto* item = new Item;
        item->isFolder = isFolder;
        item->scanned = false;
        item->parent = result;
        item->name = filenames::FromBytes(entry.name);
        item->path = folderPath + separator + item->name;
        std::optional<std::uint64_t> size;
        if (isFolder) {
            WalkProgress progress(*this, pacer, item->name);
            pacer.WalkStarted();
            size = disk::FolderTotalAt(listed, entry.name, &item->folderId, &progress);
        } else {
            size = fileSize;
        }
        item->size = size.value_or(0);

        const long index = Store().AddChild(*folder, item);
        DisplayItem(row++, item, index);
    };

    // Sub-folders first, each row inserted as soon as its total is known and
    // drawn as the pacing allows: at once, or from the next walk's progress
    // reports, and at the latest when the pass ends.
    const bool withHiddenFolders = m_HiddenCheckBox->GetValue();
    for (const disk::Entry& entry : entries) {
        if (!entry.isFolder || (entry.hidden && !withHiddenFolders)) continue;
        addItem(entry, true, std::nullopt);
        FitColumns();
        Apply(m_ListCtrl, pacer.RowAdded());
    }
    Apply(m_ListCtrl, pacer.SubFoldersDone());

    // Then files, drawn once at the end. Their sizes are asked all at once,
    // so that on a network or FUSE file system they are in flight together.
    const bool withHiddenFiles = m_HiddenCheckBox->GetValue();
    std::vector<const disk::Entry*> files;
    std::vector<std::string> fileNames;
    for (const disk::Entry& entry : entries) {
        if (entry.isFolder || (entry.hidden && !withHiddenFiles)) continue;
        files.push_back(&entry);
        fileNames.push_back(entry.name);
    }
    const std::vector<std::optional<std::uint64_t>> fileSizes =
        disk::FileSizesAt(listed, fileNames);
    for (std::size_t i = 0; i < files.size(); ++i) addItem(*files[i], false, fileSizes[i]);

    m_ListCtrl->Update();
    folder->scanned = true;
    FitColumns();
    DisplaySummary(folder, folder->size);
    return static_cast<int>(result);
}
