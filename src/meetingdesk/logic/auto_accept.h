#pragma once
// The conference parameter AutoAccept answers invitations to speak and to
// present and requests to control the screen without asking the user. Such an
// answer is never silent: each one leaves a line in the session log window
// and in the client's log naming the user it concerns.

#include <wx/string.h>

enum class AutoAnswered {
    kSpeakInvitation,
    kPresenterInvitation,
    kControlRequest,
};

// Read from the conference parameters on every question.
bool IsAutoAcceptOn();

// The shown name of a participant, or "user <id>" for one the collection
// does not know.
wxString ParticipantLabel(int userId);

// The session-log and log lines of one automatic answer: the local user for
// the invitations, the asking user for a control request.
void NoteAutoAccepted(AutoAnswered what, int userId);
