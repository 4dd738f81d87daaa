// Emptying the inventory, and the folder scan that fills it.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "disk.h"
#include "drilldown.h"
#include "filenames.h"
#include "mainwindow.h"
#include "native.h"
#include "pacing.h"
#include "status_text.h"
#include "store.h"

namespace {

// Lets what was drawn reach the screen. GTK shows a window's new frame only
// from its main loop (on Wayland it commits the frame from the window's frame
// clock; a repaint forced with Update() draws into the window but shows
// nothing while the scan keeps the loop from running). So after each forced
// repaint the main loop runs once, asked for clipboard transfers only: its
// sources run (the frame clock, the display connection), while every input
// event, the close request and the program's own queued events stay in the
// toolkit's queues until the scan ends. The window-system events about the
// windows' placement that the last run left queued are handled first: on
// Wayland a window whose configure is held shows no new frame.
void ShowDrawn() {
    native::HandleQueuedWindowEvents();
    constexpr long kNothingOfTheWindows = wxEVT_CATEGORY_CLIPBOARD;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(kNothingOfTheWindows);
    } else {  // outside any event loop (a test or a benchmark calling in)
        wxGUIEventLoop spare;
        spare.YieldFor(kNothingOfTheWindows);
    }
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
        m_Window.DrawScan(m_Pacer, draw,
                          [&] { return status_text::ProgressParts(m_Name, files, bytes); });
        if (m_Window.m_WalkProgressHook) m_Window.m_WalkProgressHook(m_Name);
    }

    // The walk waits for `folder` below the sub-folder: the line says so.
    void Waiting(const std::string& folder, std::uint64_t files, std::uint64_t bytes) override {
        const wxString path = folder.empty() ? m_Name : m_Name + "/" + filenames::FromBytes(folder);
        m_Window.DrawScan(m_Pacer, m_Pacer.WalkProgress(),
                          [&] { return status_text::WaitingParts(path, files, bytes); });
        if (m_Window.m_WalkProgressHook) m_Window.m_WalkProgressHook(m_Name);
    }

private:
    MainWindow& m_Window;
    pacing::ScanPacer& m_Pacer;
    const wxString& m_Name;
};

void MainWindow::DrawScan(pacing::ScanPacer& pacer, pacing::Draw draw,
                          const std::function<status_text::StatusLine()>& progress) {
    if (draw.list) {
        // The name column fitted to the rows added so far, the heading redrawn
        // with the columns.
        FitColumns();
        // Invalidated first: after another control (the summary line) was
        // repainted while rows waited, a bare Update() of the list draws
        // nothing (so on GTK 3), and the rows would stay undrawn until the
        // scan ends.
        m_ListCtrl->Refresh();
        m_ListCtrl->Update();
    }
    if (draw.progress && progress) {
        ShowStatus(progress());
        m_StatusText->Update();
    }
    if (!draw.list && !draw.progress) return;
    ShowDrawn();
    pacer.Drawn();
}

namespace {

// `path` with every run of separators made one and no trailing separator,
// "/" for the file-system root: what wxFileName::DirName and GetPath make of
// a path's text, done on its bytes.
std::string SingleSeparators(const std::string& path) {
    std::string single;
    single.reserve(path.size());
    for (const char c : path)
        if (c != '/' || single.empty() || single.back() != '/') single += c;
    if (single.size() > 1 && single.back() == '/') single.pop_back();
    return single;
}

}  // namespace

void MainWindow::ClearContent() { Inventory().Clear(); }

// One folder's scan under way.
struct MainWindow::FolderScan {
    FolderScan(const wxString& path, const pacing::Now& clock)
        : dirName(wxFileName::DirName(path)), pacer(clock) {}

    const wxFileName dirName;
    // The folder's path with single separators, no trailing one; "/" for the
    // file-system root: its bytes, and its text as it is shown. The entries'
    // paths are made of it. A new root is opened by these bytes: with a
    // trailing separator a path of 4,095 bytes, the longest the system
    // takes, would be one byte too long.
    std::string folderBytes;
    wxString folderPath;
    pacing::ScanPacer pacer;
    // The folder's item and its index.
    Item* folder = nullptr;
    long index = 0;
    // The list row the next entry goes to.
    unsigned int row = 0;
    // The folder is listed and its entries sized through this one handle, so
    // each entry is looked up in the folder that was listed.
    disk::Folder listed;
    // The sub-folders listed so far: their rows come first, from `firstRow`
    // (after the ".." row of a drill-down).
    std::size_t subFolders = 0;
    unsigned int firstRow = 0;
};

int MainWindow::GetContent(const wxString& path, long parentIndex, long folderIndex) {
    ResetList();
    FolderScan scan(path, m_PacingClock);
    const bool newRoot = parentIndex == folderIndex;
    if (newRoot)
        AddRootFolder(scan, folderIndex);
    else
        ReuseFolder(scan, folderIndex);
    scan.firstRow = scan.row;

    // The emptied list (with its ".." row) is drawn at once, so no row of the
    // previous listing stays on screen while this one is read.
    DrawScan(scan.pacer, scan.pacer.ScanStarted(), nullptr);

    OpenFolder(scan, newRoot);
    std::vector<disk::Entry> entries;
    if (!disk::ListFolder(scan.listed, entries)) {
        wxMessageBox(_("Unable to opet directory ") + path, _("Message"), wxOK | wxCENTRE);
        return -1;
    }
    SizeSubFolders(scan, entries);
    SizeFiles(scan, entries);
    ShowScanned(scan);
    return static_cast<int>(scan.index);
}

void MainWindow::AddRootFolder(FolderScan& scan, long folderIndex) {
    auto* folder = new Item;
    folder->isFolder = true;
    folder->parent = folderIndex;
    // The path the user gave is text: its bytes are what it names.
    scan.folderPath = scan.dirName.GetPath(wxPATH_GET_VOLUME);
    scan.folderBytes = filenames::ToBytes(scan.folderPath);
    folder->name = scan.dirName.GetFullName();
    folder->nameBytes = filenames::ToBytes(folder->name);
    folder->path = scan.folderPath;
    folder->pathBytes = scan.folderBytes;
    folder->size = 0;
    folder->scanned = false;
    scan.folder = folder;
    scan.index = Inventory().Add(folder);
}

void MainWindow::ReuseFolder(FolderScan& scan, long folderIndex) {
    scan.folder = Inventory().Find(folderIndex);
    scan.folder->size = 0;
    // The folder's own bytes, never its shown text.
    scan.folderBytes = SingleSeparators(scan.folder->pathBytes);
    scan.folderPath = filenames::FromBytes(scan.folderBytes);
    scan.index = folderIndex;
    DisplayParentRow(scan.folder->parent);
    scan.row = 1;
}

void MainWindow::OpenFolder(FolderScan& scan, bool newRoot) {
    // A Start scan opens the path as the user named it, links and all; a
    // drill-down reaches the folder from the Start folder through the tree
    // only (drilldown.h).
    if (newRoot)
        scan.listed = disk::Folder::Open(scan.folderBytes);
    else
        scan.listed = OpenForDrillDown(Inventory(), scan.index);
    // The folder listed is the one recorded from now on: later drill-downs
    // check that the folders on their way are still these. (A drill-down may
    // have found a folder made anew in the place of the one listed before.)
    if (scan.listed.IsOpen()) scan.folder->folderId = scan.listed.Id();
}

Item* MainWindow::NewEntryItem(const FolderScan& scan, const disk::Entry& entry, bool isFolder) {
    const wxString separator(wxFileName::GetPathSeparators(wxPATH_NATIVE)[0]);
    auto* item = new Item;
    item->isFolder = isFolder;
    item->scanned = false;
    item->parent = scan.index;
    item->nameBytes = entry.name;
    item->pathBytes = scan.folderBytes + '/' + entry.name;
    // The texts FromBytes makes of the bytes: the text of a path is the
    // texts of its parts, as a separator is never part of a sequence.
    item->name = filenames::FromBytes(entry.name);
    item->path = scan.folderPath + separator + item->name;
    return item;
}

void MainWindow::ListEntryItem(FolderScan& scan, Item* item) {
    const long index = Inventory().AddChild(*scan.folder, item);
    DisplayItem(scan.row++, item, index);
}

bool MainWindow::ListSubFolder(FolderScan& scan, const disk::Entry& entry, unsigned int row,
                               std::size_t position) {
    std::unique_ptr<Item> item(NewEntryItem(scan, entry, true));
    WalkProgress progress(*this, scan.pacer, item->name);
    scan.pacer.WalkStarted();
    bool notAFolder = false;
    item->size =
        disk::FolderTotalAt(scan.listed, entry.name, &item->folderId, &progress, &notAFolder)
            .value_or(0);
    // Its status says it is no folder: a listing that lies, or a change
    // since it was listed.
    if (notAFolder) return false;
    const long index = Inventory().AddChildAt(*scan.folder, item.get(), position);
    DisplayItem(row, item.release(), index);
    ++scan.row;
    ++scan.subFolders;
    return true;
}

void MainWindow::SizeSubFolders(FolderScan& scan, std::vector<disk::Entry>& entries) {
    // Each row inserted as soon as its total is known and drawn as the pacing
    // allows: at once, or from the next walk's progress reports, and at the
    // latest when the pass ends.
    const bool withHidden = m_HiddenCheckBox->GetValue();
    for (disk::Entry& entry : entries) {
        if (!entry.isFolder || (entry.hidden && !withHidden)) continue;
        if (!ListSubFolder(scan, entry, scan.row, scan.folder->children.GetCount())) {
            entry.isFolder = false;
            continue;
        }
        DrawScan(scan.pacer, scan.pacer.RowAdded(), nullptr);
    }
    DrawScan(scan.pacer, scan.pacer.SubFoldersDone(), nullptr);
}

namespace {

// The file entries a listing shows: hidden ones only `withHidden`.
std::vector<const disk::Entry*> ListedFiles(const std::vector<disk::Entry>& entries,
                                            bool withHidden) {
    std::vector<const disk::Entry*> files;
    for (const disk::Entry& entry : entries)
        if (!entry.isFolder && !(entry.hidden && !withHidden)) files.push_back(&entry);
    return files;
}

}  // namespace

void MainWindow::SizeFiles(FolderScan& scan, const std::vector<disk::Entry>& entries) {
    // Sizes asked a batch at a time, so that on a network or FUSE file system
    // a batch's requests are in flight together; rows drawn as the pacing
    // allows, and once the pass has run a while, how far it has got in the
    // summary line.
    const std::vector<const disk::Entry*> files =
        ListedFiles(entries, m_HiddenCheckBox->GetValue());
    scan.pacer.FilesStarted();
    constexpr std::size_t kFileBatch = 4096;
    std::uint64_t filesListed = 0;
    for (std::size_t first = 0; first < files.size(); first += kFileBatch) {
        const std::size_t end = std::min(files.size(), first + kFileBatch);
        std::vector<std::string> names;
        names.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) names.push_back(files[i]->name);
        std::vector<bool> folders;
        const std::vector<std::optional<std::uint64_t>> batchSizes =
            disk::FileSizesAt(scan.listed, names, &folders);
        for (std::size_t i = first; i < end; ++i) {
            // A folder listed as a file: its row goes after the other
            // sub-folders'.
            if (folders[i - first] &&
                ListSubFolder(scan, *files[i],
                              scan.firstRow + static_cast<unsigned int>(scan.subFolders),
                              scan.subFolders)) {
                ++filesListed;
                DrawScan(scan.pacer, scan.pacer.RowAdded(), nullptr);
                continue;
            }
            Item* item = NewEntryItem(scan, *files[i], false);
            item->size = batchSizes[i - first].value_or(0);
            ListEntryItem(scan, item);
            ++filesListed;
            DrawScan(scan.pacer, scan.pacer.FileAdded(), [&] {
                return status_text::StatusLine{
                    status_text::FilesProgressLine(filesListed, files.size()), {}, {}};
            });
        }
    }
}

void MainWindow::ShowScanned(FolderScan& scan) {
    scan.folder->scanned = true;
    FitColumns();
    DisplaySummary(scan.folder, scan.folder->size);
    ShowListing();
}
