/*
 * Declares the go-between of the misc panel, with Init to join a view and a model and Detach to
 * part them. The virtual methods extend IViewPresentation and can be replaced in a derived class;
 * the operations after them are not virtual. Both pointers are borrowed and may be null, and the
 * methods are written to be callable in that state.
 */
#pragma once
// Between the data panel (IMiscView) and the misc panel's model: the panel
// and its tool windows call the plain operations, which go to the model; the
// model calls the others, which go to the view, some with a fixed page kind.
// It logs file transfers and polls. Holds its two pointers only. GUI thread only.

#include <wx/string.h>

#include <memory>
#include <vector>

#include "conference_engine/engine_records.h"
#include "logic/misc_view.h"
#include "logic/view_model.h"

// The model appears here only as a pointer, so this declaration is enough and users of the header
// do not pull in the model's own header.
class MiscPanelModel;
class wxPoint;
class wxSize;
class wxWindow;

class MiscPanelPresentation : public IViewPresentation {
public:
    MiscPanelPresentation() = default;
    // Destruction does not run Detach. Init gave the model the address of this object, so Detach
    // has to come first if the model lives on.
    ~MiscPanelPresentation() override = default;
    // A copy would hold the same view and model, yet the model would know only the original;
    // copying is therefore ruled out.
    MiscPanelPresentation(const MiscPanelPresentation&) = delete;
    MiscPanelPresentation& operator=(const MiscPanelPresentation&) = delete;

    // View slot 7, the model's detach, then both pointers are forgotten.
    void Detach(int flag = 0) override;                                           // 1
    // The trailing numbers follow the order of declaration. A virtual method inserted between two
    // others would make the numbers after it wrong.
    void ExecuteCommand(ICmdArgs* args) override;                                 // 2
    int GetSelfId() override;                                                     // 3
    std::shared_ptr<IUser> GetSelf() override;                                    // 4
    std::shared_ptr<IUser> GetUser(int userId) override;                          // 5
    std::shared_ptr<IUser> GetPresenter() override;                               // 6
    std::shared_ptr<IUser> GetHost() override;                                    // 7
    // Answers false for any kind and value, without asking the model.
    bool CheckCapability(int /*kind*/, int /*value*/) override { return false; }  // 8
    bool RefreshUsers(std::vector<IUser*>& users) override;                       // 9
    void OnGainPresenter() override;                                              // 10
    void OnLosePresenter() override;                                              // 11
    // Call this before the other methods are expected to have an effect; until then they return
    // their neutral values.
    virtual void Init(IMiscView* view, MiscPanelModel* model);                    // 12
    virtual void ShowRemoteShare();                                               // 13
    virtual void OnShareFlushed();                                                // 14
    virtual int ShowDefaultPage();                                                // 15
    // From here on, the events carry ids, and the implementation looks up the user through the
    // model where it needs a name.
    virtual void PollVoteEvent(int voterId, int pollId);                          // 16
    virtual void ReceiveFileEvent(int userId, int fileId, const wxString& fileName, int size,
                                  const wxString& url);                                    // 17
    // Mind the order: userId is the third argument here but the first one of the view's
    // FileProgress.
    virtual void FileProgressEvent(int first, int second, int userId, int third);          // 18
    virtual void FileCancelledEvent(int userId, int fileId);                               // 19
    virtual void AddFileTransferUser(int userId);                                          // 20
    // Unlike AddFileTransferUser, this works for a user the model no longer knows, as long as the
    // id is not 0.
    virtual void RemoveFileTransferUser(int userId);                                       // 21
    virtual void OnUsersChanged();                                                         // 22
    virtual void OnTabItemChanged(int item);                                               // 23
    virtual int GetScreenSharePanelHandle();                                               // 24
    virtual void OnScreenShareStopped();                                                   // 25
    // Empty here, as is its counterpart for the start: it passes nothing to the view, so only an
    // override can give it an effect.
    virtual void OnScreenShareStoppedAfter() {}                                            // 26
    virtual void OnScreenShareStarted();                                                   // 27
    virtual void OnScreenShareStartedAfter() {}                                            // 28
    virtual int ShowScreenSharePage();                                                     // 29
    virtual int ViewSlot11(int value);                                                     // 30
    virtual int ViewSlot12();                                                              // 31
    // picture is borrowed for the length of the call only.
    virtual void DrawScreenShare(const void* picture, int length, int first, int second);  // 32
    virtual void OnScreenShareFlushed();                                                   // 33
    virtual void OnScreenHolderChanged(bool flag);                                         // 34
    virtual int ViewSlot9(int value);                                                      // 35
    virtual int ViewSlot10();                                                              // 36
    // Returned as void* so that the header does not tie itself to a window type; null means there
    // is nowhere to draw.
    virtual void* GetSlideRenderWindow();                                                  // 37
    virtual void ShowSlidePage();                                                          // 38
    virtual void SetFullAppShareView(bool flag);                                           // 39
    virtual void OnModeratorChanged(int userId, bool isHost);                              // 40
    virtual int ViewSlot19(int value);                                                     // 41
    virtual int ViewSlot20();                                                              // 42
    virtual void ShowSecondVideoPage();                                                    // 43
    virtual void* GetSecondVideoRenderWindow();                                            // 44
    virtual void* GetScreenShareRenderWindow();                                            // 45
    virtual void ShowSecondVideo(int a, int b, int own);                                   // 46

    bool StopScreenShare();
    bool CommandSlot25(int userId);
    bool CommandSlot25ForSelf();
    bool CommandSlot26On();
    bool CommandSlot26Off();
    bool CommandSlot59(int userId, const wxString& fileName, int value, const wxString& url,
                       const std::vector<uint16_t>& receivers);
    bool CommandSlot60(int a, int b, int c);
    bool RefreshPoll(int pollId);
    // Returns the model's answer to the cancellation, not whether a log line was written.
    bool CancelFileTransferLogged(int userId, int fileId);
    // On and Off also set the second video's player state, to 2 and 3, so they need the view as
    // well as the model.
    bool SetCommand31On();
    bool SetCommand31Off();
    bool CommandSlot36(float position);
    bool CommandSlot34A();
    bool CommandSlot34B();
    bool CommandSlot33A();
    bool CommandSlot33B();
    bool SetSecondVideoVolume(float volume);
    bool PostFrameCommand12();
    bool StopSecondVideo();
    // This one and the next four go to the view although they stand among the operations for the
    // model.
    void OnSecondVideoStopped(int value);
    void StopSecondVideoView();
    void SetSecondVideoMeter(float level);
    void CloseAppShareView(int userId);
    void SetFileTransferUsers(const std::vector<FileTransferUser>& users);
    bool SetPresenterMode(int mode);
    bool SendMouseMessage(const tag_MouseMsg& record, int value);
    bool SendKeyMessage(const tag_KeyboardMsg& record, int value);
    bool ToTenThousandths(const wxPoint& point, const wxSize& size, wxPoint& out);
    bool CommandSlot69(int value);
    // The four-value records are passed by non-const reference, so a call may change the caller's
    // array.
    bool ScreenShareObjectOp1(int32_t (&record)[4]);
    bool ScreenShareObjectOp2(int32_t (&record)[4]);
    bool ControllerSlot56(int32_t (&record)[4]);
    bool ControllerSlot57(int32_t (&record)[4]);
    void StartMarker();
    void StopMarker();
    void NoOp() {}

    // Both getters return borrowed pointers, null before Init and after Detach. Do not keep them
    // beyond a Detach.
    IMiscView* GetView() const { return m_pView; }
    MiscPanelModel* GetModel() const { return m_pModel; }

private:
    // Not owned: nothing in this class deletes the model or the view. Null is the normal state
    // outside the span from Init to Detach.
    MiscPanelModel* m_pModel = nullptr;
    IMiscView* m_pView = nullptr;
};
