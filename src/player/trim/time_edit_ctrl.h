#pragma once
// TimeEditCtrl: a one-line text control for a length of time as "hh:mm:ss". It keeps
// that shape while the user types, lets a digit pass only when the time it leads to can
// still lie in the allowed range, selects whole fields on click, focus and Tab, moves on
// by itself once a field is full (and from the seconds to the next control), and posts
// 11612 to itself whenever the value is complete, which then travels on to its parents.

#include <wx/textctrl.h>

#include "trim/trim_sections.h"

enum TimeEditEventId : int {
    // Apply the selection asked for after the toolkit's own click handling.
    ID_TIME_EDIT_SELECT = 11611,
    // The value is complete and may have changed.
    ID_TIME_EDIT_CHANGED = 11612,
    // Focus came in by Tab from the previous control (the id is the receiver's).
    ID_TIME_EDIT_TABBED_IN = 11613,
};

inline wxEventTypeTag<wxCommandEvent> TimeEditEventType(int id) {
    return wxEventTypeTag<wxCommandEvent>(id);
}

class TimeEditCtrl : public wxTextCtrl {
public:
    TimeEditCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "text");
    ~TimeEditCtrl() override;

    // Shows whole seconds as "%02d:%02d:%02d" (hours not capped) and keeps the exact
    // value; no text event, no 11612.
    void SetSeconds(double seconds);
    // -1.0 while the text is incomplete or nothing was set.
    double GetSeconds() const { return m_dValue; }
    void SetRange(int minimum, int maximum);
    int GetMin() const { return m_range.nMin; }
    int GetMax() const { return m_range.nMax; }
    void SetNextCtrl(TimeEditCtrl* next) { m_pNext = next; }
    TimeEditCtrl* GetNextCtrl() const { return m_pNext; }
    void SelectField(int field);
    int GetCurrentField() const { return m_nField; }
    bool IsComplete() const;

    // The key test on its own (what the key-down handler decides): true when the key
    // passes on to the text control.
    bool KeyPasses(int keyCode);

private:
    void Split();
    bool Normalise();
    wxString Joined() const;
    void ShowText(const wxString& text);
    void PostChanged();
    void RequestSelection(long from, long to);
    void NormaliseOnLeaving();
    void TypeDigit(int digit);
    // An edit's fields cut to shape and its value taken; then the text shown and the field
    // (or the next control) moved on to once a field is full.
    void TakeEdit();
    void ShowEdit();
    // The selection asked for and the shape of an edit, where the toolkit's own handling of
    // the click or the key had still to run when they were asked for.
    void FinishPending();

    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnApplySelection(wxCommandEvent& event);
    void OnChangedSelf(wxCommandEvent& event);

    wxString m_fields[3];
    int m_nField = -1;
    double m_dValue = -1.0;
    player::TimeRange m_range;
    TimeEditCtrl* m_pNext = nullptr;
    long m_nRequestedFrom = -1;
    long m_nRequestedTo = -1;
    bool m_bChanging = false;
    struct Selection {
        long nFrom = -1;
        long nTo = -1;
    };
    Selection m_pendingSelection;
    bool m_bEditPending = false;
    // The press of the click under way: the character it hit (-1 for none) and the
    // selection it asked for.
    struct Click {
        long nPosition = -1;
        long nFrom = 0;
        long nTo = 0;
    };
    Click m_click;
};
