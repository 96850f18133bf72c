// The time entry of the publishing dialogs: a time of day on a 12-hour clock,
// "hh:mm:ss AM" or "hh:mm:ss PM", in a text part beside a spin part. Both parts are
// children of the control's own parent and go with the control. The owners fill it
// with a time and read its text back (ApplyClockText).
//
// The text part is edited field by field: the caret picks the field (0-2 hours, 3-5
// minutes, 6-8 seconds, 9 on AM/PM) and the keys change the field's text as a whole;
// digits, A and P, arrows, Tab and the spin arrows, nothing else. Every change sends a
// MyTimeChangeEvent with the whole new text.
#pragma once

#include <wx/control.h>
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

namespace player {

class MyTimeCtrl;

// The control's text after a change, as a command event that travels to the parent.
class MyTimeChangeEvent : public wxNotifyEvent {
public:
    MyTimeChangeEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}
    MyTimeChangeEvent(const MyTimeChangeEvent& other) : wxNotifyEvent(other) {
        SetString(other.GetString());
    }
    wxEvent* Clone() const override { return new MyTimeChangeEvent(*this); }
};

wxDECLARE_EVENT(wxEVT_MY_TIME_CHANGE, MyTimeChangeEvent);

// The text part: the character handler edits the field at the caret.
class MyTextCtrl : public wxTextCtrl {
public:
    MyTextCtrl(MyTimeCtrl* owner, wxWindow* parent, const wxString& text, const wxPoint& pos);

    // Steps the field at the caret up or down and commits (Up, Down and the spin part).
    void StepAtCaret(bool up);
    // The same at a caret position read before.
    void StepAt(long caret, bool up);

private:
    void OnChar(wxKeyEvent& event);
    // Selects the field of a caret position, sets its bounds and takes its text as the
    // replacement.
    void SelectField(long caret);
    void Step(bool up);
    // Puts the replacement over the selection and sends the change event.
    void Commit();

    MyTimeCtrl* m_pOwner;
    long m_nCaret = 0;
    long m_nFrom = 0;
    long m_nTo = 2;
    wxString m_strReplace;
    int m_nLower = 0;
    int m_nUpper = 12;

    wxDECLARE_EVENT_TABLE();
};

// The spin part: its arrows step the text part's field; its own value is never read.
class MySpinButton : public wxSpinButton {
public:
    MySpinButton(MyTimeCtrl* owner, wxWindow* parent, const wxPoint& pos);

private:
    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);
    void Step(bool up);

    MyTimeCtrl* m_pOwner;

    wxDECLARE_EVENT_TABLE();
};

class MyTimeCtrl : public wxControl {
public:
    MyTimeCtrl(wxWindow* parent, wxWindowID id, const wxString& text,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~MyTimeCtrl() override;

    // Shows the time of day of a local date and time: hours from 12 on "PM", others
    // "AM", hours above 12 less 12 (midnight 00:mm:ss AM, noon 12:mm:ss PM).
    void SetTime(const wxDateTime& time);
    // The text part's whole value.
    wxString GetValue() const;

    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;

    MyTextCtrl* GetTextPart() const { return m_pText; }
    MySpinButton* GetSpinPart() const { return m_pSpin; }

protected:
    wxSize DoGetBestSize() const override;
    void DoMoveWindow(int x, int y, int width, int height) override;

private:
    MyTextCtrl* m_pText = nullptr;
    MySpinButton* m_pSpin = nullptr;
};

// The clock text of a time, as SetTime shows it.
wxString FormatClockTime(const wxDateTime& time);
// The current local time as SetTime shows it.
wxString FormatNow();
// Sets the time of day of `time` from a clock text: its first six digits are hours,
// minutes and seconds; "PM" adds 12 to hours below 12, "AM" makes 12 into 0 (hours
// above 12 with either marker, or a part without digits, leave `time` unchanged);
// minutes and seconds above 59 become 0.
void ApplyClockText(const wxString& text, wxDateTime& time);

}  // namespace player
