#pragma once
// What the data panel shows for the misc panel's model and presentation: the
// notebook of the default page (0), the slide page (1, where an application
// share is shown), the screen-share page (2) and the second-video page (3),
// plus the file-transfer and poll pages. Implemented by the data panel; the
// tests record the calls. GUI thread only.

#include <wx/string.h>

#include <utility>
#include <vector>

class wxWindow;
struct tagSecondEyeVideoData;

enum MiscPageKind : int {
    kMiscPageDefault = 0,
    kMiscPageSlide = 1,
    kMiscPageScreenShare = 2,
    kMiscPageSecondVideo = 3,
};

// (user id, display name) of a participant files can be sent to.
using FileTransferUser = std::pair<int, wxString>;

class IMiscView {
public:
    virtual ~IMiscView() = default;
    virtual int GetShownPageKind() = 0;  // 1
    // The native window a page's picture is drawn into (the X11 window on
    // this platform); null for another kind.
    virtual void* GetRenderParent(int kind) = 0;           // 2
    virtual void LoadWebBrowserEvent(int value) = 0;       // 3
    virtual int ShowPage(int kind) = 0;                    // 4
    virtual int GetPanelHandleEvent(int kind) = 0;         // 5
    virtual void OnGainPresenterEvent() = 0;               // 6
    virtual void OnLosePresenterEvent() = 0;               // 7
    virtual void OnPresenterTabItemChanged(int item) = 0;  // 8
    virtual int ViewSlot9(int value) = 0;                  // 9
    virtual int ViewSlot10() = 0;                          // 10
    virtual int ViewSlot11(int value) = 0;                 // 11
    virtual int ViewSlot12() = 0;                          // 12
    // A picture of the shared screen: its bytes, their count and two values
    // of the engine's record.
    virtual void DrawScreenShare(const void* picture, int length, int first, int second) = 0;  // 13
    virtual void OnScreenShareFlushed() = 0;                                                   // 14
    virtual void OnScreenShareStarted() = 0;                                                   // 15
    virtual void OnParticipantsStateChanged() = 0;                                             // 16
    virtual void OnScreenShareStopped() = 0;                                                   // 17
    virtual void OnScreenHolderChanged(bool flag) = 0;                                         // 18
    virtual int ViewSlot19(int value) = 0;                                                     // 19
    virtual int ViewSlot20() = 0;                                                              // 20
    virtual bool RenderSecondVideo(const tagSecondEyeVideoData* frame) = 0;                    // 21
    // own: 1 when the local user sends the second video, 0 when he views another's.
    virtual void ShowSecondVideo(int a, int b, int own) = 0;            // 22
    virtual void OnSecondVideoStopped(int value) = 0;                   // 23
    virtual void StopSecondVideoOnPanel() = 0;                          // 24
    virtual void SetSecondVideoDuration(int a, int seconds) = 0;        // 25
    virtual void SetSecondVideoDurationText(const wxString& text) = 0;  // 26
    virtual void SetSecondVideoProgress(int seconds) = 0;               // 27
    virtual void SetSecondVideoMeter(float level) = 0;                  // 28
    virtual void SetSecondVideoSpeakerVolume(int volume) = 0;           // 29
    // 0 after a stop, 1 after the frame's command 12, 2 playing, 3 paused.
    virtual void SetSecondVideoPlayerState(int state) = 0;  // 30
    virtual void ReceiveFile(int userId, const wxString& sender, int fileId, int size,
                             const wxString& fileName,
                             const wxString& url) = 0;                                  // 31
    virtual void FileProgress(int userId, int value, int secondValue) = 0;              // 32
    virtual void FileCancelled(int userId, int fileId) = 0;                             // 33
    virtual void AddFileTransferUser(int userId, const wxString& name) = 0;             // 34
    virtual void RemoveFileTransferUser(int userId, const wxString& name) = 0;          // 35
    virtual void PollVote(int voterId, int pollId) = 0;                                 // 36
    virtual void OnConfModeChanged(int mode) = 0;                                       // 37
    virtual void OnAppShareClosed(int userId) = 0;                                      // 38
    virtual void ShowRemoteShare() = 0;                                                 // 39
    virtual void OnShareFlushed() = 0;                                                  // 40
    virtual void SetFullAppShareView(bool flag) = 0;                                    // 41
    virtual void OnHostChanged(int userId, bool isHost) = 0;                            // 42
    virtual void OnMarkerEnded() = 0;                                                   // 43
    virtual void SetFileTransferUsers(const std::vector<FileTransferUser>& users) = 0;  // 44
};
