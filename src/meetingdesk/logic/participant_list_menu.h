#pragma once
// The participant list's context menu: which items it offers for the users
// selected in the list, by the local user's roles, the selected users' states
// and the conference mode, and what each chosen item does. GUI thread only.

#include <array>
#include <vector>

class wxMenu;
class IViewPresentation;
class ParticipantListPresentation;

enum ParticipantMenuItem : int {
    kMenuKickOut = 13050,
    kMenuRevoke = 13051,
    kMenuInviteToSpeak = 13052,
    kMenuSetHost = 13053,
    kMenuGrant = 13054,
    kMenuSetParticipant = 13055,
    kMenuSetBoss = 13056,
    kMenuSetPresenter = 13057,
    kMenuTakePresenterControl = 13058,
    kMenuInviteToPresent = 13059,
    kMenuTakeHostControl = 13060,
    kMenuRequestControl = 13061,
    kMenuSetCoHost = 13062,
    kMenuEnableRecording = 13063,
    kMenuChangeName = 13064,
    kMenuPrivateChat = 13065,
};

// The frame's "Take Host Control..." command, which item 13060 posts.
constexpr int kTakeHostControlCommand = 10103;

// Built on the stack for one menu; neither the menu nor the presentation is
// owned.
class ParticipantListContextMenuLoader {
public:
    static constexpr int kSlotCount = 19;

    ParticipantListContextMenuLoader(wxMenu* menu, IViewPresentation* presentation)
        : m_pMenu(menu), m_pPresentation(presentation) {}

    // Empties the menu and fills it with the items the selection allows, in
    // their fixed order. True.
    bool Load(const std::vector<int>& selection);
    // Per slot, whether its item is offered (after Load).
    const std::array<bool, kSlotCount>& GetSlots() const { return m_slots; }

private:
    void Compute(const std::vector<int>& selection);

    wxMenu* m_pMenu;
    IViewPresentation* m_pPresentation;
    std::array<bool, kSlotCount> m_slots{};
};

// Carries out a chosen item for the user: the presentation's operation, or,
// for 13060, the frame's host-control command posted to the mediator's event
// sink. False for the items the panel opens windows for itself (change name,
// private chat), for an unknown item, and when the operation failed.
bool RunParticipantMenuItem(ParticipantListPresentation* presentation, int itemId, int userId);
