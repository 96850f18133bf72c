#include "logic/frame_presentation.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <random>

#include "logic/iframe_view.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/core/conf_config.h"
#include "popups/log_engine.h"

namespace {

constexpr char kSource[] = "./ui_logic_layer/frame_presentation";

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

std::shared_ptr<IUser> EmptyUser() { return std::make_shared<UserImp>(); }

// The display name of a user who exists, else empty.
wxString NameOf(const std::shared_ptr<IUser>& user) {
    wxString name;
    if (user && user->IsValid()) user->GetDisplayName(name);
    return name;
}

void SendToMiscPanel(int command, int value) {
    AbsCmdArgs args(command, value);
    ConfUIModelMediator::Instance()->ForwardToModel(kMiscPanelModelId, &args);
}

void SendToVideoPanel(int command, int value) {
    AbsCmdArgs args(command, value);
    ConfUIModelMediator::Instance()->ForwardToModel(kVideoPanelModelId, &args);
}

// The extensions the frame shares as documents; any other file is media.
bool IsDocumentFile(const wxString& path) {
    static const char* const kDocuments[] = {"ppt",  "pptx", "pptm", "doc", "docx", "xlsx", "xls",
                                             "txt",  "jpg",  "png",  "gif", "bmp",  "jpeg", "jpe",
                                             "jfif", "tif",  "tiff", "xml", "pdf"};
    const wxString ext = wxFileName(path).GetExt();
    for (const char* known : kDocuments)
        if (ext.IsSameAs(known, false)) return true;
    return false;
}

}  // namespace

float RandomFloat(float low, float high) {
    float u = 1.0f;
    // A draw near 2^32 rounds to 1.0f as a float; draw again so that high is
    // never reached.
    while (u >= 1.0f) u = static_cast<float>(Generator()()) * (1.0f / 4294967296.0f);
    float result = low + u * (high - low);
    // The product can still round up to high for some ranges.
    return result < high ? result : low;
}

int ReconnectDelaySeconds(int participantCount) {
    if (participantCount <= 50) return 2;
    return 2 +
           static_cast<int>(static_cast<float>(participantCount / 50) * RandomFloat(0.1f, 1.0f));
}

void DelayStartOprTimer::Notify() {
    // The owner frees this timer: nothing of it may be used after the call.
    m_pOwner->OnDelayedStart(this);
}

FramePresentation::~FramePresentation() { StopPendingTimers(); }

// ---- IViewPresentation ------------------------------------------------------

void FramePresentation::Detach(int flag) {
    StopPendingTimers();
    if (m_pView != nullptr) {
        m_pView->OnLosePresenter();
        m_pView->OnLoseHost();
    }
    (void)flag;
    if (m_pModel != nullptr) m_pModel->Detach();
    m_pView = nullptr;
    m_pModel = nullptr;
}

void FramePresentation::ExecuteCommand(ICmdArgs* args) {
    if (m_pModel) m_pModel->ExecuteCommand(args);
}

int FramePresentation::GetSelfId() { return m_pModel ? m_pModel->GetSelfId() : 0; }
std::shared_ptr<IUser> FramePresentation::GetSelf() {
    return m_pModel ? m_pModel->GetSelf() : EmptyUser();
}
std::shared_ptr<IUser> FramePresentation::GetUser(int userId) {
    return m_pModel ? m_pModel->GetUser(userId) : EmptyUser();
}
std::shared_ptr<IUser> FramePresentation::GetPresenter() {
    return m_pModel ? m_pModel->GetPresenter() : EmptyUser();
}
std::shared_ptr<IUser> FramePresentation::GetHost() {
    return m_pModel ? m_pModel->GetHost() : EmptyUser();
}

bool FramePresentation::CheckCapability(int kind, int value) {
    if (m_pModel) m_pModel->CheckCapability(kind, value);
    return false;
}

bool FramePresentation::RefreshUsers(std::vector<IUser*>& users) {
    return m_pModel != nullptr && m_pModel->RefreshUsers(users);
}

void FramePresentation::OnGainPresenter() {
    HxLogWrite(kHxLogAction, kSource, 519, "%s", "获得主讲人权限");
    if (m_pView) m_pView->OnGainPresenter();
}

void FramePresentation::OnLosePresenter() {
    HxLogWrite(kHxLogAction, kSource, 534, "%s", "丢失主讲人权限");
    if (m_pView) m_pView->OnLosePresenter();
}

// ---- the frame presentation's own operations ---------------------------------

void FramePresentation::Init(IFrameView* view, FrameModel* model) {
    m_pView = view;
    m_pModel = model;
    if (m_pModel) m_pModel->SetPresentation(this);
}

void FramePresentation::ShowNotice(const wxString& text) {
    if (m_pView) m_pView->ShowNotice(text);
}

void FramePresentation::ShowConnectStatus(const ConnectionParaAdvisor& channel) {
    if (m_pView) m_pView->ShowConnectStatus(channel);
}

void* FramePresentation::GetPreviewRenderHandle() {
    return m_pView ? m_pView->GetPreviewRenderHandle() : nullptr;
}

unsigned FramePresentation::GetUserCount() { return m_pModel ? m_pModel->GetUserCount() : 0; }

void FramePresentation::UpdateToolState(int index, int flag) {
    if (m_pView) m_pView->UpdateToolState(index, flag);
}

void FramePresentation::SetCheckState(int index, int state) {
    if (m_pView) m_pView->UpdateButtonCheck(index, state);
}

void FramePresentation::SetCommandState(int index, int state) {
    if (m_pView) m_pView->SetCommandState(index, state);
}

void FramePresentation::ShowLocalWnds(bool show) {
    if (m_pView) m_pView->ShowLocalWnds(show);
}

void FramePresentation::SetVideoInfo(const wxString& title, const wxString& detail) {
    if (m_pView) m_pView->SetVideoInfo(title, detail);
}

void FramePresentation::ShowQuality(const wxString& text) {
    if (m_pView) m_pView->ShowConferenceQuality(text);
}

void FramePresentation::ShowExitMessage(const wxString& text) {
    if (m_pView) m_pView->EndWithMessage(text);
}

void FramePresentation::ExitQuietly() {
    if (m_pView) m_pView->ExitQuietly();
}

void FramePresentation::UpdateHostControlMenu(int mode) {
    if (!m_pView) return;
    m_pView->UpdateHostControlMenu(mode);
    RefreshLayout();
}

void FramePresentation::UpdateAudioMeter(int level) {
    if (m_pView) m_pView->UpdateAudioMeterEvent(level);
}

void FramePresentation::ParticipantEnter(int userId, const wxString& text) {
    if (m_pView) m_pView->ParticpantEnterEvent(userId, text);
}

void FramePresentation::ParticipantLeave(int userId, const wxString& text) {
    if (m_pView) m_pView->ParticpantLeaveEvent(userId, text);
}

void FramePresentation::SetAudioState(int kind, int value) {
    if (!m_pView) return;
    switch (kind) {
        case 0:
            m_pView->UpdateSpeakerVolumeEvent(value);
            break;
        case 1:
            m_pView->UpdateSpeakerMuteEvent(value == 1);
            ConfStateHolder::Instance()->SetSpeakerOn(value == 0);
            break;
        case 2:
            m_pView->UpdateMicVolumeEvent(value);
            break;
        default:
            break;
    }
}

void FramePresentation::OnEnterConferenceResult(bool ok, const wxString& text) {
    HxLogWrite(kHxLogAction, kSource, 445, "进入会议[%s %s]", ok ? "OK" : "Fail",
               text.utf8_str().data());
    if (m_pView) m_pView->OnEnterConferenceResult(ok, text);
}

void FramePresentation::OnGainHost() {
    HxLogWrite(kHxLogAction, kSource, 591, "%s", "获得主席权限");
    if (m_pView) m_pView->OnGainHost();
}

void FramePresentation::OnLoseHost() {
    HxLogWrite(kHxLogAction, kSource, 598, "%s", "丢失主席权限");
    if (m_pView) m_pView->OnLoseHost();
}

void FramePresentation::RefreshLayout() {
    if (m_pView) m_pView->RefreshLayout();
}

void FramePresentation::ExitBigConferenceView() {
    HxLogWriteA(kHxLogAction, kSource, 818, "%s", "退出大型会议场景");
    if (m_pView) m_pView->ExitBigConferenceView();
}

void FramePresentation::RefreshModeMenu() {
    if (m_pView) m_pView->RefreshModeMenu();
}

void FramePresentation::SetViewCommand(int commandId) {
    if (m_pView) m_pView->ChangeLayout(commandId);
}

void FramePresentation::ShowInvitation(int kind, const wxString& text, int extra) {
    if (m_pView) m_pView->ShowInviteRequest(kind, text, extra);
}

bool FramePresentation::AnswerInvitation(int value) {
    // Only the value goes on: the model reads the kind as 0.
    return m_pModel != nullptr && m_pModel->AnswerInvitation(value, 0);
}

void FramePresentation::GetNetworkInfo(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e,
                                       int32_t* f, int32_t* g) {
    for (int32_t* out : {a, b, c, d, e, f, g})
        if (out) *out = 0;
    if (m_pModel) m_pModel->GetNetworkInfo(a, b, c, d, e, f, g);
}

bool FramePresentation::OpenShareView(const wxString& path) {
    if (!m_pView) return false;
    m_pView->OpenShareView(path);
    return true;
}

bool FramePresentation::CloseShareView() {
    if (!m_pView) return false;
    m_pView->CloseShareView(true);
    return true;
}

wxRect FramePresentation::GetShareRect() { return m_pView ? m_pView->GetShareRect(1) : wxRect(); }

wxRect FramePresentation::GetShareWindowRect() {
    return m_pView ? m_pView->GetShareWindowRect() : wxRect();
}

void FramePresentation::OnPresenterChanged(int userId, bool gained) {
    if (m_pView) m_pView->ShowPresenterTip(userId, gained);
}

bool FramePresentation::StartRecording() {
    HxLogWrite(kHxLogAction, kSource, 779, "%s", "开始录制");
    return m_pModel != nullptr && m_pModel->Record(0);
}

bool FramePresentation::PauseRecording() {
    HxLogWrite(kHxLogAction, kSource, 788, "%s", "暂停录制");
    return m_pModel != nullptr && m_pModel->Record(1);
}

bool FramePresentation::StopRecording() {
    HxLogWrite(kHxLogAction, kSource, 797, "%s", "结束录制");
    return m_pModel != nullptr && m_pModel->Record(2);
}

bool FramePresentation::ResumeRecording() {
    HxLogWrite(kHxLogAction, kSource, 806, "%s", "重启录制");
    return m_pModel != nullptr && m_pModel->Record(3);
}

bool FramePresentation::EnableLocalAudio(bool on) {
    return m_pModel != nullptr && m_pModel->EnableLocalAudio(on);
}
bool FramePresentation::EnableLocalVideo(bool on) {
    return m_pModel != nullptr && m_pModel->EnableLocalVideo(on);
}
bool FramePresentation::ShowAudioDeviceSettings() {
    return m_pModel != nullptr && m_pModel->ShowAudioDeviceSettings();
}
bool FramePresentation::ShowVideoDeviceSettings(void* parentWindow) {
    return m_pModel != nullptr && m_pModel->ShowVideoDeviceSettings(parentWindow);
}
bool FramePresentation::SetSpeakerOn(bool on) {
    return m_pModel != nullptr && m_pModel->SetSpeakerOn(on);
}
bool FramePresentation::SetSpeakerVolume(int volume) {
    return m_pModel != nullptr && m_pModel->SetSpeakerVolume(volume);
}
bool FramePresentation::SetMicVolume(int volume) {
    return m_pModel != nullptr && m_pModel->SetMicVolume(volume);
}
bool FramePresentation::SetAudioLevel(int value) {
    return m_pModel != nullptr && m_pModel->SetAudioLevel(value);
}

void FramePresentation::OpenSharedFile(const wxString& path, bool asVideo) {
    if (!m_pModel || path.empty()) return;
    const bool document = IsDocumentFile(path);
    if (asVideo) {
        if (!document && ConfirmSecondVideoReplace()) {
            m_pModel->OpenSecondVideo(path);
            ConfStateHolder* state = ConfStateHolder::Instance();
            if (m_pView) {
                m_pView->SetMicWasOffForMedia(!state->IsMicOn());
                // The microphone stays off while the file plays.
                if (state->IsMicOn()) m_pView->EnableMicrophone(false);
            }
        }
    } else if (document) {
        m_pModel->OpenSharedDocument(path);
    }
    HxLogWrite(kHxLogAction, kSource, 335, "打开共享文件:%s", path.utf8_str().data());
}

bool FramePresentation::ConfirmSecondVideoReplace() {
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (!state->IsSecondVideoOn()) return true;
    HxLogWrite(kHxLogAction, kSource, 725, "%s", "停止第二路视频");
    if (state->IsSecondVideoFlag()) {
        if (wxMessageBox(_("Stop current and play new?"), _("Confirm"),
                         wxYES_NO | wxICON_QUESTION) != wxYES)
            return false;
        SendToMiscPanel(14, 0);
        return true;
    }
    wxMessageBox(_("Cannot start"), _("Information"), wxOK | wxICON_INFORMATION);
    return false;
}

bool FramePresentation::ShareOtherApplication() {
    HxLogWrite(kHxLogAction, kSource, 862, "%s", "共享其他应用");
    return m_pModel != nullptr && m_pModel->ShareOtherApplication();
}

bool FramePresentation::CloseAppShare() { return m_pModel != nullptr && m_pModel->CloseAppShare(); }

bool FramePresentation::UpdateShareCapture(bool fullWidth, const wxRect& rect, bool fit) {
    return m_pModel != nullptr && m_pModel->UpdateShareCapture(fullWidth, rect, fit);
}

void FramePresentation::StartControllerShare() {
    if (m_pModel) m_pModel->StartControllerShare();
}

void FramePresentation::StopControllerShare() {
    if (m_pModel) m_pModel->StopControllerShare();
}

bool FramePresentation::ChangeViewVideo(int32_t size) {
    return m_pModel != nullptr && m_pModel->ChangeViewVideo(size);
}

bool FramePresentation::ChangeCaptureSize(int32_t size, int layout) {
    return m_pModel != nullptr && m_pModel->ChangeCaptureSize(size, layout);
}

bool FramePresentation::LeaveConference() {
    return m_pModel != nullptr && m_pModel->LeaveConference();
}

bool FramePresentation::ToggleHand() {
    if (!m_pModel) return false;
    std::shared_ptr<IUser> self = GetSelf();
    if (self->IsSpeaking() || self->IsRequestingToSpeak()) {
        if (ConfStateHolder::Instance()->GetConfMode() == 3 && self->IsPresenter() &&
            !self->IsHost()) {
            std::shared_ptr<IUser> host = GetHost();
            ConfCommandHelper().CommandSlot3(host->GetId());
        }
        return m_pModel->LowerHand();
    }
    return m_pModel->RaiseHand();
}

bool FramePresentation::RequestPresenter() {
    if (!m_pModel || GetSelf()->IsPresenter()) return false;
    HxLogWrite(kHxLogAction, kSource, 484, "%s", "获取主讲人权限");
    return m_pModel->RequestPresenter();
}

bool FramePresentation::ToggleAttention() {
    return m_pModel != nullptr && m_pModel->ToggleAttention();
}

bool FramePresentation::StopScreenShare() {
    SendToMiscPanel(16, 0);
    return true;
}

bool FramePresentation::GrantRemoteControl(int userId) {
    std::shared_ptr<IUser> user = GetUser(userId);
    if (user->IsValid())
        HxLogWrite(kHxLogAction, kSource, 510, "允许[%s]远程控制", NameOf(user).utf8_str().data());
    SendToMiscPanel(16, userId);
    return true;
}

bool FramePresentation::SendHostCommand0() {
    return m_pModel != nullptr && m_pModel->SendHostCommand0();
}

bool FramePresentation::TransferHost(int userId) {
    if (userId <= 0) return false;
    std::shared_ptr<IUser> user = GetUser(userId);
    if (user->IsValid())
        HxLogWrite(kHxLogAction, kSource, 554, "转移主席权限给[%s]",
                   NameOf(user).utf8_str().data());
    return m_pModel != nullptr && m_pModel->TransferHost(userId);
}

bool FramePresentation::EndConference() {
    std::shared_ptr<IUser> self = GetSelf();
    if (!self || !self->IsHost()) return false;
    IConferenceCommand* command = ConfUIModelMediator::Instance()->GetCommand();
    return command != nullptr && command->EndConferenceForAll() >= 0;
}

bool FramePresentation::TakeHostControl() {
    HxLogWrite(kHxLogAction, kSource, 564, "%s", "获取主席主席权限");
    return m_pModel != nullptr && m_pModel->TakeHostControl();
}

bool FramePresentation::EnableVideoSession(bool on) {
    HxLogWrite(kHxLogAction, kSource, 573, "%s", on ? "启动所有视频设备" : "禁止所有视频设备");
    return m_pModel != nullptr && m_pModel->EnableVideoSession(on);
}

bool FramePresentation::EnableAudioSession(bool on) {
    HxLogWrite(kHxLogAction, kSource, 582, "%s", on ? "启动所有音频设备" : "禁止所有音频设备");
    return m_pModel != nullptr && m_pModel->EnableAudioSession(on);
}

bool FramePresentation::DisableLocalVideo() {
    HxLogWrite(kHxLogAction, kSource, 605, "%s", "禁用视频设备");
    return m_pModel != nullptr && m_pModel->DisableLocalVideo();
}

bool FramePresentation::DisableLocalAudio() {
    HxLogWrite(kHxLogAction, kSource, 614, "%s", "禁用音频设备");
    return m_pModel != nullptr && m_pModel->DisableLocalAudio();
}

bool FramePresentation::StartLocalVideo(bool send) {
    if (!m_pModel) return false;
    ConfStateHolder* state = ConfStateHolder::Instance();
    bool ok = false;
    if (!meetingdesk::ConfigHolder::Instance()->GetGeneral().GetVideoDisabled()) {
        ok = m_pModel->InitVideo();
        if (ok) m_pModel->EnableLocalVideo(send && state->IsVideoSendOn());
    }
    if (!ok) ConfCommandDistributor::ResetSizeCache();
    state->SetVideoDeviceStarted(ok);
    if (IConferenceCommand* command = ConfUIModelMediator::Instance()->GetCommand())
        command->ReportDeviceState(state->IsAudioDeviceStarted() ? 1 : 0, ok ? 1 : 0, 0);
    m_pModel->UpdateButtonState(2, ok ? 5 : 4);
    if (ok && send && state->IsVideoSendOn()) SendToVideoPanel(15, 1);
    state->SetVideoSendOn(send && state->IsVideoSendOn());
    HxLogWrite(kHxLogAction, kSource, 673, "启动视频设备[bVideo=%s]", send ? "true" : "false");
    return ok;
}

bool FramePresentation::StartLocalAudio(bool send) {
    if (!m_pModel) return false;
    ConfStateHolder* state = ConfStateHolder::Instance();
    const bool ok = m_pModel->InitAudio();
    if (ok) m_pModel->EnableLocalAudio(send && state->IsMicOn());
    state->SetAudioDeviceStarted(ok);
    if (IConferenceCommand* command = ConfUIModelMediator::Instance()->GetCommand())
        command->ReportDeviceState(ok ? 1 : 0, state->IsVideoDeviceStarted() ? 1 : 0, 0);
    m_pModel->UpdateButtonState(3, ok ? 5 : 4);
    HxLogWrite(kHxLogAction, kSource, 702, "启动音频设备[bVideo=%s]", send ? "true" : "false");
    return ok;
}

bool FramePresentation::ShowNameTag(int on, int b, int c, int d) {
    if (on != 0)
        HxLogWrite(kHxLogAction, kSource, 945, "%s", "启动名牌显示");
    else
        HxLogWrite(kHxLogAction, kSource, 949, "%s", "禁止名牌显示");
    return m_pModel != nullptr && m_pModel->ShowNameTag(on, b, c, d);
}

bool FramePresentation::CanClose(int value) {
    return m_pModel == nullptr || m_pModel->CanClose(value);
}

void FramePresentation::NotifyPipe(int kind, int value, int flag) {
    if (m_pView) m_pView->NotifyPipe(kind, value, flag);
}

void FramePresentation::BuildCaptureSizeMenu(const std::vector<uint32_t>& /*sizes*/) {
    // The frame reads the sizes from the distributor's cache.
    if (m_pView) m_pView->BuildCaptureSizeMenu(0);
}

void FramePresentation::SetVideoDeviceEnabled(int enabled) {
    if (m_pView) m_pView->UnusedOperation15(enabled);
}

void FramePresentation::SetCaptureSizeEnabled(int enabled) {
    if (m_pView) m_pView->UnusedOperation16(enabled);
}

void FramePresentation::SetChosenBitRate(int kbps) {
    if (m_pView) m_pView->UnusedOperation17(kbps);
}

void FramePresentation::SetChosenSize(int32_t size) {
    if (m_pView) m_pView->UnusedOperation18(size);
}

// ---- used by the frame and the model -------------------------------------------

bool FramePresentation::IsRecording() { return m_pModel != nullptr && m_pModel->IsRecording(); }
bool FramePresentation::QueryRecorderState() {
    return m_pModel == nullptr || m_pModel->QueryRecorderState();
}
bool FramePresentation::GetRecordingPath(wxString& folder, wxString& name) {
    return m_pModel != nullptr && m_pModel->GetRecordingPath(folder, name);
}
bool FramePresentation::StartRegionShare(bool windowMode) {
    return m_pModel != nullptr && m_pModel->StartRegionShare(windowMode);
}
std::shared_ptr<IUser> FramePresentation::GetUserByName(const wxString& name) {
    return m_pModel ? m_pModel->GetUserByName(name) : EmptyUser();
}
void FramePresentation::SendParticipantSummary() {
    if (m_pView) m_pView->SendParticipantSummary();
}
bool FramePresentation::IsViewFlagSet() {
    return m_pView != nullptr && m_pView->IsHostSecondVideoOn();
}
void FramePresentation::SetViewPair(bool a, bool b) {
    if (m_pView) m_pView->ShowRecordNotice(a, b);
}

// ---- delayed start ----------------------------------------------------------------

bool FramePresentation::StartOprDelayed(int seconds, int value) {
    if (seconds <= 0) return false;
    auto timer = std::make_unique<DelayStartOprTimer>(this, value);
    timer->StartOnce(seconds * m_nDelaySecondMs);
    m_pendingTimers.push_back(std::move(timer));
    return true;
}

void FramePresentation::SetDelaySecond(int milliseconds) {
    if (milliseconds >= 1) m_nDelaySecondMs = milliseconds;
}

bool FramePresentation::StartOprAfterReconnectDelay(int participantCount, int value) {
    return StartOprDelayed(ReconnectDelaySeconds(participantCount), value);
}

void FramePresentation::StartConnection(int value) {
    if (m_pView) m_pView->StartConnection(value);
}

void FramePresentation::OnDelayedStart(DelayStartOprTimer* timer) {
    auto it = std::find_if(
        m_pendingTimers.begin(), m_pendingTimers.end(),
        [timer](const std::unique_ptr<DelayStartOprTimer>& t) { return t.get() == timer; });
    if (it == m_pendingTimers.end()) return;
    int value = timer->GetValue();
    // The timer is inside its own Notify: free it once the toolkit is done with it.
    DelayStartOprTimer* fired = it->release();
    m_pendingTimers.erase(it);
    if (wxTheApp)
        wxTheApp->CallAfter([fired] { delete fired; });
    else
        delete fired;
    StartConnection(value);
}

void FramePresentation::StopPendingTimers() {
    for (auto& timer : m_pendingTimers) timer->Stop();
    m_pendingTimers.clear();
}
