/*
 * Builds synthetic GDK key, button and delete events and queues them with gdk_event_put. Each
 * event takes its own reference on its target GdkWindow, and gdk_event_free gives that reference
 * up again. When the display has no default seat, events go out without a device.
 */
#include "native_input.h"

#include <wx/window.h>

#include <gtk/gtk.h>

namespace {

GdkWindow* TopGdkWindow(wxWindow* topLevel) { return gtk_widget_get_window(topLevel->GetHandle()); }

GdkSeat* Seat() { return gdk_display_get_default_seat(gdk_display_get_default()); }

// Puts `event` at the end of the queue and frees it.
void Put(GdkEvent* event) {
    gdk_event_put(event);
    gdk_event_free(event);
}

}  // namespace

void PutKeyPress(wxWindow* topLevel) {
    GdkDevice* keyboard = Seat() ? gdk_seat_get_keyboard(Seat()) : nullptr;
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // The reference is the event's own, so freeing the event does not drop the toolkit's hold
        // on the window.
        event->key.window = GDK_WINDOW(g_object_ref(TopGdkWindow(topLevel)));
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = GDK_KEY_a;
        event->key.hardware_keycode = 38;  // "a" on a PC keyboard
        if (keyboard) gdk_event_set_device(event, keyboard);
        Put(event);
    }
}

void PutClick(wxWindow* window, int x, int y) {
    GdkDevice* pointer = Seat() ? gdk_seat_get_pointer(Seat()) : nullptr;
    // The drawing window is preferred, so that (x, y) are taken relative to the area the control
    // draws in; the widget's own window is used when there is none.
    GdkWindow* target = window->GTKGetDrawingWindow();
    if (!target) target = gtk_widget_get_window(window->GetHandle());
    for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(target));
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = x;
        event->button.y = y;
        event->button.button = 1;
        if (pointer) gdk_event_set_device(event, pointer);
        Put(event);
    }
}

void PutCloseRequest(wxWindow* topLevel) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(TopGdkWindow(topLevel)));
    Put(event);
}
