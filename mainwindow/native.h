// The few settings the toolkit has no call for, made on its native (GTK)
// widgets through their handles.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

class wxStaticText;
class wxTextCtrl;
class wxTopLevelWindow;
class wxWindow;

namespace native {

// Takes the emoji chooser away from a one-line text field (Ctrl+. and the
// context menu's "Insert Emoji"): inserting an emoji there would write the
// user's settings (the chooser's recent emoji).
void TurnOffEmojiChooser(wxTextCtrl* field);

// Draws `shown` in `label` while the label's own text (GetLabel, what the
// toolkit and the tests read) stays what it was set to. The next SetLabel
// draws its own text again.
void DrawLabelText(wxStaticText* label, const wxString& shown);

// The display server's time of the input event being handled now, in
// milliseconds on the server's clock; 0 when no input event is being handled.
std::uint32_t CurrentEventTime();

// Makes Enter in the one-line `field` (the activation of its GtkEntry, which
// comes once an input method has had the key) call `activated` while the key
// press is the input being handled, in place of GTK's own pressing of the
// window's default button.
void TakeFieldActivation(wxTextCtrl* field, std::function<void()> activated);

// Whether the GTK theme in use is one of the high-contrast ones
// (HighContrast, HighContrastInverse).
bool HighContrastTheme();

// Whether text is drawn larger than the standard size: at a font resolution
// above 96 dots per inch (the desktop's text scaling, GDK_DPI_SCALE).
bool LargeText();

// Names the program for the desktop: the Wayland app_id and both parts of
// the X11 WM_CLASS of every window made from now on become `id`. Call after
// the toolkit has started GTK, before the first window is made.
void NameProgram(const char* id);

// Gives `window` the WM_CLASS `id`, `id` (on X11; before it is shown).
void NameWindow(wxTopLevelWindow* window, const char* id);

// Gives `window` the icon the icon theme has under `name`; false (and
// nothing changed) when the theme has none by that name.
bool UseThemeIcon(wxTopLevelWindow* window, const char* name);

// Handles the window-system events that GTK has queued about how windows
// are placed and shown (configure, map, expose, damage, window state,
// visibility), and puts every other queued event (input, the close request)
// back in the queue in its order. A scan lets its drawing reach the screen
// without handling input; until the compositor's configure and the like are
// handled, GTK on Wayland shows no new frame at all.
void HandleQueuedWindowEvents();

// Makes `label`'s text the accessible name of `field` and links the two as
// label and labelled, as assistive technologies read them.
void NameByLabel(wxWindow* field, wxStaticText* label);

}  // namespace native
