// A MainWindow, created exactly as the application creates it and shown
// (not modally), for tests that work on the real controls.
#pragma once

#include <chrono>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/utils.h>

#include "app.h"
#include "mainwindow.h"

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

    MainWindow* window = nullptr;
};
