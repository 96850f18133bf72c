// The main frame's sharing and data-page commands: the Share menu (documents,
// other applications, the screen, media files, a second camera, file transfer,
// polls and the host's second video), the Panel menu, what happens when the
// local user becomes the presenter, and the end of presenting. Only the
// presenter shares: a participant's command asks for the role first and
// runs once it is granted.
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app_bar.h"
#include "popups/custom_status_bar.h"
#include "logic/core/conf_config.h"
#include "frame/data_panel/data_panel.h"
#include "dev_sel_wnd.h"
#include "frame_questions.h"
#include "main_frame.h"
#include "popups/session_info_wnd.h"
#include "logic/cmd_args.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_mode_state.h"
#include "logic/conf_state_holder.h"
#include "logic/participant_list_model.h"
#include "logic/user_collection.h"
#include "logic/video_device_loader.h"
#include "logic/video_device_use_list.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./main_frame_share";
constexpr long kConfirmed = 2463;
constexpr int kDocumentLayout = 10304;
constexpr int kBroadcastLayout = 10;
constexpr int kVideoDeviceChosen = 5100;
constexpr int kPrivilegePanelCmd = 10712;
constexpr int kFullScreenSlideShowKey = 104;
constexpr int kHotKeyCommand = 10105;

const char kPptFilter[] =
    "PowerPoint and Office files (*.ppt;*.pptx;*.pps;*.ppsx;*.doc;*.docx;*.xls;*.xlsx;*.pdf;*.odp)|"
    "*.ppt;*.pptx;*.pps;*.ppsx;*.doc;*.docx;*.xls;*.xlsx;*.pdf;*.odp|All files (*.*)|*.*";
const char kMediaFilter[] =
    "Media files (*.mp4;*.avi;*.wmv;*.mpg;*.mov;*.mkv;*.mp3;*.wav)|*.mp4;*.avi;*.wmv;*.mpg;*.mov;*.mkv;*.mp3;*.wav|"
    "All files (*.*)|*.*";

// The prompt setting that guards each command; -1 none.
int ConfirmationIndex(int id) {
    switch (id) {
        case 10201:
        case 10202:
            return 0;
        case 10210:
            return 1;
        case 10221:
        case 10222:
            return 2;
        case 10231:
            return 3;
        case 10230:
            return 5;
        default:
            return -1;
    }
}
}  // namespace

wxString IFrameDialogs::SelectFile(wxWindow* parent, const wxString& message,
                                   const wxString& filter) {
    return wxFileSelector(message, wxEmptyString, wxEmptyString, wxEmptyString, filter,
                          wxFD_OPEN | wxFD_CHANGE_DIR | wxFD_PREVIEW, parent);
}

int IFrameDialogs::ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption,
                                  long style) {
    return wxMessageBox(text, caption, style, parent);
}

int IFrameDialogs::SelectVideoDevice(wxWindow* /*parent*/) {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "%s", "video device dialog not available");
    return 0;
}

void CMainFrame::SetPendingScreenShare(int value) {
    m_pPendingScreenShare = std::make_unique<int>(value);
}

void CMainFrame::SetPendingPage(int page, int layout) {
    m_pPendingPage = std::make_unique<std::pair<int, int>>(page, layout);
}

void CMainFrame::GrantScreenControl(int userId) { m_screenControlGrants.insert(userId); }

void CMainFrame::StartScreenShareWith(int value) {
    if (value != 0 && value != 2) {
        // Control of the screen goes only to whom the request popup (or
        // AutoAccept, for the host) allowed; otherwise a plain screen share.
        const auto grant = m_screenControlGrants.find(value);
        if (grant != m_screenControlGrants.end()) {
            m_screenControlGrants.erase(grant);
            m_presentation.GrantRemoteControl(value);
            return;
        }
        HxLogWrite(kHxLogConnection, kSource, __LINE__,
                   "screen control for %d not granted: plain screen share", value);
    }
    m_presentation.StopScreenShare();
}

bool CMainFrame::BusyWithOtherAppShare() {
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (!state->IsAppShareOn() || state->GetAppShareUserId() == m_presentation.GetSelfId())
        return false;
    m_pDialogs->ShowMessageBox(this,
                               _("Sharing in session. Please close current session and try again."),
                               _("Error"), wxOK);
    return true;
}

void CMainFrame::AskToReplace(int kind, const wxString& text) {
    new wxFMReqColseAppShare(this, kind, text, _("Information"));
}

bool CMainFrame::NeedsConfirmation(wxCommandEvent& event) {
    const int index = ConfirmationIndex(event.GetId());
    if (index < 0 || event.GetExtraLong() == kConfirmed) return false;
    if (!meetingdesk::ConfigHolder::Instance()->GetGeneral().GetFMRPFlag(index)) return false;
    event.SetExtraLong(index);
    new wxFMRP(this, event, wxEmptyString);
    return true;
}

void CMainFrame::ChooseAndShare(const wxString& message, bool media) {
    const wxString path = m_pDialogs->SelectFile(this, message, media ? kMediaFilter : kPptFilter);
    if (!path.empty()) m_presentation.OpenSharedFile(path, media);
}

void CMainFrame::TakeAndQueue(int id) {
    ConfCommandCache::Instance()->Push(id);
    TakePresenterRole();
}

void CMainFrame::TakePresenterRole() { m_presentation.RequestPresenter(); }

void CMainFrame::LeavePresentModeFor(int waitMs) {
    if (m_nAppBarState == 0 || m_nAppBarSubState != 1) return;
    TogglePresentMode();
    // The bar goes away before anything else is placed on the screen.
    for (int round = 0; round < 10 && waitMs > 0; ++round) WaitFor(waitMs);
}

void CMainFrame::WaitFor(int ms) { wxMilliSleep(ms); }

void CMainFrame::SelectDataPage(int index) {
    if (m_pDataArea) m_pDataArea->SelectPage(index);
}

void CMainFrame::OnShareCmd(wxCommandEvent& event) {
    const int id = event.GetId();
    HxLogWrite(kHxLogAction, kSource, __LINE__, "share command %d (%d, %ld)", id, event.GetInt(),
               event.GetExtraLong());

    if (id == ID_HOST_SECOND_VIDEO) {
        if (IsItemChecked(ID_HOST_SECOND_VIDEO)) {
            if (m_pDialogs->SelectVideoDevice(this) != kVideoDeviceChosen)
                CheckItem(ID_HOST_SECOND_VIDEO, false);
        } else {
            VideoDeviceLoader loader;
            VideoDeviceSelector selector(&loader);
            selector.CloseChannel(1);
            selector.SetChannelControl(0);
            VideoDeviceUseList::Instance()->RemoveKind(2);
        }
        return;
    }

    ConfStateHolder* state = ConfStateHolder::Instance();
    const int self = m_presentation.GetSelfId();
    const bool screenShareOn = state->m_nLocalScreenShareState == 2;
    const bool free = !state->IsAppShareOn() && !screenShareOn;
    const bool otherScreenSharer = screenShareOn && state->GetScreenShareUserId() != self;
    const wxString replaceText = _("Do you want to close current sharing and start a new one?");
    const wxString replaceVideoText = _("Do you want to close the second video and start new ?");

    if (IsLocalUserPresenter()) {
        switch (id) {
            case ID_SHARE_PPT:
                if (free)
                    ChooseAndShare(_("Choose a Powerpoint File"), false);
                else if (!BusyWithOtherAppShare() && otherScreenSharer)
                    AskToReplace(6, replaceText);
                return;
            case ID_SHARE_OTHERS:
                if (free) {
                    m_presentation.ShareOtherApplication();
                } else if (!BusyWithOtherAppShare() && otherScreenSharer) {
                    AskToReplace(7, replaceText);
                }
                return;
            case ID_SCREEN_SHARE:
                if (free) {
                    if (!LayoutHasDataArea(m_iCurLayout)) IssueCommand(kDocumentLayout);
                    StartScreenShareWith(event.GetInt());
                } else if (!BusyWithOtherAppShare() && otherScreenSharer) {
                    AskToReplace(2, replaceText);
                }
                return;
            case ID_OPEN_MEDIA_FILE:
                if (state->IsSecondVideoOn() && !state->IsSecondVideoFlag()) {
                    AskToReplace(3, replaceVideoText);
                    return;
                }
                LeavePresentModeFor(150);
                ChooseAndShare(_("Select a Media File"), true);
                return;
            case ID_ANOTHER_CAMERA:
                LeavePresentModeFor(200);
                if (state->IsSecondVideoOn() && !state->IsSecondVideoFlag()) {
                    AskToReplace(4, replaceVideoText);
                } else if (m_presentation.ConfirmSecondVideoReplace()) {
                    if (wxDevSelWnd* window = EnsureDevSelWnd()) window->Show(true);
                }
                return;
            case ID_TRANSFER_FILES:
            case ID_POLL:
                if (m_nAppBarState != 0 && m_nAppBarSubState == 1) TogglePresentMode();
                SelectDataPage(id == ID_TRANSFER_FILES ? 4 : 5);
                if (!LayoutHasDataArea(m_iCurLayout)) IssueCommand(kDocumentLayout);
                return;
            default:
                return;
        }
    }

    switch (id) {
        case ID_SHARE_PPT:
        case ID_SHARE_OTHERS:
            if (BusyWithOtherAppShare() || NeedsConfirmation(event)) return;
            if (free) {
                if (id == ID_SHARE_PPT) {
                    ChooseAndShare(_("Choose a MS Office File"), false);
                } else {
                    m_presentation.ShareOtherApplication();
                }
                return;
            }
            ConfCommandCache::Instance()->Push(id);
            if (ConfCommandHelper().CommandSlot73Mode1()) {
                TakePresenterRole();
            } else {
                SessionInfoError(
                    "%s", static_cast<const char*>(_("Failed to close app share!").utf8_str()));
            }
            return;
        case ID_SCREEN_SHARE:
            if (BusyWithOtherAppShare() || NeedsConfirmation(event)) return;
            if (free) {
                SetPendingScreenShare(event.GetInt());
                TakePresenterRole();
            } else {
                TakeAndQueue(ID_SCREEN_SHARE);
            }
            return;
        case ID_OPEN_MEDIA_FILE:
            if (NeedsConfirmation(event)) return;
            if (!state->IsSecondVideoOn())
                ChooseAndShare(_("Select a Media File"), true);
            else
                TakeAndQueue(ID_OPEN_MEDIA_FILE);
            return;
        case ID_ANOTHER_CAMERA:
            if (NeedsConfirmation(event)) return;
            if (state->IsSecondVideoOn()) {
                TakePresenterRole();
                ConfCommandCache::Instance()->Push(ID_ANOTHER_CAMERA);
            } else if (m_presentation.ConfirmSecondVideoReplace()) {
                if (wxDevSelWnd* window = EnsureDevSelWnd()) window->Show(true);
            }
            return;
        case ID_TRANSFER_FILES:
        case ID_POLL: {
            if (NeedsConfirmation(event)) return;
            const int page = id == ID_TRANSFER_FILES ? 4 : 5;
            const int layout = id == ID_TRANSFER_FILES ? m_iCurLayout : state->GetViewId();
            const bool stored = !LayoutHasDataArea(layout);
            if (stored) SetPendingPage(page, kDocumentLayout);
            TakePresenterRole();
            if (!stored) {
                if (id == ID_POLL && m_pDataArea) m_pDataArea->SetNoPresenterSync(true);
                SelectDataPage(page);
            }
            return;
        }
        default:
            return;
    }
}

void CMainFrame::OnPanelCmd(wxCommandEvent& event) {
    const int id = event.GetId();
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (id >= ID_DATA_PAGE_FIRST && id <= ID_DATA_PAGE_LAST) {
        if (m_nAppBarState != 0) {
            if (id == 10702 && m_nAppBarSubState == 2) {
                if (!LayoutHasDataArea(m_iCurLayout)) {
                    m_iCurLayout = kDocumentLayout;
                    if (m_pLayoutMenu != nullptr &&
                        m_pLayoutMenu->FindItem(kDocumentLayout) != nullptr)
                        m_pLayoutMenu->Check(kDocumentLayout, true);
                }
                TogglePresentMode();
                if (!state->IsPresenterChanging()) {
                    m_presentation.StopControllerShare();
                }
            } else if (id != 10702 && m_nAppBarSubState == 1) {
                if (!state->IsPresenterChanging()) {
                    m_presentation.StartControllerShare();
                }
                TogglePresentMode();
            }
        }
        SelectDataPage(id - ID_DATA_PAGE_FIRST);
        return;
    }
    switch (id) {
        case ID_FULL_SCREEN_MENU:
            OnFullScreenMenu(event);
            return;
        case ID_FOLD_MENU:
            OnFoldMenu(event);
            return;
        case ID_FULL_SCREEN_PPT: {
            wxCommandEvent key(wxEVT_COMMAND_MENU_SELECTED, kHotKeyCommand);
            key.SetInt(kFullScreenSlideShowKey);
            key.SetEventObject(this);
            GetEventHandler()->ProcessEvent(key);
            return;
        }
        case kPrivilegePanelCmd:
            OnPrivilegeSwitch(event);
            return;
        default:
            return;
    }
}

void CMainFrame::SendLayoutToAll() {
    AbsCmdArgs args(kBroadcastLayout, m_iCurLayout);
    m_presentation.ExecuteCommand(&args);
}

void CMainFrame::OnBecomePresenter() {
    ConfStateHolder* state = ConfStateHolder::Instance();
    const int self = m_presentation.GetSelfId();
    // 1-2: the layout button and menu, and the mode's menu states.
    ShowExtraPane(true);
    RoleMenus();
    // 3: the presenter's own button goes.
    SetCommandState(1, 4);
    // 4: everybody gets the presenter's layout.
    if (state->GetConfMode() != 3 && state->IsPresenterChanging()) SendLayoutToAll();
    // 5: the sharing commands.
    const int screenState = state->m_nLocalScreenShareState;
    if (screenState == 2 || screenState == 1) {
        SetCommandState(27, 4);
    } else {
        const bool otherApp = state->IsAppShareOn() && state->GetAppShareUserId() != self;
        const bool ownApp = state->IsAppShareOn() && state->GetAppShareUserId() == self;
        SetCommandState(27, otherApp ? 5 : 4);
        SetCommandState(7, ownApp ? 4 : 5);
    }
    // 6
    std::shared_ptr<IUser> me = LocalUser();
    if (screenState != 2 && screenState != 1 && !state->IsAppShareOn() && me && me->IsHost()) {
        EnableSharing(true);
    }
    // 7: the shared application's window takes the pointer again.
    if (state->IsAppShareOn() && m_nAppBarState == 0 && m_pDataArea != nullptr &&
        m_pDataArea->GetShownPageKind() == 1) {
        if (IsIconized()) Iconize(false);
        MovePointerToDataPanel();
    }
    // 8-9: what a participant's command left pending.
    if (m_pPendingScreenShare) {
        const int value = *m_pPendingScreenShare;
        m_pPendingScreenShare.reset();
        if (!LayoutHasDataArea(m_iCurLayout)) IssueCommand(kDocumentLayout);
        StartScreenShareWith(value);
    }
    if (m_pPendingPage) {
        const std::pair<int, int> pending = *m_pPendingPage;
        m_pPendingPage.reset();
        IssueCommand(pending.second);
        SelectDataPage(pending.first);
    }
    // 10
    if (state->IsAppShareOn()) SwitchView(m_iCurLayout, true);
    // 11
    if (state->GetConfMode() != 3 && state->IsPresenterChanging()) SendLayoutToAll();
}

bool CMainFrame::StopPresenting(bool followWithTimer) {
    if (m_nAppBarState == 0) return false;
    if (m_pTipWnd != nullptr && m_pTipWnd->IsShown()) m_pTipWnd->Show(false);
    auto endSlideShow = [this] {
        if (m_nAppBarState == 1) {
            PPTP_Release();
            m_pSlideShowWnd = nullptr;
            m_nSlideShowXWindow = 0;
        }
        EnableSharing(true);
    };
    if (m_nAppBarSubState == 1) {
        EnableItem(ID_FULL_SCREEN_MENU, true);
        endSlideShow();
        if (m_pDataArea != nullptr) {
            m_pDataArea->SetShareType(0);
            m_pDataArea->ClearPageMarks();
        }
        m_nAppBarState = 0;
        m_nAppBarSubState = 0;
        if (!m_bClosing) ShowAppBar(false);
        SwitchView(m_iCurLayout, true);
        m_presentation.CloseAppShare();
        if (!m_bClosing) {
            if (IsLocalUserPresenter()) {
                SelectDataPage(0);
                StartExitShareTimer(1, m_iCurLayout, 1500);
            } else if (followWithTimer) {
                StartExitShareTimer(0, m_iCurLayout, 1000);
            }
        }
    } else if (m_nAppBarSubState == 2) {
        endSlideShow();
        m_nAppBarState = 0;
        m_nAppBarSubState = 0;
        m_presentation.CloseAppShare();
    }
    EnableDataPageMenu(LayoutHasDataArea(m_iCurLayout));
    return true;
}

void CMainFrame::StartExitShareTimer(int kind, int value, int ms) {
    auto* timer = new ExitAppShareTimer(kind, value);
    timer->StartOnce(ms);
}
