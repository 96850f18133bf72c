/*
 * Decides which commands the participant list's context menu offers for the selected users, builds
 * the menu and runs a chosen command. Load empties the menu, lets Compute set one flag per slot
 * from the conference mode, the local user's roles and the state of the selected users, and
 * appends items whose flag stands. RunParticipantMenuItem maps an item id to a request on the
 * presentation or, for host control, to a queued event. The flags and items belong to the last
 * Load, so a new selection needs a new call.
 */
#include "logic/participant_list_menu.h"

#include <wx/intl.h>
#include <wx/menu.h>

#include <memory>

#include "logic/core/conf_config.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/participant_list_model.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"

namespace {

// The slots of the items, by what they offer.
enum Slot : int {
    // The values are indexes into m_slots, so a new one must lie within its size. They don't set
    // the order of the menu, which is that of kItems.
    kInviteToSpeak = 0,
    kKickOut = 1,
    kGrant = 2,
    kRevoke = 3,
    kSetHost = 4,
    kSetCoHost = 5,
    kTakeHostControl = 6,
    kSetPresenter = 7,
    kTakePresenterControl = 8,
    kInviteToPresent = 9,
    kRequestControl = 10,
    kSetBoss = 13,
    // Compute clears it like the others, but no entry of kItems uses it, so its flag shows
    // nowhere.
    kUnused14 = 14,
    kSetParticipant = 15,
    kEnableRecording = 16,
    kChangeName = 17,
    kPrivateChat = 18,
};

struct Item {
    int slot;
    // The id goes to the menu and comes back to RunParticipantMenuItem; the slot serves only to
    // look up the flag.
    int id;
    const char* label;
    const char* bossLabel;  // the label in mode 3, when it differs
};

// In the order the menu shows them.
constexpr Item kItems[] = {
    {kSetHost, kMenuSetHost, wxTRANSLATE("Set as host"), wxTRANSLATE("Set as secretary")},
    {kTakeHostControl, kMenuTakeHostControl, wxTRANSLATE("Take host control..."),
     wxTRANSLATE("Take secretary control...")},
    {kSetBoss, kMenuSetBoss, wxTRANSLATE("Set as boss"), nullptr},
    {kSetCoHost, kMenuSetCoHost, wxTRANSLATE("Set as Co-host"), nullptr},
    {kTakePresenterControl, kMenuTakePresenterControl, wxTRANSLATE("Take presenter control"),
     nullptr},
    {kSetPresenter, kMenuSetPresenter, wxTRANSLATE("Set as presenter"), nullptr},
    {kInviteToPresent, kMenuInviteToPresent, wxTRANSLATE("Invite to present"), nullptr},
    {kInviteToSpeak, kMenuInviteToSpeak, wxTRANSLATE("Invite to speak"), nullptr},
    {kSetParticipant, kMenuSetParticipant, wxTRANSLATE("Set as participant"), nullptr},
    {kGrant, kMenuGrant, wxTRANSLATE("Grant"), nullptr},
    {kRevoke, kMenuRevoke, wxTRANSLATE("Revoke"), nullptr},
    {kRequestControl, kMenuRequestControl, wxTRANSLATE("Request to control computer"), nullptr},
    {kKickOut, kMenuKickOut, wxTRANSLATE("Kick Out"), nullptr},
    {kEnableRecording, kMenuEnableRecording, wxTRANSLATE("Enable recording"), nullptr},
    {kChangeName, kMenuChangeName, wxTRANSLATE("Change name"), nullptr},
    {kPrivateChat, kMenuPrivateChat, wxTRANSLATE("Private Chat"), nullptr},
};

bool AllowAllRecord() {
    // Starts as false, so that a read that writes nothing counts as off. The setting is asked for
    // on each call, so a change shows in the next menu.
    bool on = false;
    meetingdesk::ConfigHolder::Instance()->GetSession().ReadBool(wxT("/Properties/AllowAllRecord"),
                                                                 &on, false);
    return on;
}

// Recording is offered only to a user who has it neither granted nor excluded,
// and only while not everybody may record anyway.
bool MayEnableRecording(const IUser& user) {
    return !user.IsRecordingEnabled() && !user.IsRecordingExcluded() && !AllowAllRecord();
}

}  // namespace

// Starts with every slot on and mostly takes away: first by the local user's role, then by each
// selected user, last by the size of the selection. The own row switches kChangeName back on, so
// the role rules must come before the loop. Needs m_pPresentation, which Load tests.
void ParticipantListContextMenuLoader::Compute(const std::vector<int>& selection) {
    auto& s = m_slots;
    s.fill(true);
    auto clear = [&s](std::initializer_list<int> slots) {
        for (int slot : slots) s[static_cast<size_t>(slot)] = false;
    };
    const int mode = ConfStateHolder::Instance()->GetConfMode();
    const bool bossMode = mode == 3;
    const int own = m_pPresentation->GetSelfId();
    const std::shared_ptr<IUser> self = m_pPresentation->GetSelf();
    const bool selfHost = self->IsHost();
    const bool selfPresenter = self->IsPresenter();

    if (!selfHost) {
        clear({kInviteToSpeak, kKickOut, kGrant, kRevoke, kSetHost, kSetCoHost, kInviteToPresent,
               kSetBoss, kUnused14, kSetParticipant, kEnableRecording, kChangeName});
        // A presenter who is not host keeps this one, so that he can hand the role on.
        if (!selfPresenter) clear({kSetPresenter});
    }

    // A flag cleared for one user stays cleared for the whole selection. If a host selects one
    // speaking and one silent user, the first clears kInviteToSpeak and the second kRevoke, and
    // neither item is shown.
    for (const int id : selection) {
        if (id == own) {
            clear({kInviteToSpeak, kKickOut, kGrant, kRevoke, kSetHost, kSetCoHost, kSetPresenter,
                   kInviteToPresent, kRequestControl, kUnused14, kSetParticipant, kEnableRecording,
                   kPrivateChat});
            // Anyone may rename himself.
            s[kChangeName] = true;
        }
        const std::shared_ptr<IUser> user = m_pPresentation->GetUser(id);
        // For a user who is not valid, only the role and own-row rules count in this loop.
        if (!user->IsValid()) continue;
        if (user->IsSpeaking()) {
            clear({kInviteToSpeak});
            // Together with the branch for silent users: in mode 3 only the host keeps the request
            // for control, whether the user speaks or not; in other modes the user must be
            // speaking.
            if (bossMode && !selfHost) clear({kRequestControl});
        } else {
            clear({kRevoke});
            if (!(bossMode && selfHost)) clear({kRequestControl});
        }
        if (!user->IsRequestingToSpeak()) clear({kGrant});
        if (!user->CanBeSetAsParticipant()) clear({kSetParticipant});
        if (user->IsCoHost() || bossMode) clear({kSetCoHost});
        if (!MayEnableRecording(*user)) clear({kEnableRecording});
    }

    // Host control is for who is not host; presenter control outside mode 3
    // for who speaks or hosts without presenting.
    const bool takeHost = s[kTakeHostControl] && !selfHost;
    const bool takePresenter = !bossMode && !selfPresenter && (self->IsSpeaking() || selfHost);
    if (selection.size() == 1) {
        const int id = selection.front();
        const bool isOwn = id == own;
        const std::shared_ptr<IUser> user = m_pPresentation->GetUser(id);
        const bool speaking = user->IsSpeaking();
        s[kTakeHostControl] = takeHost;
        s[kTakePresenterControl] = s[kTakePresenterControl] && takePresenter;
        // Non-hosts have lost this slot already. A host in mode 3 keeps it for a user who is not
        // boss yet, himself included; in other modes it goes.
        if (s[kSetBoss]) s[kSetBoss] = bossMode && (isOwn ? !self->IsBoss() : !user->IsBoss());
        // A presenter needs a speaking user outside mode 3; in mode 3 he must be host, and the
        // user may be silent. A host who is not presenter needs a speaking user who isn't
        // presenting already.
        if (selfPresenter)
            s[kSetPresenter] = s[kSetPresenter] && (bossMode ? selfHost : speaking);
        else
            s[kSetPresenter] = s[kSetPresenter] && selfHost && speaking && !user->IsPresenter();
        // A speaking user, seen by a host who is not presenter, matches neither branch, and the
        // flag stays on. kSetPresenter is on as well then, and Load shows only that one.
        if (!selfHost || (selfPresenter && speaking) || isOwn || user->IsPresenter())
            s[kInviteToPresent] = false;
        else if (!speaking)
            s[kInviteToPresent] = true;
        if (user->IsValid() && !MayEnableRecording(*user)) s[kEnableRecording] = false;
    } else if (selection.empty()) {
        s[kTakeHostControl] = takeHost;
        s[kTakePresenterControl] = s[kTakePresenterControl] && takePresenter;
        // With nobody selected, only the two take-control items, where allowed, and private chat
        // are left.
        clear({kInviteToSpeak, kKickOut, kGrant, kRevoke, kSetCoHost, kUnused14, kSetParticipant,
               kChangeName});
        clear({kSetHost, kSetPresenter, kInviteToPresent, kRequestControl, kSetBoss,
               kEnableRecording});
    } else {
        // With several users, what can remain is inviting to speak, kicking out, granting,
        // revoking, co-host, participant and change name, as far as the loop left them on.
        clear({kTakeHostControl, kTakePresenterControl, kPrivateChat});
        clear({kSetHost, kSetPresenter, kInviteToPresent, kRequestControl, kSetBoss,
               kEnableRecording});
    }
}

bool ParticipantListContextMenuLoader::Load(const std::vector<int>& selection) {
    if (m_pMenu == nullptr || m_pPresentation == nullptr) return false;
    while (m_pMenu->GetMenuItemCount() > 0) m_pMenu->Destroy(m_pMenu->FindItemByPosition(0));
    // Must follow the null test above, since Compute uses m_pPresentation at once.
    Compute(selection);
    const bool bossMode = ConfStateHolder::Instance()->GetConfMode() == 3;
    for (const Item& item : kItems) {
        if (!m_slots[static_cast<size_t>(item.slot)]) continue;
        // Inviting to present is offered only where setting the presenter is not.
        if (item.slot == kInviteToPresent && m_slots[kSetPresenter]) continue;
        // wxTRANSLATE in the table only marks the text for the catalogue; the lookup happens in
        // wxGetTranslation below, in the language set at that moment.
        const char* label = bossMode && item.bossLabel != nullptr ? item.bossLabel : item.label;
        m_pMenu->Append(item.id, wxGetTranslation(label), wxString(), wxITEM_NORMAL);
    }
    return true;
}

// Returns what the presentation answers. Change name and private chat have no case, so their ids
// give false like an unknown one, and the caller has to deal with them itself.
bool RunParticipantMenuItem(ParticipantListPresentation* presentation, int itemId, int userId) {
    if (presentation == nullptr) return false;
    switch (itemId) {
        case kMenuKickOut:
            return presentation->KickOut(userId);
        case kMenuRevoke:
            return presentation->RevokeSpeak(userId);
        case kMenuInviteToSpeak:
            return presentation->InviteToSpeak(userId);
        case kMenuSetHost:
            return presentation->SetHost(userId);
        case kMenuGrant:
            return presentation->AllowSpeak(userId);
        case kMenuSetParticipant:
            return presentation->SetParticipant(userId);
        case kMenuSetBoss:
            return presentation->SetBoss(userId);
        case kMenuSetPresenter:
            return presentation->SetPresenter(userId);
        case kMenuTakePresenterControl:
            return presentation->RequestPresenter();
        case kMenuInviteToPresent:
            return presentation->InviteToPresent(userId);
        case kMenuRequestControl:
            return presentation->RequestControl(userId);
        case kMenuSetCoHost:
            return presentation->SetCoHost(userId);
        case kMenuEnableRecording:
            return presentation->EnableRecording(userId);
        case kMenuTakeHostControl: {
            wxEvtHandler* sink = ConfUIModelMediator::Instance()->GetEventSink();
            // Tested before the event is created, since wxQueueEvent takes ownership of it and
            // nothing else would delete it. True means only that the command was queued; it is
            // handled later, from the event loop.
            if (sink == nullptr) return false;
            wxQueueEvent(sink, new wxCommandEvent(wxEVT_MENU, kTakeHostControlCommand));
            return true;
        }
        default:
            return false;
    }
}
