// The few settings the toolkit has no call for, made on its native (GTK)
// widgets through their handles.
#pragma once

#include <wx/string.h>

class wxStaticText;
class wxTextCtrl;

namespace native {

// Takes the emoji chooser away from a one-line text field (Ctrl+. and the
// context menu's "Insert Emoji"): inserting an emoji there would write the
// user's settings (the chooser's recent emoji).
void TurnOffEmojiChooser(wxTextCtrl* field);

// Draws `shown` in `label` while the label's own text (GetLabel, what the
// toolkit and the tests read) stays what it was set to. The next SetLabel
// draws its own text again.
void DrawLabelText(wxStaticText* label, const wxString& shown);

}  // namespace native
