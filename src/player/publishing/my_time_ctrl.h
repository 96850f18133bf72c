// The time entry of the publishing dialogs: a time of day on a 12-hour clock,
// "hh:mm:ss AM" or "hh:mm:ss PM", in a text part beside a spin part. Both parts are
// children of the control's own parent and go with the control. The owners fill it
// with a time and read its text back (ApplyClockText).
#pragma once

#include <wx/control.h>
#include <wx/datetime.h>

class wxSpinButton;
class wxTextCtrl;

namespace player {

class MyTimeCtrl : public wxControl {
public:
    MyTimeCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    ~MyTimeCtrl() override;

    // Shows the time of day of a local date and time: hours from 12 on "PM", others
    // "AM", hours above 12 less 12 (midnight 00:mm:ss AM, noon 12:mm:ss PM).
    void SetTime(const wxDateTime& time);
    // The text part's whole value.
    wxString GetValue() const;

    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;

protected:
    wxSize DoGetBestSize() const override;
    void DoMoveWindow(int x, int y, int width, int height) override;

private:
    wxTextCtrl* m_pText = nullptr;
    wxSpinButton* m_pSpin = nullptr;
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
