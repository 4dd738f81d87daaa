// A MainWindow, created exactly as the application creates it and shown
// (not modally), for tests that work on the real controls.
#pragma once

#include <chrono>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/utils.h>

#include "app.h"
#include "mainwindow.h"
#include "window_access.h"

// Lets the toolkit handle pending events (paints, sizes, input) for `ms`.
inline void Pump(int ms = 50) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxYield();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    } while (std::chrono::steady_clock::now() < until);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = CreateMainWindow();
        window->Show();
        Pump();
    }

    void TearDown() override {
        window->Destroy();
        Pump(10);  // the toolkit deletes the window when idle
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
