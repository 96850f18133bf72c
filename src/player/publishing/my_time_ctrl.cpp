#include "publishing/my_time_ctrl.h"

#include <algorithm>

namespace player {

wxDEFINE_EVENT(wxEVT_MY_TIME_CHANGE, MyTimeChangeEvent);

namespace {
constexpr size_t kClockTextLength = 11;
constexpr long kLastPosition = 11;  // the caret after "PM"
constexpr long kFieldStep = 3;
constexpr int kPartGap = 2;  // between the text and the arrows
}  // namespace

wxString FormatClockTime(const wxDateTime& time) {
    int hour = time.GetHour() % 24;
    const bool afternoon = hour >= 12;
    if (hour > 12) hour -= 12;
    return wxString::Format("%.2d:%.2d:%.2d %s", hour, time.GetMinute(), time.GetSecond(),
                            afternoon ? "PM" : "AM");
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

// ---- MyTextCtrl ----

wxBEGIN_EVENT_TABLE(MyTextCtrl, wxTextCtrl)
    EVT_CHAR(MyTextCtrl::OnChar)
wxEND_EVENT_TABLE()

MyTextCtrl::MyTextCtrl(MyTimeCtrl* owner, wxWindow* parent, const wxString& text,
                       const wxPoint& pos)
    : wxTextCtrl(parent, wxID_ANY, text, pos, wxDefaultSize, wxTE_PROCESS_TAB, wxDefaultValidator,
                 "text"),
      m_pOwner(owner) {
    SetMaxLength(kClockTextLength);
}

void MyTextCtrl::SelectField(long caret) {
    m_nCaret = caret;
    if (caret <= 2) {
        m_nFrom = 0, m_nTo = 2, m_nLower = 0, m_nUpper = 12;
    } else if (caret <= 5) {
        m_nFrom = 3, m_nTo = 5, m_nLower = 0, m_nUpper = 59;
    } else if (caret <= 8) {
        m_nFrom = 6, m_nTo = 8, m_nLower = 0, m_nUpper = 59;
    } else {
        m_nFrom = 9, m_nTo = 11;  // AM/PM: the bounds stay
    }
    const long last = GetLastPosition();
    SetSelection(std::min(m_nFrom, last), std::min(m_nTo, last));
    m_strReplace = GetRange(std::min(m_nFrom, last), std::min(m_nTo, last));
}

void MyTextCtrl::Step(bool up) {
    if (m_nFrom >= 9) {
        m_strReplace = m_strReplace.CmpNoCase("AM") == 0 ? "PM" : "AM";
        return;
    }
    long value = 0;
    if (!m_strReplace.ToLong(&value)) value = m_nLower;
    value += up ? 1 : -1;
    if (value < m_nLower) value = m_nUpper;
    if (value > m_nUpper) value = m_nLower;
    m_strReplace = wxString::Format("%.2d", static_cast<int>(value));
}

void MyTextCtrl::Commit() {
    const long last = GetLastPosition();
    Replace(std::min(m_nFrom, last), std::min(m_nTo, last), m_strReplace);
    MyTimeChangeEvent changed(wxEVT_MY_TIME_CHANGE, m_pOwner->GetId());
    changed.SetEventObject(m_pOwner);
    changed.SetString(GetValue());
    GetEventHandler()->ProcessEvent(changed);
}

void MyTextCtrl::StepAtCaret(bool up) { StepAt(GetInsertionPoint(), up); }

void MyTextCtrl::StepAt(long caret, bool up) {
    SelectField(caret);
    Step(up);
    Commit();
    SelectField(m_nCaret);
}

void MyTextCtrl::OnChar(wxKeyEvent& event) {
    SelectField(GetInsertionPoint());
    long caret = m_nCaret;
    const int key = event.GetKeyCode();
    if (key >= '0' && key <= '9') {
        if (m_nFrom < 9) {
            const wxString typed = (m_strReplace + wxString(static_cast<wxChar>(key))).Right(2);
            long value = 0;
            typed.ToLong(&value);
            if (value < m_nLower || value > m_nUpper)
                m_strReplace = wxString("0") + wxString(static_cast<wxChar>(key));
            else
                m_strReplace = wxString::Format("%.2d", static_cast<int>(value));
            Commit();
        }
    } else if (key == WXK_TAB) {
        Commit();
        caret += event.ShiftDown() ? -kFieldStep : kFieldStep;
        if (caret < 0 || caret > kLastPosition) {
            // Out of the first or the last field: the focus moves to the next window.
            // Done here rather than left to the toolkit, which keeps the Tab this text
            // asked for.
            Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                       : wxNavigationKeyEvent::IsForward);
            return;
        }
    } else if (key == 'A' || key == 'a' || key == 'P' || key == 'p') {
        if (m_nFrom >= 9) m_strReplace = (key == 'A' || key == 'a') ? "AM" : "PM";
        Commit();
    } else if (key == WXK_LEFT || key == WXK_NUMPAD_LEFT) {
        Commit();
        caret = std::max(0L, caret - kFieldStep);
    } else if (key == WXK_RIGHT || key == WXK_NUMPAD_RIGHT) {
        Commit();
        caret = std::min(kLastPosition, caret + kFieldStep);
    } else if (key == WXK_UP || key == WXK_NUMPAD_UP || key == WXK_DOWN || key == WXK_NUMPAD_DOWN) {
        Step(key == WXK_UP || key == WXK_NUMPAD_UP);
        Commit();
    }
    // Every other key (Backspace and Delete among them) is swallowed.
    SelectField(caret);
}

// ---- MySpinButton ----

wxBEGIN_EVENT_TABLE(MySpinButton, wxSpinButton)
    EVT_SPIN_UP(wxID_ANY, MySpinButton::OnSpinUp)
    EVT_SPIN_DOWN(wxID_ANY, MySpinButton::OnSpinDown)
wxEND_EVENT_TABLE()

MySpinButton::MySpinButton(MyTimeCtrl* owner, wxWindow* parent, const wxPoint& pos)
    : wxSpinButton(parent, wxID_ANY, pos, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS,
                   "wxSpinButton"),
      m_pOwner(owner) {}

void MySpinButton::OnSpinUp(wxSpinEvent&) { Step(true); }

void MySpinButton::OnSpinDown(wxSpinEvent&) { Step(false); }

void MySpinButton::Step(bool up) {
    MyTextCtrl* text = m_pOwner->GetTextPart();
    // Taken before the focus moves: the text selects itself whole when it gets it.
    const long caret = text->GetInsertionPoint();
    text->SetFocus();
    text->StepAt(caret, up);
}

// ---- MyTimeCtrl ----

MyTimeCtrl::MyTimeCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                       const wxSize& size) {
    wxControl::Create(parent, id, pos, size, 0, wxDefaultValidator, "control");
    m_pText = new MyTextCtrl(this, parent, text, pos);
    m_pSpin = new MySpinButton(this, parent, pos);
    wxControl::Enable(false);  // only the two parts take input
    SetInitialSize(size);
    Show(true);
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

// The text at its own width and the arrows beside it: GTK's spin button is far
// wider than the 17 pixels of the system this control was first drawn for, and
// no part gets less than GTK can lay it out in.
wxSize MyTimeCtrl::DoGetBestSize() const {
    const wxSize text = m_pText->GetBestSize();
    const wxSize spin = m_pSpin->GetBestSize();
    return wxSize(text.x + kPartGap + spin.x, std::max(text.y, spin.y));
}

void MyTimeCtrl::DoMoveWindow(int x, int y, int width, int height) {
    wxControl::DoMoveWindow(x, y, width, height);
    const wxSize spin = m_pSpin->GetBestSize();
    m_pText->SetSize(x, y, std::max(width - spin.x - kPartGap, 1), height);
    m_pSpin->SetSize(x + width - spin.x, y, spin.x, std::max(height, spin.y));
}

}  // namespace player
