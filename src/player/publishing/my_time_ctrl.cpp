#include "publishing/my_time_ctrl.h"

#include <wx/spinbutt.h>
#include <wx/textctrl.h>

namespace player {

namespace {
constexpr size_t kClockTextLength = 11;
}

wxString FormatClockTime(const wxDateTime& time) {
    int hour = time.GetHour() % 24;
    const bool afternoon = hour >= 12;
    if (hour > 12) hour -= 12;
    return wxString::Format("%.2d:%.2d:%.2d %s", hour, time.GetMinute(), time.GetSecond(), afternoon ? "PM" : "AM");
}

wxString FormatNow() { return FormatClockTime(wxDateTime::Now()); }

void ApplyClockText(const wxString& text, wxDateTime& time) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const wxUniChar c : text) {
        if (part >= 3) break;
        if (c < '0' || c > '9') continue;
        parts[part] = parts[part] * 10 + static_cast<int>(c.GetValue() - '0');
        if (++digits[part] == 2) ++part;
    }
    if (digits[0] == 0 || digits[1] == 0 || digits[2] == 0 || !time.IsValid()) return;
    int hour = parts[0];
    if (text.Contains("PM")) {
        if (hour > 12) return;
        if (hour < 12) hour += 12;
    } else if (text.Contains("AM")) {
        if (hour > 12) return;
        if (hour == 12) hour = 0;
    }
    if (hour > 23) return;
    time.SetHour(static_cast<wxDateTime::wxDateTime_t>(hour));
    time.SetMinute(static_cast<wxDateTime::wxDateTime_t>(parts[1] > 59 ? 0 : parts[1]));
    time.SetSecond(static_cast<wxDateTime::wxDateTime_t>(parts[2] > 59 ? 0 : parts[2]));
}

MyTimeCtrl::MyTimeCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                       const wxSize& size) {
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control");
    m_pText = new wxTextCtrl(parent, wxID_ANY, text, pos, wxDefaultSize, wxTE_PROCESS_TAB, wxDefaultValidator, "text");
    m_pText->SetMaxLength(kClockTextLength);
    m_pSpin = new wxSpinButton(parent, wxID_ANY, pos, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS, "wxSpinButton");
    wxControl::Enable(false);
    SetInitialSize(size);
}

MyTimeCtrl::~MyTimeCtrl() {
    if (m_pText) m_pText->Destroy();
    if (m_pSpin) m_pSpin->Destroy();
}

void MyTimeCtrl::SetTime(const wxDateTime& time) { m_pText->SetValue(FormatClockTime(time)); }

wxString MyTimeCtrl::GetValue() const { return m_pText->GetValue(); }

bool MyTimeCtrl::Show(bool show) {
    wxControl::Show(show);
    m_pText->Show(show);
    m_pSpin->Show(show);
    return true;
}

bool MyTimeCtrl::Enable(bool enable) {
    m_pText->Enable(enable);
    m_pSpin->Enable(enable);
    return true;
}

wxSize MyTimeCtrl::DoGetBestSize() const {
    const wxSize text = m_pText->GetBestSize();
    return wxSize(text.x - m_pSpin->GetBestSize().x + 17, text.y);
}

void MyTimeCtrl::DoMoveWindow(int x, int y, int width, int height) {
    wxControl::DoMoveWindow(x, y, width, height);
    const int spin = m_pSpin->GetBestSize().x;
    m_pText->SetSize(x, y, width - spin - 2, height);
    m_pSpin->SetSize(x + width - spin, y, spin, height);
}

}  // namespace player
