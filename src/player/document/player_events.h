// The numbered command events by which the unpacker and the packer report to the
// player's windows. They are queued, so they may be sent from any thread.
#pragma once

#include <wx/clntdata.h>
#include <wx/event.h>
#include <wx/string.h>

namespace player {

// Unpacking: int = percentage 0 to 100 with the work folder as a wxStringClientData
// that the receiver deletes, or -1 with the message as the event's text.
inline constexpr int kExtractProgressEventId = 11001;
// Packing a save: int = percentage 0 to 100.
inline constexpr int kSaveProgressEventId = 11014;

// Queues a menu command event with that id, int and text to target; the receiver owns
// data. Nothing without a target (data is then deleted).
void QueueCommandEvent(wxEvtHandler* target, int id, int value, const wxString& text = wxString(),
                       wxClientData* data = nullptr);

}  // namespace player
