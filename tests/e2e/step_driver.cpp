/*
 * Runs the step list on a wx timer. Each tick either performs the current step's act once or polls
 * its done check; once done holds, it verifies the window and moves on to the next step. A
 * timeout, an unexpected dialog or any toolkit log message ends the run with a message naming the
 * step. The step index, whether the act has run, and when the step began are carried from tick to
 * tick. ModalRunEnded closes the walk after ShowModal returns.
 */
#include "step_driver.h"

#include <utility>

#include <wx/evtloop.h>

namespace e2e {

namespace {

// The timer polls 50 times a second.
constexpr int kTickMs = 20;

}  // namespace

// Set only by ModalRunEnded, after a step marked endsRun has acted.
bool g_walkDone = false;

Driver::Driver() {
    // An unexpected box is blamed on the current step, with any logged toolkit messages appended.
    m_Boxes.onUnexpected = [this](const std::string& what) {
        FailAndExit(Where(), what + ListLines(m_Log.messages, "the toolkit logged "));
    };
    m_Boxes.Register();
    // Setting the owner sends the timer's events to this handler, where OnTick is bound.
    m_Timer.SetOwner(this);
    Bind(wxEVT_TIMER, &Driver::OnTick, this);
}

void Driver::Start() {
    m_StepSince = Clock::now();
    m_Timer.Start(kTickMs);
}

void Driver::ModalRunEnded() {
    m_Timer.Stop();
    if (!m_Log.messages.empty())
        FailAndExit(Where(),
                    "the toolkit reported, and showed the user:" + ListLines(m_Log.messages));
    // The run may end only during an endsRun step whose act has already run; any other ending
    // fails.
    if (m_Index >= m_Steps.size() || !m_Steps[m_Index].endsRun || !m_Acted)
        FailAndExit(Where(), "the window's modal run ended before the walk was over");
    Log("step %zu/%zu ok: the window's modal run ended", m_Index + 1, m_Steps.size());
    g_walkDone = true;
}

std::string Driver::Where() const {
    if (m_Index >= m_Steps.size()) return "the end of the walk";
    return "step " + std::to_string(m_Index + 1) + "/" + std::to_string(m_Steps.size()) + " (" +
           m_Steps[m_Index].name + ")";
}

void Driver::OnTick(wxTimerEvent&) {
    if (m_Index >= m_Steps.size()) return;
    const Step& step = m_Steps[m_Index];
    // These flags are refreshed on every tick, so the watcher judges each box against the step
    // that is current when the box appears.
    m_Boxes.expected = step.expectsBox;
    m_Boxes.folderDialogExpected = step.expectsFolderDialog;
    if (!m_Log.messages.empty())
        FailAndExit(Where(),
                    "the toolkit reported, and showed the user:" + ListLines(m_Log.messages));
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // True when the tick arrives inside a wxYield, from the simulator or a message box's loop.
    const bool yielding = loop && loop->IsYielding();
    const int elapsedMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_StepSince).count());

    if (!m_Acted) {
        if (elapsedMs > step.timeoutMs)
            FailAndExit(Where(),
                        "could not start within " + std::to_string(step.timeoutMs) + " ms");
        // A simulator step waits for a tick outside any yield, and still times out if none comes
        // in time.
        if (step.usesSimulator && yielding) return;
        m_Acted = true;
        Log("step %zu/%zu: %s", m_Index + 1, m_Steps.size(), step.name.c_str());
        // Ticks that come during the act (inside the simulator's yields,
        // or a message box's loop) may finish this step and go on.
        if (step.act) {
            const std::string error = step.act();
            if (!error.empty()) FailAndExit(Where(), error);
        }
        // done is not checked on the tick that acted, so it is first polled on the next one.
        return;
    }

    if (step.done && step.done()) {
        if (step.verify) {
            const std::vector<std::string> problems = step.verify();
            if (!problems.empty())
                FailAndExit(Where(), "the window is not as expected:" + ListLines(problems));
        }
        Log("step %zu/%zu ok (%d ms)", m_Index + 1, m_Steps.size(), elapsedMs);
        ++m_Index;
        m_Acted = false;
        m_StepSince = Clock::now();
        return;
    }

    // The timeout counts from the step's start, not from its act, so waiting to act and waiting
    // for done share one budget.
    if (elapsedMs > step.timeoutMs)
        FailAndExit(Where(), "timed out after " + std::to_string(step.timeoutMs) +
                                 " ms waiting for " + step.waitingFor);
}

}  // namespace e2e
