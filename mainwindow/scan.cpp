// The inventory store and the folder scan that fills it.
#include <chrono>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>

#include "disk.h"
#include "filenames.h"
#include "mainwindow.h"

namespace {

// Forcing a repaint costs milliseconds a time; while a scan lists sub-folders
// the list is repainted at most this often, and once when the scan ends.
constexpr std::chrono::milliseconds kRepaintInterval(1000 / 30);

}  // namespace

void MainWindow::ClearContent() {
    for (long i = 0; i < m_ItemCount; ++i) {
        Item* item = m_Items[i];
        if (!item) continue;
        delete item;
    }
    m_Items.clear();
    m_ItemCount = 0;
}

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
        result = m_ItemCount++;
        m_Items[result] = folder;
    } else {
        folder = m_Items[folderIndex];
        folder->size = 0;
        DisplayParentRow(folder->parent);
        result = folderIndex;
        row = 1;
    }

    std::vector<disk::Entry> entries;
    if (!disk::ListFolder(filenames::ToBytes(folderPath), entries)) {
        wxMessageBox(_("Unable to opet directory ") + path, _("Message"), wxOK | wxCENTRE);
        return -1;
    }

    const wxString separator(wxFileName::GetPathSeparators(wxPATH_NATIVE)[0]);
    auto addItem = [&](const disk::Entry& entry, bool isFolder) {
        auto* item = new Item;
        item->isFolder = isFolder;
        item->scanned = false;
        item->parent = result;
        item->name = filenames::FromBytes(entry.name);
        item->path = folderPath + separator + item->name;
        const std::string bytes = filenames::ToBytes(item->path);
        const auto size = isFolder ? disk::FolderTotal(bytes) : disk::FileSize(bytes);
        item->size = size.value_or(0);

        const long index = m_ItemCount++;
        folder->children.Add(static_cast<int>(index));
        m_Items[index] = item;
        folder->size += item->size;
        DisplayItem(row++, item, index);
    };

    // Sub-folders first, each row inserted as soon as its total is known and
    // the list repainted at most every kRepaintInterval.
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastRepaint = Clock::now();
    const bool withHiddenFolders = m_HiddenCheckBox->GetValue();
    for (const disk::Entry& entry : entries) {
        if (!entry.isFolder || (entry.hidden && !withHiddenFolders)) continue;
        addItem(entry, true);
        FitColumns();
        const Clock::time_point now = Clock::now();
        if (now - lastRepaint >= kRepaintInterval) {
            m_ListCtrl->Update();
            lastRepaint = now;
        }
    }

    // Then files, drawn once at the end.
    const bool withHiddenFiles = m_HiddenCheckBox->GetValue();
    for (const disk::Entry& entry : entries) {
        if (entry.isFolder || (entry.hidden && !withHiddenFiles)) continue;
        addItem(entry, false);
    }

    m_ListCtrl->Update();
    folder->scanned = true;
    FitColumns();
    DisplaySummary(folder, folder->size);
    return static_cast<int>(result);
}
