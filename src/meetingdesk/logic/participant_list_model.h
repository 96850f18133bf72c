#pragma once
// The participant list of the side panel (model id 3): the model turns the
// user's actions on participants into engine commands, reacts to the
// participant notifications the visitors hand it and keeps the panel's list
// fresh; the presentation logs each action and forwards it, and talks to the
// panel through IParticipantListView. In custom sessions of the kind "ZEL" a
// host change is announced again once a second by ZELHostChangeTrigger.
// Every engine call is skipped while its interface is null, every call into
// the presentation while there is none. GUI thread only.

#include <wx/string.h>
#include <wx/timer.h>

#include <memory>

#include "logic/view_model.h"

class ChatMsg;
class ParticipantListPresentation;

// The side panel as the participant list's presentation drives it; the
// operations keep their order. 2, 3 and 5 are never called.
class IParticipantListView {
public:
    virtual ~IParticipantListView() = default;
    virtual void ReloadUserList() = 0;                                                  // 1
    virtual void UnusedOperation2(int value) = 0;                                       // 2
    virtual void UnusedOperation3(int value) = 0;                                       // 3
    virtual void ReceiveChat(int senderId, int privateFlag, const wxString& text) = 0;  // 4
    virtual void UnusedOperation5(int a, int b) = 0;                                    // 5
    virtual void RefreshUserList() = 0;                                                 // 6
    // Draws the list again to show a new request (to speak or to control).
    virtual void RedrawUserList() = 0;                           // 7
    virtual void HostChangedEvent(int userId, bool isHost) = 0;  // 8
    // The boss's view with its black-list marks, on or off.
    virtual void SetBossView(bool on) = 0;  // 9
};

// The frame's process-wide privilege switch, off at start; the frame's hidden
// command toggles it (and notes each change), the participant list reads it.
bool IsPrivilegeModeOn();
void SetPrivilegeMode(bool on);

// Announces one host change to the panel and to the misc panel model once a
// second, ten times at most in its life.
class ZELHostChangeTrigger : public wxTimer {
public:
    static constexpr int kIntervalMs = 1000;
    static constexpr int kMaxRounds = 10;

    ZELHostChangeTrigger(ParticipantListPresentation* presentation, int userId, bool isHost)
        : m_pPresentation(presentation), m_nUserId(userId), m_bIsHost(isHost) {}

    // The change announced from the next tick on.
    void Replace(int userId, bool isHost) {
        m_nUserId = userId;
        m_bIsHost = isHost;
    }
    void SetPresentation(ParticipantListPresentation* presentation) {
        m_pPresentation = presentation;
    }
    void Notify() override;

    int GetRounds() const { return m_nRounds; }
    int GetUserId() const { return m_nUserId; }
    bool IsHost() const { return m_bIsHost; }

private:
    int m_nRounds = 0;
    ParticipantListPresentation* m_pPresentation;  // not owned
    int m_nUserId;
    bool m_bIsHost;
};

class ParticipantListModel : public AbsViewModel {
public:
    // The cooperation command by which the misc panel model promotes a user.
    static constexpr int kPromoteUserCmd = 20;
    // The cooperation command of a host change to the misc panel model.
    static constexpr int kHostChangedCmd = 21;
    // The cooperation command that locks a user's video window.
    static constexpr int kLockVideoWindowCmd = 11;

    ParticipantListModel();
    ~ParticipantListModel() override;
    ParticipantListModel(const ParticipantListModel&) = delete;
    ParticipantListModel& operator=(const ParticipantListModel&) = delete;

    // ---- IViewModel / AbsViewModel --------------------------------------
    // Forgets the presentation, resets the request counts, stops the trigger.
    void Detach() override;
    void ExecuteCommand(ICmdArgs* /*args*/) override {}
    void DoCooperation(ICmdArgs* args) override { m_cooperation.Run(args); }
    // The frame model's answer; false without one.
    bool CheckCapability(int kind, int value) override;
    void OnModeChanged(int mode) override;
    // Refreshes the list, redraws it for a new request the local user must
    // answer and sets the boss view.
    void OnUsersStateChanged(int unused) override;
    void UpdateButtonState(int /*index*/, int /*state*/) override {}

    // ---- the model's own operations ------------------------------------
    // Keeps the presentation when it is the participant list's; null otherwise.
    virtual void SetPresentation(IViewPresentation* presentation);
    virtual void ParticipantEnterNtf(int userId);
    virtual void ParticipantExitNtf(int userId);
    virtual void ChatNtf(const ChatMsg& chat);
    virtual void ModeratorChangedNtf(int userId, bool isHost);
    // In mode 3, for the boss: the panel shows the black-list marks.
    virtual void RefreshBossView();
    virtual bool SetPresenter(int userId);
    virtual bool InviteToPresent(int userId);
    virtual bool SetHost(int userId);
    virtual bool RevokeSpeak(int userId);
    virtual bool SetParticipant(int userId);
    virtual bool SetCoHost(int userId);
    virtual bool EnableRecording(int userId);
    // Sets a user's name; an empty name for the local user is the configured
    // display name.
    virtual bool RestoreOriginalUserNameNtf(int userId, const wxString& name);
    virtual bool KickOut(int userId);
    virtual bool InviteToSpeak(int userId);
    // With the privilege switch on, a host asks the user's client for control
    // (a question there, never a grant) and gets false; otherwise the engine's
    // request to control that user's screen.
    virtual bool RequestControl(int userId);
    virtual bool AllowSpeak(int userId);
    virtual bool SetBoss(int userId);
    // A list entry was activated: grant, invite or lock by the roles.
    virtual bool ActivateUser(int userId);
    virtual bool SendChat(int userId, const wxString& text);
    // The floor for the user alone: every other speaking non-boss user loses it.
    bool AllowSpeakExclusively(int userId);
    void OnPromoteUserCmd(AbsCmdArgs* args);

    ParticipantListPresentation* GetPresentation() const { return m_pPresentation; }
    const ZELHostChangeTrigger* GetTrigger() const { return m_pTrigger.get(); }
    ZELHostChangeTrigger* GetTrigger() { return m_pTrigger.get(); }
    int GetSpeakRequestCount() const { return m_nSpeakRequests; }
    int GetControlRequestCount() const { return m_nControlRequests; }

private:
    bool IsBossView();

    ParticipantListPresentation* m_pPresentation = nullptr;
    CooperationCommandStore m_cooperation;
    int m_nControlRequests = 0;
    int m_nSpeakRequests = 0;
    std::unique_ptr<ZELHostChangeTrigger> m_pTrigger;
};

// Between the side panel and the participant list model. The view's calls
// (the user's actions) are logged and forwarded to the model; the model's
// calls go on to the view. Each does nothing (false) without its target.
class ParticipantListPresentation
    : public TViewPresentation<IParticipantListView, ParticipantListModel> {
public:
    void OnGainPresenter() override {}
    void OnLosePresenter() override {}

    // ---- from the model to the view -------------------------------------
    void ReloadUserListEvent();
    void UserEnteredEvent(const std::shared_ptr<IUser>& /*user*/) {}
    void ReceiveChatEvent(int senderId, int privateFlag, const wxString& text);
    void RefreshUserListEvent();
    void RedrawUserListEvent();
    void HostChangedEvent(int userId, bool isHost);
    void SetBossViewEvent(bool on);

    // ---- the user's actions, to the model -------------------------------
    bool InviteToSpeak(int userId);
    bool RequestPresenter();
    bool SetPresenter(int userId);
    bool InviteToPresent(int userId);
    bool TakeHostControl();
    bool SetHost(int userId);
    bool RevokeSpeak(int userId);
    bool SetParticipant(int userId);
    bool SetCoHost(int userId);
    bool KickOut(int userId);
    bool RaiseHand();
    bool LowerHand();
    bool AllowSpeak(int userId);
    bool SetBoss(int userId);
    bool ActivateUser(int userId);
    bool SendChat(int userId, const wxString& text);
    // Asks the model; the answer is always false.
    bool RequestControl(int userId);
    bool EnableRecording(int userId);
    bool SetUserName(int userId, const wxString& name);

private:
    // One level-3 log line of a user action on a participant.
    void LogAction(const char* action, int userId);
};
