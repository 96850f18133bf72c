/*
 * Fills in the two question boxes and carries out the answer to the first. Yes stores the
 * don't-ask choice and posts the kept command again with a mark in its extra value; No only
 * dismisses the box.
 */
#include "frame_questions.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>

#include "core/conf_config.h"

namespace {
// Searches depth first in child order, testing a child before its descendants; null when no static
// text exists.
wxStaticText* FirstText(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) return text;
        if (wxStaticText* inner = FirstText(child)) return inner;
    }
    return nullptr;
}
}  // namespace

wxFMRP::wxFMRP(wxWindow* frame, const wxCommandEvent& command, const wxString& text) : m_command(command) {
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
        // A missing checkbox counts as unticked, so the flag is then set to true.
        meetingdesk::ConfigHolder::Instance()->GetGeneral().SetFMRPFlag(index, !(dontAsk && dontAsk->IsChecked()));
        wxCommandEvent confirmed(m_command);
        // Only the copy gets the mark; the setting's index was read from m_command before.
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

wxFMReqColseAppShare::wxFMReqColseAppShare(wxWindow* frame, const wxString& text, int value) : m_nValue(value) {
    // Yes and No with the question icon (style 1034).
    Create(frame, text, _("Information"), wxYES_NO | wxICON_QUESTION);
}
