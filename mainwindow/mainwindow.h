// The program's only window: a resizable dialog holding the folder picker, the
// list of a folder's entries, the size legend and the summary line. It owns the
// whole inventory of scanned items.
//
// Drill-down: a folder entered from the list is opened by its stored identity
// (the device and inode recorded when it was listed or sized, Item::folderId),
// reached from the Start folder one listed name at a time through the tree
// (OpenForDrillDown, inventory/drilldown.h), never by the item's `path`. The
// path is only shown (the picker, the summary line, a file's details); what
// now lies at that path is never read in place of the folder that was listed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

#include "disk.h"
#include "item.h"
#include "pacing.h"
#include "status_text.h"
#include "store.h"

class wxCheckBox;
class wxDirPickerCtrl;
class wxImageList;
class wxListCtrl;
class wxKeyEvent;
class wxListEvent;
class wxPanel;
class wxSizeEvent;
class wxStaticText;

// Window identifiers.
enum {
    ID_MAINWINDOW = 10000,
    ID_DIRPICKERCTRL = 10001,
    ID_BUTTON = 10002,  // Start
    ID_BUTTON_QUIT = 10003,
    ID_LISTCTRL = 10004,
    ID_HYPERLINKCTRL = 10005,
    ID_CHECKBOX = 10006,
    ID_PANEL = 10008,
};

// The list's columns, in order.
enum ListColumn : int {
    kNameColumn = 0,  // the entry's name, with its folder or file image
    kSizeColumn = 1,  // its size as its size class prints it
    kColumnCount = 2,
};

// Where the maker hyperlink leads.
extern const char* const kMakerUrl;

class MainWindow : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(MainWindow);
    wxDECLARE_EVENT_TABLE();

public:
    // Construction (mainwindow.cpp).
    MainWindow();
    MainWindow(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
               const wxSize& size, long style);
    ~MainWindow() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);

    static bool ShowToolTips();

private:
    // The tests and the list benchmark reach the members and the methods
    // below through this one class (mainwindow/testing/window_access.h); the
    // program itself never does.
    friend class MainWindowTestAccess;

    void Init();
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    // Controls (controls.cpp).
    // Builds every child control and the sizer tree.
    void CreateControls();
    // Gives the window its opening size, the size the layout needs within a
    // small laptop screen, and the least size too until it is first shown;
    // then LetShrink runs.
    void FitOpening();
    // Lets the window be made smaller than it opened, down to a layout that
    // fits a small laptop screen: the list gives up its room first, the
    // legend then scrolls.
    void LetShrink();

    // Listing (listing.cpp).
    // Width of the size column, in pixels.
    static constexpr int kSizeColumnWidth = 150;
    // Empties the list and gives it its "Name" and "Size" columns.
    void ResetList();
    // The ".." row at the top, carrying the parent folder's index.
    void DisplayParentRow(long parentIndex);
    // Inserts the row of one item at `row`, coloured by its size class.
    void DisplayItem(unsigned int row, Item* item, long index);
    // Writes "<path>: N items, <total>" into the summary line.
    void DisplaySummary(Item* folder, std::uint64_t total);
    // Lists an already scanned folder again, from memory.
    void DisplayList(long index);
    // The end of every listing (a scan's or DisplayList's): the first row
    // becomes the current one, so Up, Down and Enter act on rows, and the
    // heading is redrawn in step with the columns.
    void ShowListing();
    // The list is a Tab stop while it has rows, none while it is empty.
    void KeepListFocusable();
    // The name column as wide as its widest text, the size column
    // kSizeColumnWidth, then KeepSizesInView.
    void FitColumns();
    // Narrows the name column to what the list's visible width leaves beside
    // the size column, so that the sizes always show; never wider than the
    // width FitColumns measured for it.
    void KeepSizesInView();
    // The list changed size (the window was resized, or a scroll bar came or
    // went): KeepSizesInView.
    void OnListctrlSize(wxSizeEvent& event);
    // What row `row` says to a screen reader beside its texts: its size
    // class, as its colour shows it (list_accessible.h); nothing for "..".
    wxString DescribeRow(long row);
    // A key pressed in the list: Enter activates the current row, and with
    // no current row (an empty listing) does nothing, instead of pressing
    // the default button, Start.
    void OnListctrlCharHook(wxKeyEvent& event);
    // The left button pressed on the list's rows: with no rows it is dropped.
    // The toolkit gives the focus to a window of its own that a click is
    // made on, whether it is a Tab stop or not; the empty list would take
    // the focus with nothing to show it by, and has nothing for a click to
    // act on.
    void OnListRowsLeftDown(wxMouseEvent& event);

    // Scan (scan.cpp).
    // The store's operations on the window's inventory (m_Items and
    // m_ItemCount).
    ItemStore Inventory() { return ItemStore(m_Items, m_ItemCount); }
    // Frees every Item and empties the inventory; the next index issued is 0.
    void ClearContent();
    // Reads the folder at `path` into the inventory and lists it as it reads.
    // Equal indices make `path` the root of a new inventory, opened by `path`
    // as the user named it; otherwise `folderIndex` names the existing, not
    // yet scanned folder item and `parentIndex` its parent, and the folder is
    // opened as a drill-down (see the top of this file), `path` only naming
    // it. Returns the folder item's index, or -1 when the folder cannot be
    // opened (the user is told in a message box).
    int GetContent(const wxString& path, long parentIndex, long folderIndex);
    // One folder's scan under way: its item, its handle, its pacing (scan.cpp).
    struct FolderScan;
    // GetContent's steps, in order.
    // A new root item for the folder scanned.
    void AddRootFolder(FolderScan& scan, long folderIndex);
    // The existing folder item `folderIndex`, its size restarted, listed
    // below its ".." row.
    void ReuseFolder(FolderScan& scan, long folderIndex);
    // Opens the folder: a new root by its path, else as a drill-down.
    void OpenFolder(FolderScan& scan, bool newRoot);
    // Lists each sub-folder with the total walked beneath it. An entry
    // listed as a folder that its status says is none is left to the file
    // pass (its kind in `entries` changed).
    void SizeSubFolders(FolderScan& scan, std::vector<disk::Entry>& entries);
    // Lists the files with their sizes, asked a batch at a time. An entry
    // listed as a file that its status says is a folder is walked and
    // listed after the other sub-folders.
    void SizeFiles(FolderScan& scan, const std::vector<disk::Entry>& entries);
    // Walks the sub-folder listed as `entry` and lists it at row `row`, as
    // entry `position` of the folder; false, with nothing listed, when its
    // status says it is no folder.
    bool ListSubFolder(FolderScan& scan, const disk::Entry& entry, unsigned int row,
                       std::size_t position);
    // The folder marked scanned, its columns fitted, its summary shown.
    void ShowScanned(FolderScan& scan);
    // The item of one listed entry (its size still 0), and its row once
    // sized.
    Item* NewEntryItem(const FolderScan& scan, const disk::Entry& entry, bool isFolder);
    void ListEntryItem(FolderScan& scan, Item* item);
    // Receives the progress reports of one sub-folder's walk (scan.cpp).
    class WalkProgress;
    // Draws what the pacing of a scan asks for: the list (its columns fitted
    // first) and the summary line with the text `progress` gives, then lets
    // it reach the screen without handling any event; tells the pacer when
    // the list's repaint is done.
    void DrawScan(pacing::ScanPacer& pacer, pacing::Draw draw,
                  const std::function<status_text::StatusLine()>& progress);

    // Status line (statusline.cpp).
    // Makes `line` the summary line: the label's own text is the whole line,
    // and what is drawn is one line that fits the label's width, the name
    // shortened in its middle where needed so that the numbers always show
    // (status_text::FitStatusLine).
    void ShowStatus(const status_text::StatusLine& line);
    // The label changed width: the line drawn is fitted again.
    void OnStatusTextSize(wxSizeEvent& event);
    // Draws m_StatusLine fitted to the label's width.
    void DrawStatus();

    // Commands (commands.cpp).
    void OnButtonClick(wxCommandEvent& event);
    void OnButtonQuitClick(wxCommandEvent& event);
    void OnListctrlItemActivated(wxListEvent& event);
    void OnListctrlColLeftClick(wxListEvent& event);
    // A scan that input of time `startedAt` (native::CurrentEventTime, 0 for
    // none) began at `began` has ended: m_ScanEndTime becomes its end.
    void NoteScanEnd(std::uint32_t startedAt, std::chrono::steady_clock::time_point began);
    // Enter in the path field (once an input method has had it): presses
    // Start, the default button, at once, as a click on it does, while the
    // key press is the input being handled. GTK's own way presses it from a
    // timer a quarter of a second later, with no input being handled, and
    // holds the keyboard and the pointer for the button until then: an
    // Enter that waited out a scan could not be told from one made after it,
    // and a click that waited behind it went to Start instead of where it
    // was made.
    void OnPathFieldEnter();
    // The picker's Browse button: FolderDialog on the picker's path; a folder
    // chosen there becomes the picker's path.
    void OnDirpickerctrlBrowseClick(wxCommandEvent& event);

    // Members.
    // Controls.
    wxDirPickerCtrl* m_DirPicker;
    wxCheckBox* m_HiddenCheckBox;
    wxListCtrl* m_ListCtrl;
    wxPanel* m_LegendPanel;
    wxStaticText* m_StatusText;
    wxImageList* m_ImageList;
    // Listing: the name column's width as FitColumns measured it, before any
    // narrowing.
    int m_NameColumnWidth = 0;
    // Inventory: the items under their indices, and the indices issued.
    int m_ItemCount = 0;
    ItemsHash m_Items;
    // Scan: the clock of every scan's pacing (the steady clock; benchmarks
    // stop it to measure a scan without its repaints).
    pacing::Now m_PacingClock = pacing::Clock::now;
    // Test access: when set, called from inside every sub-folder walk of a
    // scan each time the walk reports its progress (after the scan has drawn
    // what was due), with the name of the sub-folder being walked. The
    // program never sets it.
    std::function<void(const wxString& name)> m_WalkProgressHook;
    // Commands: when the last scan begun by input ended, on the display
    // server's clock (0 before any); a click on Start made before is dropped.
    std::uint32_t m_ScanEndTime = 0;
    // Controls: LetShrink is called (on the first showing).
    bool m_MayShrink = false;
    // Status line: the line shown, whole.
    status_text::StatusLine m_StatusLine;
};
