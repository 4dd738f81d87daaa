// A MainWindow, created exactly as the application creates it and shown
// (not modally), for tests that work on the real controls.
#pragma once

#include <gtest/gtest.h>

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

    // The item stored under `index`, or null; unlike the subscript, adds no
    // entry for an absent key.
    Item* Find(long index) { return Access(window).Store().Find(index); }

    // The item stored under `index`; a missing one fails the test and gives
    // an empty stand-in, so the test goes on (and cleans up) instead of crashing.
    Item* At(long index) {
        if (Item* item = Find(index)) return item;
        ADD_FAILURE() << "no item " << index;
        missing_ = Item();
        return &missing_;
    }

    MainWindow* window = nullptr;

private:
    Item missing_;
};
