// The tests' and the list benchmark's one way into MainWindow's private
// members and methods (the window names this class its friend); the program
// itself never includes it. Controls that have a fixed window id
// are better found with FindWindow(ID_...); this reaches what has none (the
// summary line, the image list), the inventory, and the methods that tests
// call directly instead of through an event.
//
//   MainWindowTestAccess access(window);
//   access.DisplayList(0);
//   EXPECT_EQ(access.ItemCount(), 3);
#pragma once

#include <functional>
#include <utility>

#include "mainwindow.h"
#include "store.h"

class MainWindowTestAccess {
public:
    explicit MainWindowTestAccess(MainWindow* window) : m_Window(window) {}

    // The members, as the window holds them (null before Create).
    wxDirPickerCtrl* DirPicker() const { return m_Window->m_DirPicker; }
    wxCheckBox* HiddenCheckBox() const { return m_Window->m_HiddenCheckBox; }
    wxListCtrl* ListCtrl() const { return m_Window->m_ListCtrl; }
    wxPanel* LegendPanel() const { return m_Window->m_LegendPanel; }
    wxStaticText* StatusText() const { return m_Window->m_StatusText; }
    wxImageList* ImageList() const { return m_Window->m_ImageList; }

    // The window's inventory: its map, its counter, and the store's
    // operations on both (items stored through it are the window's to free).
    ItemsHash& Items() const { return m_Window->m_Items; }
    int& ItemCount() const { return m_Window->m_ItemCount; }
    ItemStore Inventory() const { return m_Window->Inventory(); }

    void ClearContent() const { m_Window->ClearContent(); }
    int GetContent(const wxString& path, long parentIndex, long folderIndex) const {
        return m_Window->GetContent(path, parentIndex, folderIndex);
    }
    void DisplayList(long index) const { m_Window->DisplayList(index); }
    wxBitmap GetBitmapResource(const wxString& name) const {
        return m_Window->GetBitmapResource(name);
    }
    wxIcon GetIconResource(const wxString& name) const { return m_Window->GetIconResource(name); }

    // Called from inside every sub-folder walk of a scan at each progress
    // report, with the sub-folder's name; an empty function removes it.
    void SetWalkProgressHook(std::function<void(const wxString& name)> hook) const {
        m_Window->m_WalkProgressHook = std::move(hook);
    }

    // The clock of the scans' pacing (a stopped clock makes a scan draw
    // only its start, as a scan without pacing would).
    void SetPacingClock(pacing::Now clock) const { m_Window->m_PacingClock = std::move(clock); }

private:
    MainWindow* m_Window;
};

// Shorthand: MainWindowTestAccess(window).
inline MainWindowTestAccess Access(MainWindow* window) { return MainWindowTestAccess(window); }
