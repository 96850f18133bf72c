/*
 * Reads the switch for automatic answers and records each answer given. NoteAutoAccepted gets the
 * user's name through ParticipantLabel, writes a translated sentence to the session log window,
 * then the raw kind, id and name to the client log. It only records: it does not look at the
 * switch.
 */
#include "logic/auto_accept.h"

#include <wx/intl.h>

#include "logic/core/conf_config.h"
#include "popups/session_log.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./ui_logic_layer/auto_accept";
}  // namespace

bool IsAutoAcceptOn() {
    long value = 0;
    // A missing parameter reads as 0 and so as off; every non-zero value counts as on.
    meetingdesk::ConfigHolder::Instance()->GetSession().ReadLong(wxT("/Properties/AutoAccept"),
                                                                 &value, 0L);
    return value != 0;
}

wxString ParticipantLabel(int userId) {
    wxString name;
    UserCollection* users = UserCollection::Instance();
    // The lookup below needs a loaded collection.
    users->EnsureLoaded();
    std::shared_ptr<IUser> user = users->GetUserById(userId);
    if (user->IsValid()) user->GetDisplayName(name);
    // An empty display name ends here too: id 42 gives "user 42", translated.
    return name.empty() ? wxString::Format(_("user %d"), userId) : name;
}

void NoteAutoAccepted(AutoAnswered what, int userId) {
    const wxString name = ParticipantLabel(userId);
    wxString line;
    switch (what) {
        case AutoAnswered::kSpeakInvitation:
            line = wxString::Format(
                _("Invitation to speak accepted automatically for %s (AutoAccept)"), name);
            break;
        case AutoAnswered::kPresenterInvitation:
            line = wxString::Format(
                _("Invitation to present accepted automatically for %s (AutoAccept)"), name);
            break;
        case AutoAnswered::kControlRequest:
            line = wxString::Format(
                _("Request of %s to control this computer accepted automatically (AutoAccept)"),
                name);
            break;
    }
    SessionInfoAddLine(line, 1);
    // The utf8_str() temporary lives until the call returns, so the pointer stays valid.
    HxLogWrite(kHxLogAction, kSource, __LINE__, "AutoAccept:[kind=%d, id=%d, name=%s]",
               static_cast<int>(what), userId, name.utf8_str().data());
}
