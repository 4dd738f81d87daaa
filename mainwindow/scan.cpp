// Emptying the inventory, and the folder scan that fills it.
#include <algorithm>
#include <cstdint>
#include <functional>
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
#include "pacing.h"
#include "sizes.h"
#include "store.h"

namespace {

// Lets what was drawn reach the screen. GTK shows a window's new frame only
// from its main loop (on Wayland it commits the frame from the window's frame
// clock; a repaint forced with Update() draws into the window but shows
// nothing while the scan keeps the loop from running). So after each forced
// repaint the main loop runs once, asked for clipboard transfers only: its
// sources run (the frame clock, the display connection), while every input
// event, the close request and the program's own queued events stay in the
// toolkit's queues until the scan ends.
void ShowDrawn() {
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
                          [&] { return sizes::ProgressParts(m_Name, files, bytes); });
        if (m_Window.m_WalkProgressHook) m_Window.m_WalkProgressHook(m_Name);
    }

private:
    MainWindow& m_Window;
    pacing::ScanPacer& m_Pacer;
    const wxString& m_Name;
};

void MainWindow::DrawScan(pacing::ScanPacer& pacer, pacing::Draw draw,
                          const std::function<sizes::StatusLine()>& progress) {
    if (draw.list) {
        // Column 0 fitted to the rows added so far, the heading redrawn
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
    pacing::ScanPacer pacer(m_PacingClock);
    DrawScan(pacer, pacer.ScanStarted(), nullptr);

    // The folder is listed and its entries sized through one handle, so each
    // entry is looked up in the folder that was listed. A Start scan opens the
    // path as the user named it, links and all; a drill-down reaches the
    // folder from the Start folder through the tree only (drilldown.h).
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
        DrawScan(pacer, pacer.RowAdded(), nullptr);
    }
    DrawScan(pacer, pacer.SubFoldersDone(), nullptr);

    // Then files: their sizes asked a batch at a time, so that on a network
    // or FUSE file system a batch's requests are in flight together; their
    // rows drawn as the pacing allows, and once the pass has run a while, how
    // far it has got in the summary line.
    const bool withHiddenFiles = m_HiddenCheckBox->GetValue();
    std::vector<const disk::Entry*> files;
    for (const disk::Entry& entry : entries)
        if (!entry.isFolder && !(entry.hidden && !withHiddenFiles)) files.push_back(&entry);
    pacer.FilesStarted();
    constexpr std::size_t kFileBatch = 4096;
    std::uint64_t filesListed = 0;
    for (std::size_t first = 0; first < files.size(); first += kFileBatch) {
        const std::size_t end = std::min(files.size(), first + kFileBatch);
        std::vector<std::string> names;
        names.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) names.push_back(files[i]->name);
        const std::vector<std::optional<std::uint64_t>> batchSizes =
            disk::FileSizesAt(listed, names);
        for (std::size_t i = first; i < end; ++i) {
            addItem(*files[i], false, batchSizes[i - first]);
            ++filesListed;
            DrawScan(pacer, pacer.FileAdded(), [&] {
                return sizes::StatusLine{
                    sizes::FilesProgressLine(filesListed, files.size()), {}, {}};
            });
        }
    }

    folder->scanned = true;
    FitColumns();
    DisplaySummary(folder, folder->size);
    ShowListing();
    return static_cast<int>(result);
}
