// A MainWindow, created exactly as the application creates it and shown
// (not modally), for tests that work on the real controls.
#pragma once

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "app.h"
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
