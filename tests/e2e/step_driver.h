// The step machine: a timer that walks through the steps a user takes, one
// at a time, acting once and then polling until the step is done, and checks
// what the window shows after each.
//
// About wxUIActionSimulator: every simulated event ends with a wxYield(), so
// the program handles the event inside the simulator call (a click on Start
// runs the whole scan there), and timer ticks can arrive inside it too. A tick
// that comes while the event loop is yielding never uses the simulator (a
// nested wxYield is an error); it only checks whether the current step is
// done. A message box opened by a double-click is shown inside such a yield,
// so the step that answers it sends its key press with XTEST directly.
//
// Any dialog other than the main window and the expected details box or
// folder dialog, and any error or warning that the toolkit logs (which the
// user would see in an error box), is a failure of the step during which it
// came.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/timer.h>

#include "box_watcher.h"
#include "driver_log.h"

namespace e2e {

// Every step passed and the window's modal run ended.
extern bool g_walkDone;

struct Step {
    std::string name;
    // What `done` waits for, for the timeout message.
    std::string waitingFor;
    // The act calls wxUIActionSimulator, so it must not run inside a yield.
    bool usesSimulator = true;
    // Runs once; returns an empty string on success, else why it failed.
    std::function<std::string()> act;
    // Polled on every tick after the act until it holds.
    std::function<bool()> done;
    // Once done: every mismatch between what is shown and what should be.
    std::function<std::vector<std::string>()> verify;
    int timeoutMs = 5000;
    // The act ends the window's modal run, after which no tick comes.
    bool endsRun = false;
    // A message box may open during this step.
    bool expectsBox = false;
    // The picker's folder dialog may be open during this step.
    bool expectsFolderDialog = false;
};

class Driver : public wxEvtHandler {
public:
    Driver();

    void Add(Step step) { m_Steps.push_back(std::move(step)); }
    BoxWatcher& boxes() { return m_Boxes; }

    void Start();

    // Called once ShowModal has returned.
    void ModalRunEnded();

private:
    using Clock = std::chrono::steady_clock;

    std::string Where() const;
    void OnTick(wxTimerEvent&);

    std::vector<Step> m_Steps;
    size_t m_Index = 0;
    bool m_Acted = false;
    Clock::time_point m_StepSince;
    wxTimer m_Timer;
    BoxWatcher m_Boxes;
    LogRecorder m_Log;
};

}  // namespace e2e
