// Waiting in GUI tests, after the toolkit's own test suite (tests/waitfor.h,
// EventCounter in tests/testableframe.h): wait until something has happened,
// with a deadline, instead of sleeping a fixed time and hoping.
#pragma once

#include <functional>

#include <wx/event.h>

class wxWindow;

// Handles the toolkit's pending events (paints, sizes, input, idle work) for
// `ms`, awaiting nothing in particular: for the few places where a test lets
// whatever might happen happen before checking that nothing did.
void RunPendingEvents(int ms = 50);

// How long a wait lasts before it counts as a failure. Waits end as soon as
// what they wait for happens, so this only needs to be long enough for a
// sanitized build on a busy two-core machine.
constexpr int kWaitTimeoutMs = 10000;

// Handles events until `condition` holds. Gives false, after reporting a
// test failure that names `what` ("the window to be shown"), when it still
// does not hold after `timeoutMs`.
bool WaitFor(const char* what, const std::function<bool()>& condition,
             int timeoutMs = kWaitTimeoutMs);

// Counts the events of `type` that reach `window` while the counter lives.
// They go on to the window's own handlers as before (the counter skips
// them). The window must outlive the counter.
class EventCounter : public wxEvtHandler {
public:
    EventCounter(wxWindow* window, wxEventType type);
    ~EventCounter() override;
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    int GetCount() const { return m_Count; }
    void Clear() { m_Count = 0; }

    // Waits until the count reaches `count`; false (after reporting) when
    // it has not after `timeoutMs`.
    bool WaitFor(int count = 1, int timeoutMs = kWaitTimeoutMs);

private:
    void OnEvent(wxEvent& event);

    wxWindow* m_Window;
    wxEventType m_Type;
    int m_Count = 0;
};
