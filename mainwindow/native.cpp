/*
 * Applies GTK-level settings that wx offers no call for, each through the native handle of a wx
 * control. Every function casts the handle to a GtkWidget, checks its GTK type and returns quietly
 * (false for UseThemeIcon) when there is no widget or it is of another kind. TakeFieldActivation
 * hands a heap copy of the callback to the signal, and GLib frees it through ForgetActivated.
 * HandleQueuedWindowEvents drains the whole GDK queue once, dispatching only the window-placement
 * events and requeuing the rest.
 */
#include "native.h"

#include <gtk/gtk.h>

#include <cstring>
#include <utility>
#include <vector>

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace native {

void TurnOffEmojiChooser(wxTextCtrl* field) {
    // A one-line text control is a GtkEntry.
    GtkWidget* widget = static_cast<GtkWidget*>(field->GetHandle());
    if (!widget || !GTK_IS_ENTRY(widget)) return;
    GtkEntry* entry = GTK_ENTRY(widget);
    // ORs the flag in, so hints already set on the entry are kept.
    gtk_entry_set_input_hints(entry, static_cast<GtkInputHints>(gtk_entry_get_input_hints(entry) |
                                                                GTK_INPUT_HINT_NO_EMOJI));
}

void DrawLabelText(wxStaticText* label, const wxString& shown) {
    GtkWidget* widget = static_cast<GtkWidget*>(label->GetHandle());
    if (!widget || !GTK_IS_LABEL(widget)) return;
    // Plain text: no mnemonic and no markup, whatever the text holds.
    gtk_label_set_text(GTK_LABEL(widget), shown.utf8_str());
}

std::uint32_t CurrentEventTime() { return gtk_get_current_event_time(); }

namespace {
using Activated = std::function<void()>;

// `activated` is the std::function that TakeFieldActivation allocated and connected with this
// handler.
void EntryActivated(GtkEntry* entry, gpointer activated) {
    // Instead of the entry's own handler, which presses the default button.
    g_signal_stop_emission_by_name(entry, "activate");
    (*static_cast<Activated*>(activated))();
}

// GLib calls this when the handler is disconnected or the widget is finalized, freeing the
// callback's copy exactly once.
void ForgetActivated(gpointer activated, GClosure* /*closure*/) {
    delete static_cast<Activated*>(activated);
}
}  // namespace

void TakeFieldActivation(wxTextCtrl* field, std::function<void()> activated) {
    GtkWidget* widget = static_cast<GtkWidget*>(field->GetHandle());
    if (!widget || !GTK_IS_ENTRY(widget)) return;
    // Each call connects one more handler with its own heap copy of `activated`, owned by the
    // connection from then on.
    g_signal_connect_data(widget, "activate", G_CALLBACK(EntryActivated),
                          new Activated(std::move(activated)), ForgetActivated, GConnectFlags(0));
}

void HandleQueuedWindowEvents() {
    std::vector<GdkEvent*> others;
    // Loops until the queue is empty (gdk_event_get returns null); each event returned belongs to
    // the caller and must be freed.
    while (GdkEvent* event = gdk_event_get()) {
        switch (event->type) {
            case GDK_CONFIGURE:
            case GDK_WINDOW_STATE:
            case GDK_EXPOSE:
            case GDK_DAMAGE:
            case GDK_MAP:
            case GDK_VISIBILITY_NOTIFY:
                gtk_main_do_event(event);
                gdk_event_free(event);
                break;
            default:
                others.push_back(event);
        }
    }
    // The queue was emptied above, so putting these back in collected order keeps their original
    // sequence.
    for (GdkEvent* event : others) {
        gdk_event_put(event);  // puts a copy
        gdk_event_free(event);
    }
}

bool HighContrastTheme() {
    // GTK_THEME ("name" or "name:variant") overrides the setting, as GTK
    // itself reads it.
    gchar* name = nullptr;
    // An unset or empty GTK_THEME falls back to the gtk-theme-name setting; both paths leave an
    // owned string for g_free.
    if (const gchar* chosen = g_getenv("GTK_THEME"); chosen && *chosen)
        name = g_strdup(chosen);
    else if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-theme-name", &name, nullptr);
    // A prefix match of 12 characters (the length of "HighContrast") also accepts
    // "HighContrastInverse" and a "HighContrast:dark" variant.
    const bool high = name && std::strncmp(name, "HighContrast", 12) == 0;
    g_free(name);
    return high;
}

bool LargeText() {
    GdkScreen* screen = gdk_screen_get_default();
    // GDK reports -1 when no resolution is set, which counts as not large; a 1.25 text scale gives
    // 120 dpi, which does.
    return screen && gdk_screen_get_resolution(screen) > 96.0;
}

void NameProgram(const char* id) {
    // The program name becomes the Wayland app_id, and the program class supplies the class part
    // of WM_CLASS.
    g_set_prgname(id);
    gdk_set_program_class(id);
}

void NameWindow(wxTopLevelWindow* window, const char* id) {
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (!widget || !GTK_IS_WINDOW(widget)) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_set_wmclass(GTK_WINDOW(widget), id, id);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

bool UseThemeIcon(wxTopLevelWindow* window, const char* name) {
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    // All checks run before anything is changed, so a false return leaves the window's icon as it
    // was.
    if (!widget || !GTK_IS_WINDOW(widget) || !theme || !gtk_icon_theme_has_icon(theme, name))
        return false;
    gtk_window_set_icon_name(GTK_WINDOW(widget), name);
    return true;
}

void NameByLabel(wxWindow* field, wxStaticText* label) {
    GtkWidget* widget = static_cast<GtkWidget*>(field->GetHandle());
    GtkWidget* labelWidget = static_cast<GtkWidget*>(label->GetHandle());
    if (!widget || !labelWidget || !GTK_IS_LABEL(labelWidget)) return;
    // The label's relation to the field (labelled-by, label-for) for a
    // screen reader's navigation, and the name it reads for the field.
    gtk_label_set_mnemonic_widget(GTK_LABEL(labelWidget), widget);
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    AtkObject* labelAccessible = gtk_widget_get_accessible(labelWidget);
    if (!accessible || !labelAccessible) return;
    // GetLabelText gives the label's text without mnemonic markers, so the reader does not speak
    // an "&".
    atk_object_set_name(accessible, label->GetLabelText().utf8_str());
    atk_object_add_relationship(accessible, ATK_RELATION_LABELLED_BY, labelAccessible);
    atk_object_add_relationship(labelAccessible, ATK_RELATION_LABEL_FOR, accessible);
}

}  // namespace native
