#pragma once
// The logic behind the data panel: the local screen share and the shares of
// others, the application-share viewer, the second video, file transfer,
// polls, remote-control input for the sharer, presenter mode and the screen
// marker. The visitors call its Ntf operations, other models send it
// cooperation commands, its presentation calls the plain ones. Registered as
// model 4 while it exists. GUI thread only.

#include <wx/string.h>
#include <wx/timer.h>

#include <memory>

#include "conference_engine/engine_records.h"
#include "logic/screen_share_object.h"
#include "logic/screen_share_timers.h"
#include "logic/view_model.h"

class MiscPanelPresentation;
class MarkerProcess;
class MiscPanelModel;
class IMiscView;
class wxPoint;
class wxSize;

// The name of the event that tells other programs of the suite that the
// client runs; held from the model's construction to the process end.
extern const char* const kConferenceRunningEventName;

// Rebuilds the panel's list of file-transfer partners every 20 s while the
// room is large, and once more after it became small again.
class UpdateFileTransferUserListTimer : public wxTimer {
public:
    static constexpr int kPeriodMs = 20000;
    static constexpr unsigned kLargeRoom = 50;
    explicit UpdateFileTransferUserListTimer(MiscPanelModel* model) : m_pModel(model) {}
    bool Start(int milliseconds = kPeriodMs, bool oneShot = wxTIMER_CONTINUOUS) override {
        return wxTimer::Start(milliseconds, oneShot);
    }
    void Stop() override { wxTimer::Stop(); }
    void Notify() override;
    int GetPendingRebuilds() const { return m_nPending; }

private:
    MiscPanelModel* m_pModel;
    int m_nPending = 0;
};

class MiscPanelModel : public AbsViewModel {
public:
    MiscPanelModel();
    ~MiscPanelModel() override;
    MiscPanelModel(const MiscPanelModel&) = delete;
    MiscPanelModel& operator=(const MiscPanelModel&) = delete;

    void Detach() override;                                     // 1
    void ExecuteCommand(ICmdArgs* /*args*/) override {}         // 2
    void DoCooperation(ICmdArgs* args) override;                // 3
    void OnModeChanged(int mode) override;                      // 14
    void OnPresenterChanged(int userId, bool gained) override;  // 16
    void UpdateButtonState(int index, int state) override;      // 21

    virtual void SetPresentation(MiscPanelPresentation* presentation);  // 24
    virtual void ParticipantEnterNtf(int userId);                       // 25
    virtual void ParticipantExitNtf(int userId);                        // 26
    virtual void ParticipantsStateChangedNtf();                         // 27
    virtual void FileTransNtf(int userId, int fileId, const wxString& fileName, int size,
                              const wxString& url);                                         // 28
    virtual void FileTransProgressNtf(int first, int second, int userId, int third);        // 29
    virtual void CancelFileTransNtf(int userId, int fileId);                                // 30
    virtual void EnableStartSecondEyeNtf(bool ok, int a, int b, int c = 0, int d = 0);      // 31
    virtual void SetSecondEyeDuration(int a, int seconds);                                  // 32
    virtual void SetSecondEyeDurationText(const wxString& text);                            // 33
    virtual bool RenderSecondEyeVideoNtf(const tagSecondEyeVideoData* frame);               // 34
    virtual void OpenSecondEyeViewSideNtf(int userId, int a, int b, int c = 0, int d = 0);  // 35
    virtual void StopSecondEyeViewSideNtf(int value);                                       // 36
    virtual void SecondEyePlayingProgressNtf(int seconds);                                  // 37
    virtual void SecondEyeAudioMeterNtf(float level);                                       // 38
    virtual void SecondEyeSpeakerVolumeNtf(int volume);                                     // 39
    virtual void PresenterTabItemChangedNtf(int item);                                      // 40
    // The picture record's values: the picture, its length and two values.
    virtual void DrawScreenShareVideoNtf(const void* picture, int length, int first,
                                         int second);            // 41
    virtual void SetPendingGrant(int userId);                    // 42
    virtual void ScreenHolderChangedNtf(int userId, bool flag);  // 43
    virtual void EnableStartingAppShareNtf(bool allowed);        // 44
    virtual void OpenAppShareViewerNtf(int userId);              // 45
    virtual void CloseAppShareViewerNtf(int userId);             // 46
    virtual void ShowAppShareViewerNtf(int value);               // 47
    virtual void FullAppShareViewNtf(bool flag);                 // 48
    virtual void RestoreScreenShareEncodingSizeNtf();            // 49
    virtual void ModeratorChangedNtf(int userId, bool isHost);   // 50

    void OnEnterConference(int value);
    void ShowPoll(int voterId, int pollId);
    bool SendPollRefresh(int pollId);
    bool StartScreenShare();
    void OnScreenShareResult(const ScreenShareStruct& description, bool ok);
    bool StopScreenShare();
    void FlushCommandCache();
    void StartShareFor(const ScreenShareStruct& description, int sharerId);
    bool GrantScreenControl(int userId);
    bool CommandSlot25ForSelf();
    bool CommandSlot26On();
    bool CommandSlot26Off();
    bool CommandSlot69(int value);
    bool CommandSlot59(int userId, const wxString& fileName, int value, const wxString& url,
                       const std::vector<uint16_t>& receivers);
    bool CommandSlot60(int a, int b, int c);
    bool CancelFileTransfer(int userId, int fileId);
    bool SetCommand31(bool on);
    bool CommandSlot36(float position);
    bool CommandSlot34(bool on);
    bool CommandSlot33(bool on);
    bool SetSecondVideoVolume(float volume);
    bool StopSecondVideo();
    bool SetPresenterMode(int mode);
    void PostFrameCommand12();
    static bool ToTenThousandths(const wxPoint& point, const wxSize& size, wxPoint& out);
    bool SendMouseMessage(const tag_MouseMsg& record, int value);
    bool SendKeyMessage(const tag_KeyboardMsg& record, int value);
    // The record's four 32-bit values go by address and come back changed.
    bool ScreenShareObjectOp1(int32_t (&record)[4]);
    bool ScreenShareObjectOp2(int32_t (&record)[4]);
    bool ControllerSlot56(int32_t (&record)[4]);
    bool ControllerSlot57(int32_t (&record)[4]);
    void StartMarker();
    void StopMarker();
    // Whether the marker tool's process runs (started and not ended).
    [[nodiscard]] bool MarkerRuns() const;
    void RebuildFileTransferUsers();
    void ForwardHostChangedCmd(ICmdArgs* args);

    // The marker process tells the panel that the tool ended.
    void OnMarkerEnded();

    MiscPanelPresentation* GetPresentation() const { return m_pPresentation; }
    size_t GetCooperationCommandCount() const { return m_cooperation.Size(); }
    bool IsScreenShareDrawn() const { return m_bScreenShareDrawn; }
    int GetPendingGrant() const { return m_nPendingGrant; }
    const ScreenShareStruct* GetShareDescription() const { return m_pShareDescription.get(); }
    UpdateFileTransferUserListTimer* GetFileTransferTimer() const {
        return m_pFileTransferTimer.get();
    }
    const std::shared_ptr<MarkerProcess>& GetMarkerProcess() const { return m_pMarker; }
    // Whether the process holds the running-client event (opened by the first model).
    static bool HoldsSessionEvent();
    bool HoldsDesktop() const { return m_desktop != nullptr; }
    // The timers this model started and that have not fired yet.
    PendingTimers& GetPendingTimers() { return m_pending; }
    // The marker tool: "marker" in the program folder.
    static wxString GetMarkerPath();

private:
    void Cooperation14(AbsCmdArgs* args);
    void Cooperation16(AbsCmdArgs* args);
    void Cooperation17(AbsCmdArgs* args);
    void Cooperation21(ICmdArgs* args);
    IMiscView* View() const;
    int TakePendingGrant();
    // The frame model's button-state command 13 (button, state).
    void SendButtonState(int button, int state);
    // Replays one command the cache holds (the frame runs it now); false
    // when the cache was empty.
    bool ReplayCachedCommand();
    bool LocalUserLeads();

    MiscPanelPresentation* m_pPresentation = nullptr;
    DesktopHolder m_desktop;
    CooperationCommandStore m_cooperation;
    bool m_bScreenShareDrawn = false;
    int m_nPendingGrant = 0;
    std::unique_ptr<ScreenShareStruct> m_pShareDescription;
    std::shared_ptr<MarkerProcess> m_pMarker;
    std::unique_ptr<UpdateFileTransferUserListTimer> m_pFileTransferTimer;
    bool m_bMinimizedAtShareStart = false;
    // Declared last: the timers go before anything they could reach.
    PendingTimers m_pending;
};
