// A MainWindow, created exactly as the application creates it and shown
// (not modally), for tests that work on the real controls.
#pragma once

// First: the modal-box hook must be set before wx/testing.h is read.
#include "modal_hook.h"

#include <gtest/gtest.h>

#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "app.h"
#include "list_rows.h"
#include "mainwindow.h"
#include "text.h"
#include "wait_for.h"
#include "window_access.h"

// Destroys `window` and waits until the toolkit, when idle, has deleted it.
inline void DestroyAndWait(wxWindow* window) {
    window->Destroy();
    WaitFor("the window to be deleted", [window] { return !wxTopLevelWindows.Find(window); });
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = CreateMainWindow();
        window->Show();
        RunPendingEvents();  // its first sizes and paints
    }

    void TearDown() override {
        DestroyAndWait(window);
        window = nullptr;
    }

    // The list and the summary line's text as they stand.
    wxListCtrl* List() const { return Access(window).ListCtrl(); }
    wxString Summary() const { return Access(window).StatusText()->GetLabelText(); }

    // A press of Start as the button reports it: true when a handler took it.
    bool StartEvent() {
        wxWindow* button = window->FindWindow(ID_BUTTON);
        if (!button) {
            ADD_FAILURE() << "no Start button";
            return false;
        }
        wxCommandEvent event(wxEVT_BUTTON, ID_BUTTON);
        event.SetEventObject(button);
        return button->GetEventHandler()->ProcessEvent(event);
    }

    // A press of Start on `folder` (on the picker's folder as it stands when
    // `folder` is empty), which a handler must take without showing a box.
    void PressStart(const wxString& folder = wxString()) {
        if (!folder.empty()) Access(window).DirPicker()->SetPath(folder);
        bool handled = false;
        NO_BOX(handled = StartEvent());
        EXPECT_TRUE(handled);
    }

    // A double-click (or Enter) on row `row` as the list reports it: true
    // when a handler took it.
    bool ActivateEvent(long row) {
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, ID_LISTCTRL);
        event.SetEventObject(List());
        event.SetIndex(row);
        return List()->GetEventHandler()->ProcessEvent(event);
    }

    // An activation of row `row`, which a handler must take without showing
    // a box.
    void ActivateRow(long row) {
        bool handled = false;
        NO_BOX(handled = ActivateEvent(row));
        EXPECT_TRUE(handled);
    }

    // The row called exactly `name`, or -1 (and a failure) when there is none.
    long RowOf(const wxString& name) {
        const std::vector<Row> rows = Rows(List());
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name) return static_cast<long>(i);
        ADD_FAILURE() << "no row " << Utf8(name);
        return -1;
    }

    // An activation of the row called `name` (see ActivateRow).
    void ActivateNamed(const wxString& name) {
        const long row = RowOf(name);
        if (row >= 0) ActivateRow(row);
    }

    // The item stored under `index`, or null; unlike the subscript, adds no
    // entry for an absent key.
    Item* Find(long index) { return Access(window).Inventory().Find(index); }

    // The item stored under `index`; a missing one fails the test and gives
    // an empty stand-in, so the test goes on (and cleans up) instead of crashing.
    Item* At(long index) {
        if (Item* item = Find(index)) return item;
        ADD_FAILURE() << "no item " << index;
        m_Missing = Item();
        return &m_Missing;
    }

    MainWindow* window = nullptr;

private:
    Item m_Missing;
};
