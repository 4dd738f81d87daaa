#include "native.h"

#include <gtk/gtk.h>

#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace native {

void TurnOffEmojiChooser(wxTextCtrl* field) {
    // A one-line text control is a GtkEntry.
    GtkWidget* widget = static_cast<GtkWidget*>(field->GetHandle());
    if (!widget || !GTK_IS_ENTRY(widget)) return;
    GtkEntry* entry = GTK_ENTRY(widget);
    gtk_entry_set_input_hints(entry, static_cast<GtkInputHints>(gtk_entry_get_input_hints(entry) |
                                                                GTK_INPUT_HINT_NO_EMOJI));
}

void DrawLabelText(wxStaticText* label, const wxString& shown) {
    GtkWidget* widget = static_cast<GtkWidget*>(label->GetHandle());
    if (!widget || !GTK_IS_LABEL(widget)) return;
    // Plain text: no mnemonic and no markup, whatever the text holds.
    gtk_label_set_text(GTK_LABEL(widget), shown.utf8_str());
}

}  // namespace native
