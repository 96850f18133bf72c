/*
 * Vetoes input before it reaches the control: LimitTyping binds a key and a paste handler, and
 * both ask Room at that moment how much still fits.
 */
#include "field_limit.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>

namespace {

// Characters the user may still add: the limit less what stays of the text
// once a selection is replaced.
long Room(const wxTextCtrl* field, long length) {
    long from = 0;
    long to = 0;
    field->GetSelection(&from, &to);
    const long kept = static_cast<long>(field->GetValue().length()) - (to - from);
    // Negative when a loaded text is already too long: limit 10, 12 characters, 1 selected gives
    // 10 - 11 = -1.
    return length - kept;
}

bool InsertsText(const wxKeyEvent& event) {
    if (event.HasAnyModifiers() && !event.ShiftDown()) return false;
    const wxChar key = event.GetUnicodeKey();
    return key != WXK_NONE && key >= 32 && key != WXK_DELETE;
}

}  // namespace

void LimitTyping(wxTextCtrl* field, int length) {
    field->Bind(wxEVT_CHAR, [field, length](wxKeyEvent& event) {
        if (InsertsText(event) && Room(field, length) <= 0) return;  // swallowed
        event.Skip();
    });
    field->Bind(wxEVT_TEXT_PASTE, [field, length](wxClipboardTextEvent& event) {
        wxString pasted;
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data)) pasted = data.GetText();
            wxTheClipboard->Close();
        }
        const long room = Room(field, length);
        if (static_cast<long>(pasted.length()) <= room) {
            event.Skip();
            return;
        }
        // Without Skip the control's own paste does not run, so the cut text goes in once;
        // WriteText replaces the selection that Room counted as free.
        if (room > 0) field->WriteText(pasted.Left(static_cast<size_t>(room)));
    });
}
