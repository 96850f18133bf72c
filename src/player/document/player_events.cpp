#include "document/player_events.h"

namespace player {

void QueueCommandEvent(wxEvtHandler* target, int id, int value, const wxString& text,
                       wxClientData* data) {
    if (!target) {
        delete data;
        return;
    }
    auto* event = new wxCommandEvent(wxEVT_MENU, id);
    event->SetInt(value);
    event->SetExtraLong(0);
    // A copy of its own, since the event may cross to another thread.
    event->SetString(wxString(text.wc_str()));
    event->SetClientObject(data);
    target->QueueEvent(event);
}

}  // namespace player
