#pragma once
// The most characters a text control takes, multi-line controls included. GTK's
// text view has no maximum length of its own (the toolkit's SetMaxLength reaches
// only single-line entries), so the limit stands in the insertion itself, for
// entries as well: text typed, pasted or set that would pass it is cut to the room
// left, its first part kept, and the bell rings, as a field with a maximum length
// does; the caret ends after what was kept. A program bounds a field by the length
// its file reader accepts, so that nothing written into it makes the file unreadable.

#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstddef>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace v7::common {

#ifdef __WXGTK__
namespace detail {

// The bytes of `text` (of `length` bytes) that fit into `room` characters, or -1
// when all of it fits.
inline gint BytesThatFit(const gchar* text, gint length, glong held, glong most) {
    const glong room = held < most ? most - held : 0;
    if (g_utf8_strlen(text, length) <= room) return -1;
    return static_cast<gint>(g_utf8_offset_to_pointer(text, room) - text);
}

// Both run before the control's own insertion; `limit` carries the maximum length.
// The part that fits goes in by the same road (and passes there); the control moves
// the caller's place past it, as the caller of the insertion expects.
inline void LimitViewInsertion(GtkTextBuffer* buffer, GtkTextIter* location, gchar* text,
                               gint length, gpointer limit) {
    const gint kept = BytesThatFit(text, length, gtk_text_buffer_get_char_count(buffer),
                                   static_cast<glong>(GPOINTER_TO_SIZE(limit)));
    if (kept < 0) return;
    g_signal_stop_emission_by_name(buffer, "insert-text");
    wxBell();
    if (kept > 0) gtk_text_buffer_insert(buffer, location, text, kept);
}

inline void LimitEntryInsertion(GtkEditable* editable, gchar* text, gint length, gint* position,
                                gpointer limit) {
    const gint kept = BytesThatFit(text, length, gtk_entry_get_text_length(GTK_ENTRY(editable)),
                                   static_cast<glong>(GPOINTER_TO_SIZE(limit)));
    if (kept < 0) return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    wxBell();
    if (kept > 0) gtk_editable_insert_text(editable, text, kept, position);
}

}  // namespace detail
#endif

// Keeps `control` at no more than `most` characters from now on, whoever writes
// into it (the user or SetValue, WriteText, AppendText).
inline void LimitTextLength(wxTextCtrl& control, std::size_t most) {
#ifdef __WXGTK__
    GtkWidget* widget = control.GetConnectWidget();
    if (widget && GTK_IS_TEXT_VIEW(widget)) {
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)), "insert-text",
                         G_CALLBACK(detail::LimitViewInsertion), GSIZE_TO_POINTER(most));
        return;
    }
    if (widget && GTK_IS_ENTRY(widget)) {
        g_signal_connect(widget, "insert-text", G_CALLBACK(detail::LimitEntryInsertion),
                         GSIZE_TO_POINTER(most));
        return;
    }
#endif
    control.SetMaxLength(static_cast<unsigned long>(most));
}

}  // namespace v7::common
