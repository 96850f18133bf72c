/*
 * Turns a double click on the text into a command event queued for the parent.
 */
#include "controls/click_text_control.h"

namespace player {

wxBEGIN_EVENT_TABLE(CClickTextControl, wxGenericStaticText)
    EVT_LEFT_DCLICK(CClickTextControl::OnLeftDoubleClick)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(CClickTextControl, wxGenericStaticText);

CClickTextControl::CClickTextControl(wxWindow* parent, wxWindowID id, const wxString& label,
                                     const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name)
    : wxGenericStaticText(parent, id, label, pos, size, style, name) {}

void CClickTextControl::OnLeftDoubleClick(wxMouseEvent& event) {
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent clicked(wxEVT_COMMAND_LEFT_DCLICK, parent->GetId());
        // The event's id is the parent's, so the event object is what tells which text was
        // clicked.
        clicked.SetEventObject(this);
        // Posting queues a copy, so the parent's handler runs after this mouse handler has
        // returned.
        wxPostEvent(parent, clicked);
    }
    event.Skip();
}

}  // namespace player
