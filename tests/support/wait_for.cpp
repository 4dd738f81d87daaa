/*
 * Waits in GUI tests by handling the toolkit's pending events and idle work again and again,
 * sleeping 5 ms between passes, until a condition holds or a steady-clock deadline passes.
 * EventCounter plugs into this: it connects itself to one event type of a window and counts each
 * event, and its WaitFor hands a check of that count to the free WaitFor.
 */
#include "wait_for.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace {

using Clock = std::chrono::steady_clock;

void HandlePending() {
    wxYield();
    wxTheApp->ProcessIdle();
}

}  // namespace

void RunPendingEvents(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    // A do-while, so pending events are handled at least once even when ms is zero or negative.
    do {
        HandlePending();
        wxMilliSleep(5);
    } while (Clock::now() < until);
}

bool WaitFor(const char* what, const std::function<bool()>& condition, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        HandlePending();
        // Checked before the deadline, so a condition met on the last pass still succeeds.
        if (condition()) return true;
        if (Clock::now() >= until) break;
        wxMilliSleep(5);
    }
    ADD_FAILURE() << "timed out after " << timeoutMs << " ms waiting for " << what;
    return false;
}

EventCounter::EventCounter(wxWindow* window, wxEventType type) : m_Window(window), m_Type(type) {
    m_Window->Connect(m_Type, wxEventHandler(EventCounter::OnEvent), nullptr, this);
}

EventCounter::~EventCounter() {
    m_Window->Disconnect(m_Type, wxEventHandler(EventCounter::OnEvent), nullptr, this);
}

void EventCounter::OnEvent(wxEvent& event) {
    ++m_Count;
    event.Skip();
}

bool EventCounter::WaitFor(int count, int timeoutMs) {
    const std::string what =
        "event " + std::to_string(count) + " (of type " + std::to_string(m_Type) + ")";
    const auto reached = [this, count] { return m_Count >= count; };
    return ::WaitFor(what.c_str(), reached, timeoutMs);
}
