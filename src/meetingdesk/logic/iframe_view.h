#pragma once
// The main window as the frame presentation drives it. The order of the
// operations is fixed so that the presentation can be built before the frame.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "logic/core/message_args.h"

class IFrameView {
public:
    virtual ~IFrameView() = default;

    virtual void ShowConnectStatus(const ChannelConnectionPara& channel) = 0;       // 1
    virtual void UpdateToolState(int index, int flag) = 0;                          // 2
    virtual void UpdateButtonCheck(int index, int state) = 0;                       // 3
    virtual void SetCommandState(int index, int state) = 0;                         // 4
    virtual void* GetPreviewRenderHandle() = 0;                                     // 5
    virtual void ShowLocalWnds(bool show) = 0;                                      // 6
    virtual void UpdateHostControlMenu(int mode) = 0;                               // 7
    virtual void UpdateAudioMeterEvent(int level) = 0;                              // 8
    virtual void ParticpantEnterEvent(int userId, const wxString& text) = 0;        // 9
    virtual void ParticpantLeaveEvent(int userId, const wxString& text) = 0;        // 10
    virtual void UpdateMicVolumeEvent(int value) = 0;                               // 11
    virtual void UpdateSpeakerVolumeEvent(int value) = 0;                           // 12
    virtual void UpdateMicMuteEvent(bool on) = 0;                                   // 13
    virtual void UpdateSpeakerMuteEvent(bool muted) = 0;                            // 14
    virtual void UnusedOperation15(int value) = 0;                                  // 15
    virtual void UnusedOperation16(int value) = 0;                                  // 16
    virtual void UnusedOperation17(int value) = 0;                                  // 17
    virtual void UnusedOperation18(int value) = 0;                                  // 18
    virtual void BuildCaptureSizeMenu(int value) = 0;                               // 19
    virtual void OnEnterConferenceResult(bool ok, const wxString& text) = 0;        // 20
    virtual void EndWithMessage(const wxString& text) = 0;                          // 21
    virtual void ExitQuietly() = 0;                                                 // 22
    virtual void OnGainPresenter() = 0;                                             // 23
    virtual void OnLosePresenter() = 0;                                             // 24
    virtual void OnGainHost() = 0;                                                  // 25
    virtual void OnLoseHost() = 0;                                                  // 26
    virtual void SetVideoInfo(const wxString& title, const wxString& detail) = 0;   // 27
    virtual void ShowNotice(const wxString& text) = 0;                              // 28
    virtual void ShowInviteRequest(int kind, const wxString& text, int extra) = 0;  // 29
    virtual void RefreshLayout() = 0;                                               // 30
    virtual void ExitBigConferenceView() = 0;                                       // 31
    virtual void RefreshModeMenu() = 0;                                             // 32
    virtual void ChangeLayout(int commandId) = 0;                                   // 33
    virtual void OpenShareView(const wxString& path) = 0;                           // 34
    virtual void ReturnToAppBar() = 0;                                              // 35
    virtual void CloseShareView(bool flag) = 0;                                     // 36
    virtual wxRect GetShareRect(int flag) = 0;                                      // 37
    virtual void ShowConferenceQuality(const wxString& text) = 0;                   // 38
    virtual void UpdateRecordState(int state, const wxString& path,
                                   const wxString& name) = 0;           // 39
    virtual void ShowRecordNotice(bool fileLink, bool folderLink) = 0;  // 40
    virtual void SetMicWasOffForMedia(bool off) = 0;                    // 41
    virtual bool WasMicOffForMedia() = 0;                               // 42
    virtual void EnableMicrophone(bool on) = 0;                         // 43
    virtual void RebuildCaptureSizeMenu() = 0;                          // 44
    virtual void ShowPresenterTip(int userId, bool gained) = 0;         // 45
    virtual wxRect GetShareWindowRect() = 0;                            // 46
    virtual bool IsHostSecondVideoOn() = 0;                             // 47
    virtual bool IsAppBarKind1() = 0;                                   // 48
    virtual void NotifyPipe(int kind, int value, int flag) = 0;         // 49
    virtual void RestartConference() = 0;                               // 50
    virtual bool IsFollowLayout() = 0;                                  // 51
    virtual void SendParticipantSummary() = 0;                          // 52
    virtual void StartConnection(int value) = 0;                        // 53

    // The whole connection record of a channel (state, channel type,
    // transport, server and port), as the frame model passes it on; the frame
    // that shows connection states overrides this one. The default hands the
    // parameters alone to operation 1.
    virtual void ShowConnectStatus(const ConnectionParaAdvisor& channel) {
        ShowConnectStatus(channel.GetPara());
    }
};
