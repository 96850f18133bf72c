#pragma once
// The main window's model (model id 1): it reacts to the session-wide engine
// notifications the visitors hand it (channel states, entering and leaving,
// lost channels, roles, participants, invitations, multicast), keeps the
// frame's buttons and menus in step, writes the conference log, talks to the
// engine through the mediator's interfaces and tells its presentation what to
// show. Every engine call is skipped while its interface is null, every call
// into the presentation while there is none. GUI thread only.

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>

#include "conference_engine/engine_records.h"
#include "logic/record_repairer.h"
#include "logic/ui_frame_helper.h"
#include "logic/view_model.h"

class FramePresentation;
class ConnectionParaAdvisor;
class EnterConferenceMsgArg;

// Posted (queued) to the mediator's event sink when an engine channel is
// lost: id -1, the text " channel disconnected.\r\n" after the channel's name
// as the string, the channel number as the integer.
wxDECLARE_EVENT(EVT_CHANNEL_LOST, wxCommandEvent);
// Processed at once by the mediator's event sink: the frame's app-bar event;
// the integer 2 asks the frame to close its share view.
wxDECLARE_EVENT(EVT_FRAME_APP_BAR, wxCommandEvent);

// 0: the translated "auto"; the menu's rates 32 to 768 as the number; 1024,
// 1228, 1538, 2048 as "1M", "1.2M", "1.5M", "2M"; anything else "Auto".
wxString BitRateText(int kbps);

// "<width>x<height> " followed by BitRateText and its unit: "kbps" up to 1023,
// "bps" above (the text then already carries the M), e.g. "640x480 1.5Mbps".
wxString SelfVideoInfoText(int width, int height, int kbps);

class FrameModel : public AbsViewModel, public IButtonStateSink {
public:
    FrameModel();
    ~FrameModel() override;
    FrameModel(const FrameModel&) = delete;
    FrameModel& operator=(const FrameModel&) = delete;

    // ---- IViewModel / AbsViewModel --------------------------------------
    void Detach() override;
    // Command 9 changes the conference mode (then the layout again), 10
    // applies a layout's video parameters; others nothing.
    void ExecuteCommand(ICmdArgs* args) override;
    void DoCooperation(ICmdArgs* args) override;
    // True for kind 1.
    bool CheckCapability(int kind, int value) override;
    void OnModeChanged(int mode) override;
    void OnUsersStateChanged(int unused) override;
    void OnPresenterChanged(int userId, bool gained) override;
    // States 2, 3: check look; 6, 7: tool look (6 on); others the command
    // state (4 disable, 5 enable). Then the local video line. Nothing without
    // a presentation.
    void UpdateButtonState(int index, int state) override;

    // ---- the model's own operations, in table order ---------------------
    virtual void SetPresentation(FramePresentation* presentation);                  // 24
    virtual void DistributeCommandCmd(ICmdArgs* args);                              // 25
    virtual void ReopenSecondVideoCmd(ICmdArgs* args);                              // 26
    virtual void ButtonStateCmd(ICmdArgs* args);                                    // 27
    virtual bool EnableLocalAudio(bool on);                                         // 28
    virtual bool EnableLocalVideo(bool on);                                         // 29
    virtual bool SetSpeakerOn(bool on);                                             // 30
    virtual bool SetSpeakerVolume(int volume);                                      // 31
    virtual bool SetMicVolume(int volume);                                          // 32
    virtual bool SetAudioLevel(int value);                                          // 33
    virtual bool ShowAudioDeviceSettings();                                         // 34
    virtual bool ShowVideoDeviceSettings(void* parentWindow);                       // 35
    virtual bool OpenSharedDocument(const wxString& path);                          // 36
    virtual bool ShareOtherApplication();                                           // 37
    virtual bool CloseAppShare();                                                   // 38
    virtual bool StartRegionShare(bool windowMode);                                 // 39
    virtual bool UpdateShareCapture(bool fullWidth, const wxRect& rect, bool fit);  // 40
    virtual void StartControllerShare();                                            // 41
    virtual void StopControllerShare();                                             // 42
    virtual bool ChangeViewVideo(int32_t size);                                     // 43
    // Without a controller false; else the controller's leave and true.
    virtual bool LeaveConference();                            // 44
    virtual bool ToggleAttention();                            // 45
    virtual bool SendHostCommand0();                           // 46
    virtual bool TransferHost(int userId);                     // 47
    virtual bool DisableLocalVideo();                          // 48
    virtual bool DisableLocalAudio();                          // 49
    virtual bool ChangeCaptureSize(int32_t size, int layout);  // 50
    // kind 0 accepts the presenter invitation, 1 the speak invitation, any
    // other kind stops the screen share.
    virtual bool AnswerInvitation(int value, int kind);                       // 51
    virtual bool Record(int action);                                          // 52
    virtual bool ShowNameTag(int on, int b, int c, int d);                    // 53
    virtual bool CanClose(int value);                                         // 54
    virtual void RelayNtf(int kind, int value, int flag);                     // 55
    virtual void SpeakerChangedNtf(int userId, bool speaking);                // 56
    virtual void HandUpStatusChangedNtf(int userId, bool raised);             // 57
    virtual void ModeratorChangedNtf(int userId, bool gained);                // 58
    virtual void ChannelConnectionNtf(const ConnectionParaAdvisor& channel);  // 59
    // True when the conference was entered; a null record is refused.
    virtual bool EnterConferenceNtf(const EnterConferenceMsgArg* record);                // 60
    virtual void DisconnectedNtf(int channel);                                           // 61
    virtual void ExitConferenceNtf(int reason);                                          // 62
    virtual void InviteToPresenterNtf();                                                 // 63
    virtual void InviteSpeakerNtf();                                                     // 64
    virtual void ParticipantEnterNtf(int userId);                                        // 65
    virtual void ParticipantExitNtf(int userId);                                         // 66
    virtual void AudioMeterNtf(int level);                                               // 67
    virtual void ParticipantCheckNtf(int userId, const wxString& name, bool checkedIn);  // 68
    virtual void AudioDeviceNtf(int kind, int value);                                    // 69
    virtual void GetNetworkInfo(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e,
                                int32_t* f,
                                int32_t* g);               // 70
    virtual void EnableStartingAppShareNtf(bool allowed);  // 71
    virtual void UnusedOperation72(int /*value*/) {}       // 72
    virtual void UnusedOperation73(int /*value*/) {}       // 73

    // ---- session helpers ------------------------------------------------
    // The cooperation value to the pipe (kind 65); nothing for null args.
    void NotifyCommandValue(ICmdArgs* args);
    // A plain line of the session window; the kind only says who asks.
    void ShowNotice(int kind, const wxString& text);
    // States 0-3 write their line to the session window; others nothing.
    void OnMulticastState(const tag_MulticastConnInfo& state);
    // For the local user only: the recorder follows the remote audio state.
    void OnRemoteAudioState(int userId, bool on);

    // ---- local devices --------------------------------------------------
    bool InitAudio();
    bool InitVideo();
    void RefreshDeviceCommands();
    bool SetRecorderAudio(bool on);
    void EnableButton30(bool flag);
    void CheckButton31(bool flag);
    void EnableButton32ForUser(int userId, bool flag);
    // The local video line beside the own name (size and bit rate).
    void UpdateSelfVideoInfo();

    // ---- capture size and the frame's views ----------------------------
    void ApplyCaptureSize(int width, int height);
    void FitCaptureSize(wxRect& rect, int& width, int& height);
    wxRect GetVideoRect();
    void ShowMappedCommand(int messageId);
    bool IsAppBarKind1();
    void RebuildCaptureSizeMenu();
    void OnConferenceRestart();
    bool IsFollowLayout();

    // ---- application share, documents, second video --------------------
    void ApplyShareOwnerMode(int kind);
    void OnOpenFileResult(const wxString& path, bool ok);
    bool OpenSharedDocumentNow(const wxString& path);
    virtual bool OpenSecondVideo(const wxString& path);
    bool IsSecondVideoPathEmpty() const { return m_strSecondVideoPath.empty(); }

    // ---- recording ------------------------------------------------------
    void OnRecordingSaved();
    void OnRecordingSaveFailed() { m_bAwaitingSave = false; }
    void OnRecordRepairDone(int code);
    bool IsRecording() const { return m_bRecording; }
    // A recording was stopped and its save not yet reported.
    bool IsAwaitingRecordingSave() const { return m_bAwaitingSave; }
    bool IsRepairPending() const;
    bool GetRecordingPath(wxString& folder, wxString& name) const;
    // True while the recording is paused (and without a recorder).
    bool QueryRecorderState();
    const std::shared_ptr<RecordRepairStatus>& GetRepairStatus() const { return m_pRepairStatus; }
    // Stops a running repair of interrupted recordings, joins its thread and
    // drops the repairer (the mediator stops every running repairer itself
    // before it releases the recorder and the receiver).
    void StopRecordRepair();
    RecordRepairer* GetRecordRepairer() const { return m_pRepairer.get(); }
    // Where the repair looks for left-over recordings: the profile's conf_temp
    // unless a test points it elsewhere (empty: back to conf_temp).
    void SetRepairRoot(const wxString& root) { m_strRepairRoot = root; }
    // The pause after each repair (tests shorten it).
    void SetRepairPauseMs(int milliseconds) { m_nRepairPauseMs = milliseconds; }
    // The recorder's start record of the last Record (0), its texts included.
    const RecordTraceParams& GetLastStartRecord() const { return m_lastStart; }

    FramePresentation* GetPresentation() const { return m_pPresentation; }
    size_t GetCooperationCommandCount() const { return m_cooperation.Size(); }

protected:
    // Starts the repair of interrupted recordings below conf_temp unless one
    // runs.
    virtual void StartRecordRepair();

private:
    // The app-bar event 2 (close the share view) to the frame, at once.
    void CloseShareViewOfFrame();
    bool IsOwnAppShareOn();
    bool StartRecording();
    // The capture size of the current situation (mode packing) for the
    // automatic size: the big-conference views in mode 3, the layout's size
    // otherwise; 0 when there is none.
    int32_t SituationVideoMode(int layout, int32_t fallback);
    // The camera's bit-rate cap of the automatic size (media slot 77).
    int ApplyCameraBitRate();
    // The application share, screen share and second video follow a new
    // capture size.
    void FollowCaptureSize();

    std::shared_ptr<RecordRepairStatus> m_pRepairStatus;
    std::unique_ptr<RecordRepairer> m_pRepairer;
    wxString m_strRepairRoot;
    int m_nRepairPauseMs = 100;
    RecordTraceParams m_lastStart{};
    std::u16string m_strStartTemp;
    std::u16string m_strStartOutput;
    std::u16string m_strStartBanner;
    // Dropped with the model: a pending one-shot timer's callback finds it
    // gone and does nothing.
    std::shared_ptr<FrameModel*> m_pAlive = std::make_shared<FrameModel*>(this);
    FramePresentation* m_pPresentation = nullptr;
    CooperationCommandStore m_cooperation;
    wxString m_strSecondVideoPath;
    wxString m_strSharedDocumentPath;
    wxString m_strRecordingFolder;
    wxString m_strRecordingFileName;
    bool m_bRecording = false;
    bool m_bAwaitingSave = false;
    bool m_bShareAfterPresenter = false;
};
