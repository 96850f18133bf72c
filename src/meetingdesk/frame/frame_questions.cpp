#include "frame_questions.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>

#include "logic/core/conf_config.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"

namespace {
wxStaticText* FirstText(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) return text;
        if (wxStaticText* inner = FirstText(child)) return inner;
    }
    return nullptr;
}
}  // namespace

wxFMRP::wxFMRP(wxWindow* frame, const wxCommandEvent& command, const wxString& text)
    : m_command(command) {
    if (!Create(frame)) return;
    if (!text.empty()) {
        if (wxStaticText* question = FirstText(this)) question->SetLabel(text);
        Fit();
    }
}

bool wxFMRP::BtnsOP(int buttonId) {
    if (buttonId == ID_FLY_YES) {
        const auto* dontAsk = dynamic_cast<wxCheckBox*>(FindWindow(ID_DONT_SHOW_AGAIN));
        const int index = static_cast<int>(m_command.GetExtraLong());
        meetingdesk::ConfigHolder::Instance()->GetGeneral().SetFMRPFlag(
            index, !(dontAsk && dontAsk->IsChecked()));
        wxCommandEvent confirmed(m_command);
        confirmed.SetExtraLong(kConfirmedMark);
        wxPostEvent(GetParent() ? GetParent()->GetEventHandler() : GetEventHandler(), confirmed);
        Dismiss();
        return true;
    }
    if (buttonId == ID_FLY_NO) {
        Dismiss();
        return true;
    }
    wxFAIL_MSG("Unknown error");
    return false;
}

namespace {
constexpr long kQuestionStyle = wxYES_NO | wxICON_QUESTION;  // 0x40A
constexpr int kScreenShareCommand = 10210;
constexpr long kConfirmedMark = 2463;

bool IsCloseButton(int buttonId) { return buttonId >= ID_FLY_YES && buttonId <= ID_FLY_CANCEL; }
}  // namespace

wxFMReqColseAppShare::wxFMReqColseAppShare(wxWindow* frame, int kind, const wxString& text,
                                           const wxString& caption)
    : m_nValue(kind) {
    Create(frame, text, caption, kQuestionStyle);
}

int wxFMReqColseAppShare::QueuedCommandOf(int kind) {
    static const int kCommands[] = {10201, 10202, 10210, 10221, 10222, 10210, 10201, 10202};
    return kind >= 0 && kind < 8 ? kCommands[kind] : 0;
}

bool wxFMReqColseAppShare::BtnsOP(int buttonId) {
    if (!IsCloseButton(buttonId)) {
        wxFAIL_MSG("Unknown error");
        return true;
    }
    const int kind = m_nValue;
    Dismiss();
    if (buttonId != ID_FLY_YES) return true;
    const int command = QueuedCommandOf(kind);
    if (command == 0) return true;
    ConfCommandHelper helper;
    bool closed = false;
    switch (kind) {
        case 0:
        case 1:
        case 5:
            closed = helper.CommandSlot73Mode1();
            break;
        case 2:
        case 6:
        case 7:
            closed = helper.CommandSlot73Mode4();
            break;
        default:
            closed = helper.CommandSlot73Mode2();
            break;
    }
    if (closed)
        ConfCommandCache::Instance()->Push(command);
    else
        SessionInfoAddLine(_("Failed to close app share!"), 3);
    return true;
}

wxFMInviteToPresenter::wxFMInviteToPresenter(wxWindow* frame) {
    Create(frame, _("Host invites you to present, accept?"), _("Invite to present"),
           kQuestionStyle);
}

bool wxFMInviteToPresenter::BtnsOP(int buttonId) {
    if (!IsCloseButton(buttonId)) {
        wxFAIL_MSG("Unknown error");
        return true;
    }
    Dismiss();
    if (buttonId == ID_FLY_YES) ConfCommandHelper().CommandSlot11();
    return true;
}

wxFMInviteToSpeaker::wxFMInviteToSpeaker(wxWindow* frame) {
    Create(frame, _("Host invites you to speak, accept?"), _("Invite to speaker"), kQuestionStyle);
}

bool wxFMInviteToSpeaker::BtnsOP(int buttonId) {
    if (!IsCloseButton(buttonId)) {
        wxFAIL_MSG("Unknown error");
        return true;
    }
    Dismiss();
    if (buttonId == ID_FLY_YES) ConfCommandHelper().CommandSlot14();
    return true;
}

wxFMReqScrShare::wxFMReqScrShare(wxWindow* frame, const wxString& message, int requester)
    : m_nRequester(requester) {
    Create(frame, message, _("Screen share"), kQuestionStyle);
}

bool wxFMReqScrShare::BtnsOP(int buttonId) {
    if (!IsCloseButton(buttonId)) {
        wxFAIL_MSG("Unknown error");
        return true;
    }
    if (buttonId == ID_FLY_YES) {
        if (onAccept) onAccept(m_nRequester);
        // Posted to the frame itself: the popup is a window of its own, from
        // which a command does not travel on, and it is gone once answered.
        auto* accept = new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, kScreenShareCommand);
        accept->SetEventObject(GetParent());
        accept->SetInt(m_nRequester);
        if (ConfStateHolder::Instance()->GetConfMode() == 3) accept->SetExtraLong(kConfirmedMark);
        wxQueueEvent(GetParent() ? GetParent()->GetEventHandler() : GetEventHandler(), accept);
    }
    Dismiss();
    return true;
}
