/*
 * Passes calls between a view and a model through two raw pointers that Init sets and Detach
 * clears. Both pointers are tested before use, so a call made before Init or after Detach does
 * nothing or returns a neutral value: 0, false, null or a placeholder user. Most methods are plain
 * forwarders. The rest add something on the way: they look up a user through the model to name him
 * in the log, reorder arguments, set the player state of the second video, or choose the page to
 * show when it stops.
 */
#include "logic/misc_panel_presentation.h"

#include "logic/conf_state_holder.h"
#include "logic/misc_panel_model.h"
#include "popups/log_engine.h"

namespace {

constexpr char kSource[] = "ui_logic_layer\\misc_panel_presentation";

// Makes a new placeholder on each call, so two callers share no state. It lets the user getters
// return an object even when the model is gone, and code such as GetSelf()->IsPresenter() then
// needs no null test for that case.
std::shared_ptr<IUser> EmptyUser() { return std::make_shared<UserImp>(); }

// The display name of a known user as UTF-8 for a "%s" of the log.
std::string NameOf(const std::shared_ptr<IUser>& user) {
    // A null user leaves the name empty, so the result is an empty string and not an error. The
    // string is returned by value, so its c_str() stays valid until the log call it is passed to
    // has finished.
    wxString name;
    if (user) user->GetDisplayName(name);
    return name.utf8_string();
}

// Id 0 stands for nobody: a user object alone proves nothing, because GetUser can hand back a
// placeholder. The null test has to come first.
bool Known(const std::shared_ptr<IUser>& user) { return user && user->GetId() != 0; }

}  // namespace

// Both sides are told while the two pointers are still set, so a call they make back into this
// object on the way still finds its target. Once the pointers are null the other methods fall back
// to their neutral results, and a second Detach does nothing.
void MiscPanelPresentation::Detach(int /*flag*/) {
    if (m_pView != nullptr) m_pView->OnLosePresenterEvent();
    if (m_pModel != nullptr) m_pModel->Detach();
    m_pView = nullptr;
    m_pModel = nullptr;
}

void MiscPanelPresentation::ExecuteCommand(ICmdArgs* args) {
    // Without a model the command is dropped and args is left untouched; nothing here frees it.
    if (m_pModel != nullptr) m_pModel->ExecuteCommand(args);
}

// The fallback 0 is the same id that Known takes for nobody, so a caller can compare ids without
// asking whether a model is there.
int MiscPanelPresentation::GetSelfId() { return m_pModel != nullptr ? m_pModel->GetSelfId() : 0; }
std::shared_ptr<IUser> MiscPanelPresentation::GetSelf() {
    return m_pModel != nullptr ? m_pModel->GetSelf() : EmptyUser();
}
std::shared_ptr<IUser> MiscPanelPresentation::GetUser(int userId) {
    return m_pModel != nullptr ? m_pModel->GetUser(userId) : EmptyUser();
}
std::shared_ptr<IUser> MiscPanelPresentation::GetPresenter() {
    return m_pModel != nullptr ? m_pModel->GetPresenter() : EmptyUser();
}
std::shared_ptr<IUser> MiscPanelPresentation::GetHost() {
    return m_pModel != nullptr ? m_pModel->GetHost() : EmptyUser();
}
bool MiscPanelPresentation::RefreshUsers(std::vector<IUser*>& users) {
    // Without a model the vector keeps what the caller put in it, and only the false result shows
    // that nothing was refreshed.
    return m_pModel != nullptr && m_pModel->RefreshUsers(users);
}

void MiscPanelPresentation::OnGainPresenter() {
    if (m_pView != nullptr) m_pView->OnGainPresenterEvent();
}
void MiscPanelPresentation::OnLosePresenter() {
    if (m_pView != nullptr) m_pView->OnLosePresenterEvent();
}

// The pointers are stored before the model hears of this object, so a call from inside
// SetPresentation already finds both. Either argument may be null. A second Init overwrites the
// pair without telling the former view and model; telling them is Detach's work.
void MiscPanelPresentation::Init(IMiscView* view, MiscPanelModel* model) {
    m_pView = view;
    m_pModel = model;
    if (m_pModel != nullptr) m_pModel->SetPresentation(this);
}

void MiscPanelPresentation::ShowRemoteShare() {
    if (m_pView != nullptr) m_pView->ShowRemoteShare();
}
void MiscPanelPresentation::OnShareFlushed() {
    if (m_pView != nullptr) m_pView->OnShareFlushed();
}
// Passes on what the view's ShowPage returns; 0 also stands for no view.
int MiscPanelPresentation::ShowDefaultPage() {
    return m_pView != nullptr ? m_pView->ShowPage(kMiscPageDefault) : 0;
}

void MiscPanelPresentation::PollVoteEvent(int voterId, int pollId) {
    if (m_pView == nullptr) return;
    // Only the log line depends on knowing the voter. The view gets the vote in either case, so a
    // vote from someone who has already left the room still counts on the panel.
    if (const std::shared_ptr<IUser> voter = GetUser(voterId); Known(voter))
        HxLogWrite(kHxLogAction, kSource, __LINE__, "投票:[投票人:%s,投票ID=%d]",
                   NameOf(voter).c_str(), pollId);
    m_pView->PollVote(voterId, pollId);
}

void MiscPanelPresentation::ReceiveFileEvent(int userId, int fileId, const wxString& fileName,
                                             int size, const wxString& url) {
    if (m_pView == nullptr) return;
    // The user is looked up once and serves two texts: UTF-8 for the log and a wxString for the
    // view. A null user gives an empty name in both, and the file is still announced.
    const std::shared_ptr<IUser> sender = GetUser(userId);
    const std::string name = NameOf(sender);
    // Names and addresses come from other participants: arguments only.
    HxLogWrite(kHxLogAction, kSource, __LINE__,
               "接收文件[sender=%s,fileID=%d, fileName=%s fileSize=%d, fileUrl=%s]", name.c_str(),
               fileId, fileName.utf8_string().c_str(), size, url.utf8_string().c_str());
    wxString shown;
    if (sender) sender->GetDisplayName(shown);
    // The order of arguments changes here: the event brings fileId, fileName, size, url, while the
    // view takes the sender's name after the id, then fileId, size, fileName, url. The two
    // integers side by side would be swapped without a compiler message.
    m_pView->ReceiveFile(userId, shown, fileId, size, fileName, url);
}

void MiscPanelPresentation::FileProgressEvent(int /*first*/, int second, int userId, int third) {
    // The first value is dropped and the user id moves to the front. An event (9, 40, 7, 100)
    // reaches the view as FileProgress(7, 40, 100).
    if (m_pView != nullptr) m_pView->FileProgress(userId, second, third);
}

void MiscPanelPresentation::FileCancelledEvent(int userId, int fileId) {
    if (m_pView == nullptr) return;
    // Logged even for an unknown sender, whose name is then empty if there is no user object;
    // CancelFileTransferLogged, in contrast, writes its line for known users only.
    HxLogWrite(kHxLogAction, kSource, __LINE__, "取消文件传输[发送者=%s,fileid=%d]",
               NameOf(GetUser(userId)).c_str(), fileId);
    m_pView->FileCancelled(userId, fileId);
}

void MiscPanelPresentation::AddFileTransferUser(int userId) {
    const std::shared_ptr<IUser> user = GetUser(userId);
    // An unknown user is not added, since files could not be addressed to him. The test must
    // precede the use of user below, which may be null.
    if (!Known(user) || m_pView == nullptr) return;
    wxString name;
    m_pView->AddFileTransferUser(userId, user->GetDisplayName(name));
}

void MiscPanelPresentation::RemoveFileTransferUser(int userId) {
    // The participant is usually gone from the room by now: the panel still
    // drops him, by id, so that nobody offers files to someone who left.
    if (m_pView != nullptr && userId != 0) {
        // The lookup serves the name only. If it fails, the view gets the id with an empty name,
        // so the id is what the view can rely on.
        const std::shared_ptr<IUser> user = GetUser(userId);
        wxString name;
        if (Known(user)) user->GetDisplayName(name);
        m_pView->RemoveFileTransferUser(userId, name);
    }
    // Runs for id 0 too, so the participants' state is refreshed even when there was nobody to
    // remove.
    OnUsersChanged();
}

void MiscPanelPresentation::OnUsersChanged() {
    if (m_pView != nullptr) m_pView->OnParticipantsStateChanged();
}
void MiscPanelPresentation::OnTabItemChanged(int item) {
    if (m_pView != nullptr) m_pView->OnPresenterTabItemChanged(item);
}
int MiscPanelPresentation::GetScreenSharePanelHandle() {
    // Asks for an integer handle of the screen-share page, with 0 for none.
    // GetScreenShareRenderWindow asks for the same page's render parent as a pointer, so the two
    // results are not interchangeable.
    return m_pView != nullptr ? m_pView->GetPanelHandleEvent(kMiscPageScreenShare) : 0;
}
void MiscPanelPresentation::OnScreenShareStopped() {
    if (m_pView != nullptr) m_pView->OnScreenShareStopped();
}
void MiscPanelPresentation::OnScreenShareStarted() {
    if (m_pView != nullptr) m_pView->OnScreenShareStarted();
}
int MiscPanelPresentation::ShowScreenSharePage() {
    return m_pView != nullptr ? m_pView->ShowPage(kMiscPageScreenShare) : 0;
}
int MiscPanelPresentation::ViewSlot11(int value) {
    return m_pView != nullptr ? m_pView->ViewSlot11(value) : 0;
}
int MiscPanelPresentation::ViewSlot12() { return m_pView != nullptr ? m_pView->ViewSlot12() : 0; }

void MiscPanelPresentation::DrawScreenShare(const void* picture, int length, int first,
                                            int second) {
    // A picture without bytes stops here and the view never sees it. The buffer is passed on
    // without a copy, so it has to stay valid until this call returns.
    if (picture == nullptr || length == 0 || m_pView == nullptr) return;
    m_pView->DrawScreenShare(picture, length, first, second);
}

void MiscPanelPresentation::OnScreenShareFlushed() {
    if (m_pView != nullptr) m_pView->OnScreenShareFlushed();
}
void MiscPanelPresentation::OnScreenHolderChanged(bool flag) {
    if (m_pView != nullptr) m_pView->OnScreenHolderChanged(flag);
}
int MiscPanelPresentation::ViewSlot9(int value) {
    return m_pView != nullptr ? m_pView->ViewSlot9(value) : 0;
}
int MiscPanelPresentation::ViewSlot10() { return m_pView != nullptr ? m_pView->ViewSlot10() : 0; }
void* MiscPanelPresentation::GetSlideRenderWindow() {
    // The three render-window getters differ only in the page kind they pass. Null can mean that
    // there is no view or that the view has no window for that kind, so callers have to test it.
    return m_pView != nullptr ? m_pView->GetRenderParent(kMiscPageSlide) : nullptr;
}
void MiscPanelPresentation::ShowSlidePage() {
    if (m_pView != nullptr) m_pView->ShowPage(kMiscPageSlide);
}
void MiscPanelPresentation::SetFullAppShareView(bool flag) {
    if (m_pView != nullptr) m_pView->SetFullAppShareView(flag);
}
void MiscPanelPresentation::OnModeratorChanged(int userId, bool isHost) {
    if (m_pView != nullptr) m_pView->OnHostChanged(userId, isHost);
}
int MiscPanelPresentation::ViewSlot19(int value) {
    if (m_pView != nullptr) m_pView->ViewSlot19(value);
    return 0;
}
int MiscPanelPresentation::ViewSlot20() {
    if (m_pView != nullptr) m_pView->ViewSlot20();
    return 0;
}
void MiscPanelPresentation::ShowSecondVideoPage() {
    if (m_pView != nullptr) m_pView->ShowPage(kMiscPageSecondVideo);
}
void* MiscPanelPresentation::GetSecondVideoRenderWindow() {
    return m_pView != nullptr ? m_pView->GetRenderParent(kMiscPageSecondVideo) : nullptr;
}
void* MiscPanelPresentation::GetScreenShareRenderWindow() {
    return m_pView != nullptr ? m_pView->GetRenderParent(kMiscPageScreenShare) : nullptr;
}
void MiscPanelPresentation::ShowSecondVideo(int a, int b, int own) {
    if (m_pView != nullptr) m_pView->ShowSecondVideo(a, b, own);
}

// ---- Plain operations -------------------------------------------------------------

bool MiscPanelPresentation::StopScreenShare() {
    // In this and the similar forwarders below, false has two meanings: there is no model, or the
    // model was asked and answered false. The short circuit keeps a null model from being called.
    return m_pModel != nullptr && m_pModel->StopScreenShare();
}
bool MiscPanelPresentation::CommandSlot25(int userId) {
    // Despite its numbered name this calls GrantScreenControl on the model, with userId as the one
    // who receives the control.
    return m_pModel != nullptr && m_pModel->GrantScreenControl(userId);
}
bool MiscPanelPresentation::CommandSlot25ForSelf() {
    return m_pModel != nullptr && m_pModel->CommandSlot25ForSelf();
}
bool MiscPanelPresentation::CommandSlot26On() {
    return m_pModel != nullptr && m_pModel->CommandSlot26On();
}
bool MiscPanelPresentation::CommandSlot26Off() {
    return m_pModel != nullptr && m_pModel->CommandSlot26Off();
}
bool MiscPanelPresentation::CommandSlot59(int userId, const wxString& fileName, int value,
                                          const wxString& url,
                                          const std::vector<uint16_t>& receivers) {
    return m_pModel != nullptr && m_pModel->CommandSlot59(userId, fileName, value, url, receivers);
}
bool MiscPanelPresentation::CommandSlot60(int a, int b, int c) {
    return m_pModel != nullptr && m_pModel->CommandSlot60(a, b, c);
}

bool MiscPanelPresentation::RefreshPoll(int pollId) {
    if (m_pModel == nullptr) return false;
    // Written before the request goes out, so the line shows an attempt; whether it worked is told
    // by the return value alone.
    HxLogWrite(kHxLogAction, kSource, __LINE__, "刷新投票[nPollingId=%d]", pollId);
    return m_pModel->SendPollRefresh(pollId);
}

bool MiscPanelPresentation::CancelFileTransferLogged(int userId, int fileId) {
    if (m_pModel == nullptr) return false;
    // The name is needed for the log only. The cancellation is sent for an unknown user as well,
    // so a transfer can still be ended after its sender has left.
    if (const std::shared_ptr<IUser> user = GetUser(userId); Known(user))
        HxLogWrite(kHxLogAction, kSource, __LINE__, "取消文件传输[发送者=%s,fileid=%d]",
                   NameOf(user).c_str(), fileId);
    return m_pModel->CancelFileTransfer(userId, fileId);
}

bool MiscPanelPresentation::SetCommand31On() {
    // Both sides are required: with only one of them nothing is sent and the player state stays as
    // it was. The same test opens the other methods that change the player state.
    if (m_pModel == nullptr || m_pView == nullptr) return false;
    const bool result = m_pModel->SetCommand31(true);
    // State 2 is set whatever the model answered; the caller learns a failure from the returned
    // result.
    m_pView->SetSecondVideoPlayerState(2);
    return result;
}

bool MiscPanelPresentation::SetCommand31Off() {
    if (m_pModel == nullptr || m_pView == nullptr) return false;
    // State 3 is set before the command goes out, the reverse of SetCommand31On, and it stays if
    // the model answers false.
    m_pView->SetSecondVideoPlayerState(3);
    return m_pModel->SetCommand31(false);
}

bool MiscPanelPresentation::CommandSlot36(float position) {
    return m_pModel != nullptr && m_pModel->CommandSlot36(position);
}
bool MiscPanelPresentation::CommandSlot34A() {
    return m_pModel != nullptr && m_pModel->CommandSlot34(true);
}
bool MiscPanelPresentation::CommandSlot34B() {
    return m_pModel != nullptr && m_pModel->CommandSlot34(false);
}
bool MiscPanelPresentation::CommandSlot33A() {
    return m_pModel != nullptr && m_pModel->CommandSlot33(true);
}
bool MiscPanelPresentation::CommandSlot33B() {
    return m_pModel != nullptr && m_pModel->CommandSlot33(false);
}

bool MiscPanelPresentation::SetSecondVideoVolume(float volume) {
    if (m_pModel != nullptr) m_pModel->SetSecondVideoVolume(volume);
    return false;
}

bool MiscPanelPresentation::PostFrameCommand12() {
    if (m_pModel == nullptr || m_pView == nullptr) return false;
    m_pModel->PostFrameCommand12();
    // The player state becomes 1 after the command has been posted, which marks it apart from
    // playing (2) and paused (3).
    m_pView->SetSecondVideoPlayerState(1);
    return false;
}

bool MiscPanelPresentation::StopSecondVideo() {
    if (m_pModel == nullptr || m_pView == nullptr) return false;
    // The result is kept because the view still has to be updated after the model has stopped. The
    // player state goes to 0 even if the stop failed, and only a presenter is taken back to the
    // default page; other users keep the page they see.
    const bool result = m_pModel->StopSecondVideo();
    m_pView->SetSecondVideoPlayerState(0);
    if (GetSelf()->IsPresenter()) m_pView->ShowPage(kMiscPageDefault);
    return result;
}

void MiscPanelPresentation::OnSecondVideoStopped(int value) {
    if (m_pView == nullptr) return;
    // The view hears of the stop before the page is chosen, so GetShownPageKind below reports the
    // page shown after the view has handled it.
    m_pView->OnSecondVideoStopped(value);
    if (!GetSelf()->IsPresenter()) return;
    // A presenter whose own application share is on the slide page stays there.
    ConfStateHolder* state = ConfStateHolder::Instance();
    // All three conditions must hold. With own id 7, a running application share of user 7 and
    // page 1 shown, the page stays. If page 3 is shown instead, or the share belongs to user 8,
    // the presenter goes to the default page.
    const bool ownShareShown = state->IsAppShareOn() && state->GetAppShareUserId() == GetSelfId() &&
                               m_pView->GetShownPageKind() == kMiscPageSlide;
    if (!ownShareShown) m_pView->ShowPage(kMiscPageDefault);
}

void MiscPanelPresentation::StopSecondVideoView() {
    if (m_pView != nullptr) m_pView->StopSecondVideoOnPanel();
}
void MiscPanelPresentation::SetSecondVideoMeter(float level) {
    if (m_pView != nullptr) m_pView->SetSecondVideoMeter(level);
}
void MiscPanelPresentation::CloseAppShareView(int userId) {
    if (m_pView != nullptr) m_pView->OnAppShareClosed(userId);
}
void MiscPanelPresentation::SetFileTransferUsers(const std::vector<FileTransferUser>& users) {
    if (m_pView != nullptr) m_pView->SetFileTransferUsers(users);
}

bool MiscPanelPresentation::SetPresenterMode(int mode) {
    // Only the presenter may change the mode; for others the model is not asked and the result is
    // false.
    if (m_pModel == nullptr || !GetSelf()->IsPresenter()) return false;
    return m_pModel->SetPresenterMode(mode);
}

bool MiscPanelPresentation::SendMouseMessage(const tag_MouseMsg& record, int value) {
    return m_pModel != nullptr && m_pModel->SendMouseMessage(record, value);
}
bool MiscPanelPresentation::SendKeyMessage(const tag_KeyboardMsg& record, int value) {
    return m_pModel != nullptr && m_pModel->SendKeyMessage(record, value);
}
bool MiscPanelPresentation::ToTenThousandths(const wxPoint& point, const wxSize& size,
                                             wxPoint& out) {
    // The calculation is a static function of the model and needs no instance. The pointer test
    // only makes the call fail after Detach, and out then keeps its old value.
    return m_pModel != nullptr && MiscPanelModel::ToTenThousandths(point, size, out);
}
bool MiscPanelPresentation::CommandSlot69(int value) {
    return m_pModel != nullptr && m_pModel->CommandSlot69(value);
}
// The reference to an array fixes the length at four values at compile time, and the model works
// on the caller's own record, not on a copy. Without a model the record is unchanged.
bool MiscPanelPresentation::ScreenShareObjectOp1(int32_t (&record)[4]) {
    return m_pModel != nullptr && m_pModel->ScreenShareObjectOp1(record);
}
bool MiscPanelPresentation::ScreenShareObjectOp2(int32_t (&record)[4]) {
    return m_pModel != nullptr && m_pModel->ScreenShareObjectOp2(record);
}
bool MiscPanelPresentation::ControllerSlot56(int32_t (&record)[4]) {
    return m_pModel != nullptr && m_pModel->ControllerSlot56(record);
}
bool MiscPanelPresentation::ControllerSlot57(int32_t (&record)[4]) {
    return m_pModel != nullptr && m_pModel->ControllerSlot57(record);
}
void MiscPanelPresentation::StartMarker() {
    if (m_pModel != nullptr) m_pModel->StartMarker();
}
void MiscPanelPresentation::StopMarker() {
    if (m_pModel != nullptr) m_pModel->StopMarker();
}
