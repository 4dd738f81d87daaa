// Real input, sent through the X server (XTEST) as a person's would come, on
// a connection of its own: it reaches the toolkit as any input does, also
// while the program handles no events.
#pragma once

class wxWindow;

class XInput {
public:
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;
    explicit operator bool() const { return m_Display != nullptr; }

    // The pointer moved to the middle of `window` (without a window manager
    // the keyboard's input goes to the window under the pointer).
    void MoveTo(wxWindow* window);
    // A left click at the middle of `window`.
    void Click(wxWindow* window);
    // A press and release of Enter.
    void Enter();
    // A press and release of Tab.
    void Tab();
    // A press and release of the space bar.
    void Space();

private:
    void* m_Display;
};
