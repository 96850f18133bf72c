/*
 * Edits a time as three two-digit fields for hours, minutes and seconds inside one text control.
 * m_fields mirrors the text: Split reads it, TakeEdit corrects the fields and sets the value, and
 * ShowEdit writes them back and moves on to the next field. OnKeyDown types digits itself and runs
 * both steps at once, while a deletion goes through the toolkit and reaches them by OnTextChanged.
 * Selections and redisplay that must follow the toolkit's own handling wait in members until
 * FinishPending, which runs from a queued event or at the next key. m_dValue is -1 after an edit
 * that leaves a field incomplete.
 */
#include "trim/time_edit_ctrl.h"

#include <cmath>

#include "util/player_helpers.h"

namespace {

// The digits of the main row and of the number pad give the same result; -1 stands for any other
// key, so 0 remains a valid digit.
int DigitOfKey(int code) {
    if (code >= '0' && code <= '9') return code - '0';
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) return code - WXK_NUMPAD0;
    return -1;
}

bool IsMoveKey(int code) {
    return code == WXK_END || code == WXK_HOME || code == WXK_LEFT || code == WXK_RIGHT ||
           code == WXK_NUMPAD_END || code == WXK_NUMPAD_HOME || code == WXK_NUMPAD_LEFT ||
           code == WXK_NUMPAD_RIGHT;
}

// Empty, negative or non-numeric text counts as 0, so a half-typed field can still be added up.
long Number(const wxString& text) {
    long value = 0;
    if (text.empty() || !text.ToLong(&value) || value < 0) return 0;
    return value;
}

}  // namespace

// The initial text passed in is ignored: the control starts at zero, and the fields are set to
// match. wxWANTS_CHARS is added to whatever style is given so that Tab arrives at OnKeyDown
// instead of moving the focus.
TimeEditCtrl::TimeEditCtrl(wxWindow* parent, wxWindowID id, const wxString&, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator,
                           const wxString& name)
    : wxTextCtrl(parent, id, "00:00:00", pos, size, style | wxWANTS_CHARS, validator, name) {
    m_fields[0] = m_fields[1] = m_fields[2] = "00";
    Bind(wxEVT_KEY_DOWN, &TimeEditCtrl::OnKeyDown, this);
    Bind(wxEVT_KILL_FOCUS, &TimeEditCtrl::OnKillFocus, this);
    Bind(wxEVT_SET_FOCUS, &TimeEditCtrl::OnSetFocus, this);
    Bind(wxEVT_LEFT_DOWN, &TimeEditCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &TimeEditCtrl::OnLeftUp, this);
    Bind(wxEVT_TEXT, &TimeEditCtrl::OnTextChanged, this);
    Bind(TimeEditEventType(ID_TIME_EDIT_SELECT), &TimeEditCtrl::OnApplySelection, this);
    Bind(TimeEditEventType(ID_TIME_EDIT_CHANGED), &TimeEditCtrl::OnChangedSelf, this);
}

TimeEditCtrl::~TimeEditCtrl() = default;

// Missing fields become empty, not zero: 12:5 gives 12, 5 and an empty third field. That lets
// IsComplete and Normalise see what has still to be typed.
void TimeEditCtrl::Split() {
    const wxString text = GetValue();
    const int a = text.Find(':');
    if (a == wxNOT_FOUND) {
        m_fields[0] = text;
        m_fields[1].clear();
        m_fields[2].clear();
        return;
    }
    const wxString rest = text.Mid(a + 1);
    const int b = rest.Find(':');
    m_fields[0] = text.Left(a);
    if (b == wxNOT_FOUND) {
        m_fields[1] = rest;
        m_fields[2].clear();
        return;
    }
    m_fields[1] = rest.Left(b);
    m_fields[2] = rest.Mid(b + 1);
}

// Fills short fields, 5 becoming 05 and an empty one 00, and tells whether it changed anything.
// Longer fields are left alone.
bool TimeEditCtrl::Normalise() {
    bool changed = false;
    for (wxString& field : m_fields) {
        if (field.length() == 0) {
            field = "00";
            changed = true;
        } else if (field.length() == 1) {
            field = "0" + field;
            changed = true;
        }
    }
    return changed;
}

wxString TimeEditCtrl::Joined() const {
    return m_fields[0] + ":" + m_fields[1] + ":" + m_fields[2];
}

// Looks at lengths only; whether the characters are digits is for Number to settle.
bool TimeEditCtrl::IsComplete() const {
    return m_fields[0].length() == 2 && m_fields[1].length() == 2 && m_fields[2].length() == 2;
}

// Equal text is left alone, so the caret and selection survive. Otherwise the caret returns to its
// place, or to the end when the new text is shorter.
void TimeEditCtrl::ShowText(const wxString& text) {
    if (GetValue() == text) return;
    const long caret = GetInsertionPoint();
    m_bChanging = true;
    ChangeValue(text);
    m_bChanging = false;
    SetInsertionPoint(std::min<long>(caret, static_cast<long>(text.length())));
}

// The event is queued, so handlers run after the current edit is finished; the queue takes over
// the event object.
void TimeEditCtrl::PostChanged() {
    wxCommandEvent* changed =
        new wxCommandEvent(TimeEditEventType(ID_TIME_EDIT_CHANGED), ID_TIME_EDIT_CHANGED);
    changed->SetEventObject(this);
    QueueEvent(changed);
}

// The value keeps its fraction while the text shows whole seconds: 3725.9 appears as 01:02:05.
// Zero and negative values appear as 00:00:00. No changed event is sent from here.
void TimeEditCtrl::SetSeconds(double seconds) {
    m_dValue = seconds;
    const long whole = seconds > 0 ? static_cast<long>(std::trunc(seconds)) : 0;
    const wxString text =
        wxString::Format("%02ld:%02ld:%02ld", whole / 3600, (whole % 3600) / 60, whole % 60);
    m_bChanging = true;
    ChangeValue(text);
    m_bChanging = false;
    Split();
}

// A minimum of -1 means there is none. The time already shown is not checked against the new
// range.
void TimeEditCtrl::SetRange(int minimum, int maximum) {
    m_range.nMin = minimum;
    m_range.nMax = maximum;
}

// The positions are counted from m_fields, so the text must already show those fields. A number
// outside 0 to 2 is ignored.
void TimeEditCtrl::SelectField(int field) {
    if (field < 0 || field > 2) return;
    m_nField = field;
    const long start = player::TimeFieldStart(m_fields, field);
    const long end = start + static_cast<long>(m_fields[field].length());
    m_nRequestedFrom = start;
    m_nRequestedTo = end;
    SetSelection(start, end);
}

// Decides whether a key may act, without changing anything. Deletions must spare the colons, since
// Split finds the fields by them.
bool TimeEditCtrl::KeyPasses(int code) {
    if (code == WXK_TAB) return false;  // handled by the key handler itself
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    const wxString text = GetValue();
    if (from != to) {
        // A selection that takes in a colon would lose it to a digit or a deletion, so only
        // movement keys work on it.
        if (text.Mid(from, to - from).Find(':') != wxNOT_FOUND) return IsMoveKey(code);
    }
    const int digit = DigitOfKey(code);
    if (digit < 0 && code != WXK_BACK && code != WXK_DELETE && code != WXK_NUMPAD_DELETE)
        return IsMoveKey(code);
    const long caret = GetInsertionPoint();
    if (code == WXK_BACK) {
        if (from != to || caret <= 0) return true;
        // Backspace removes the character before the caret, Delete the one after it: in 00:12:34
        // the first is refused at caret 3 and the second at caret 2.
        return text[caret - 1] != ':';
    }
    if (code == WXK_DELETE || code == WXK_NUMPAD_DELETE) {
        if (from != to || caret >= static_cast<long>(text.length())) return true;
        return text[caret] != ':';
    }
    return player::TimeDigitAccepted(m_fields, m_nField, from, to, caret, digit, m_range);
}

void TimeEditCtrl::OnKeyDown(wxKeyEvent& event) {
    // Keys typed while the program was busy arrive together, ahead of the work this control
    // left for after the toolkit's own handling (a click's selection, the shape after an
    // edit): that work is done first, so that each key meets the control as the last left it.
    FinishPending();
    const int code = event.GetKeyCode();
    if (code == WXK_TAB && !event.ShiftDown()) {
        if (m_nField < 2) {
            SelectField(m_nField + 1);
            return;
        }
        if (m_pNext) {
            // The field is chosen before the focus moves, because the other control's OnSetFocus
            // selects the field it has as current, which would otherwise be the one last used
            // there.
            m_pNext->SelectField(0);
            m_pNext->SetFocus();
            wxCommandEvent* tabbed =
                new wxCommandEvent(TimeEditEventType(ID_TIME_EDIT_TABBED_IN), m_pNext->GetId());
            tabbed->SetEventObject(m_pNext);
            m_pNext->GetEventHandler()->QueueEvent(tabbed);
            return;
        }
        // With no next control the toolkit receives the Tab and can move the focus its usual way.
        event.Skip();
        return;
    }
    // A digit is typed here rather than by the toolkit, so that the field it completes moves
    // on before the next key: the caret and the focus are where that key must land.
    const int digit = DigitOfKey(code);
    if (digit >= 0 && !event.HasModifiers()) {
        if (KeyPasses(code)) TypeDigit(digit);
        return;
    }
    if (KeyPasses(code)) event.Skip();
}

// ChangeValue sends no text event, so TakeEdit and ShowEdit are called directly. With the minutes
// of 00:12:34 selected, an accepted 4 gives 00:4:34 and stays in the field; an accepted 5 then
// gives 00:45:34 and selects the seconds.
void TimeEditCtrl::TypeDigit(int digit) {
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    if (from == to) from = to = GetInsertionPoint();
    const wxString text = GetValue();
    m_bChanging = true;
    ChangeValue(text.Left(from) + wxString(static_cast<wxChar>('0' + digit)) + text.Mid(to));
    m_bChanging = false;
    SetInsertionPoint(from + 1);
    TakeEdit();
    ShowEdit();
}

// Completes half-typed fields when the user leaves or clicks. If nothing had to be filled in, the
// value stays as it is and no event is sent.
void TimeEditCtrl::NormaliseOnLeaving() {
    Split();
    if (!Normalise()) return;
    const long total = Number(m_fields[0]) * 3600 + Number(m_fields[1]) * 60 + Number(m_fields[2]);
    // With a minimum of 90, the text 00:01: is completed to 60 seconds, which is too low, so
    // 00:01:30 is shown instead.
    if (m_range.nMin != -1 && total < m_range.nMin) {
        SetSeconds(m_range.nMin);
    } else {
        ShowText(Joined());
        m_dValue = static_cast<double>(total);
    }
    PostChanged();
}

void TimeEditCtrl::OnKillFocus(wxFocusEvent& event) {
    NormaliseOnLeaving();
    event.Skip();
}

// A control that has had no field yet starts with the first; otherwise the field last used is
// selected again.
void TimeEditCtrl::OnSetFocus(wxFocusEvent& event) {
    // After the toolkit's own focus handling, which selects everything.
    const int field = m_nField < 0 ? 0 : m_nField;
    m_nField = field;
    const long start = player::TimeFieldStart(m_fields, field);
    RequestSelection(start, start + static_cast<long>(m_fields[field].length()));
    event.Skip();
}

// The newest request replaces an earlier one. The event is only a reminder: if a key came first
// and the selection is already applied, FinishPending finds nothing to do.
void TimeEditCtrl::RequestSelection(long from, long to) {
    m_pendingSelection = Selection{from, to};
    QueueEvent(new wxCommandEvent(TimeEditEventType(ID_TIME_EDIT_SELECT), ID_TIME_EDIT_SELECT));
}

void TimeEditCtrl::OnLeftDown(wxMouseEvent& event) {
    // The position is taken from the text as the user saw it. Completing the fields may then
    // change the text, so the position is clamped to the new length.
    long p = 0;
    const bool hit = HitTest(event.GetPosition(), &p) != wxTE_HT_UNKNOWN;
    if (!hit) p = GetInsertionPoint();
    NormaliseOnLeaving();
    const wxString text = GetValue();
    const long length = static_cast<long>(text.length());
    p = std::clamp(p, 0L, length);
    long from = 0;
    long to = 0;
    bool redraw = true;
    // A click just behind a colon selects that colon and keeps the current field number.
    if (p > 0 && text[p - 1] == ':') {
        from = p - 1;
        to = p;
        redraw = false;
    } else if (p > 0) {
        bool before = false;
        // The nearest colons on both sides bound the field, and which of them exist tells its
        // number. In 00:12:34 a click at 4 finds colons at 2 and 5, so 3 to 5 is selected and the
        // field is 1.
        for (long i = p - 1; i >= 0; --i) {
            if (text[i] == ':') {
                from = i + 1;
                before = true;
                break;
            }
        }
        to = length;
        bool after = false;
        for (long i = p; i < length - 1; ++i) {
            if (text[i] == ':') {
                to = i;
                after = true;
                break;
            }
        }
        if (before && after)
            m_nField = 1;
        else if (before)
            m_nField = 2;
        else if (after)
            m_nField = 0;
    } else {
        m_nField = 0;
        const int colon = text.Find(':');
        to = colon == wxNOT_FOUND ? length : colon;
        redraw = false;
    }
    RequestSelection(from, to);
    // A position of -1 tells OnLeftUp that the click found no character and that there is nothing
    // to repeat.
    m_click = {hit ? p : -1, from, to};
    if (redraw) Refresh();
    event.Skip();
}

void TimeEditCtrl::OnLeftUp(wxMouseEvent& event) {
    // A press into the selected text leaves it to the toolkit's release to drop the
    // selection and place the caret (it waited to see whether the text is dragged away),
    // after the press's selection was applied: a click that ends on the character it
    // began on gets that selection again. One that moved on selects as the toolkit does.
    long p = -1;
    if (m_click.nPosition >= 0 && HitTest(event.GetPosition(), &p) != wxTE_HT_UNKNOWN &&
        std::clamp(p, 0L, static_cast<long>(GetValue().length())) == m_click.nPosition)
        RequestSelection(m_click.nFrom, m_click.nTo);
    m_click = Click();
    event.Skip();
}

void TimeEditCtrl::OnApplySelection(wxCommandEvent&) { FinishPending(); }

void TimeEditCtrl::FinishPending() {
    // What an edit left to do is older than a selection asked for since the last key.
    if (m_bEditPending) {
        // The flag, like the request below, is cleared before it is acted on, so a later call does
        // not do the work twice.
        m_bEditPending = false;
        ShowEdit();
    }
    if (m_pendingSelection.nFrom >= 0) {
        const Selection selection = m_pendingSelection;
        m_pendingSelection = Selection();
        m_nRequestedFrom = selection.nFrom;
        m_nRequestedTo = selection.nTo;
        SetSelection(selection.nFrom, selection.nTo);
        Refresh();
    }
}

void TimeEditCtrl::OnTextChanged(wxCommandEvent& event) {
    event.Skip();
    // Text this control sets itself is already being dealt with by the code that set it.
    if (m_bChanging) return;
    TakeEdit();
    // The toolkit places the caret after the edited text once this handler returned: the
    // text and the next field are shown after that, or at the next key if it comes first.
    m_bEditPending = true;
    CallAfter([this] { FinishPending(); });
}

// Reads the fields from the text but does not show the corrections; that is left to ShowEdit. The
// changed event goes out only when all three fields are full.
void TimeEditCtrl::TakeEdit() {
    Split();
    for (wxString& field : m_fields) {
        if (field.length() > 2) field = field.Left(2);
        // No field can begin with 6 to 9, so such a digit is taken as the units: 7 becomes 07,
        // which fills the field at once, and 75 becomes 07 as well.
        if (!field.empty() && field[0] > '5' && field[0] <= '9') field = wxString("0") + field[0];
    }
    const bool complete = IsComplete();
    m_dValue = -1.0;
    if (complete) {
        m_dValue = static_cast<double>(Number(m_fields[0]) * 3600 + Number(m_fields[1]) * 60 +
                                       Number(m_fields[2]));
        PostChanged();
    }
}

// The corrected text is shown first because SelectField counts positions in it. A full last field
// hands the focus to the next control, if there is one, once the whole time is complete.
void TimeEditCtrl::ShowEdit() {
    ShowText(Joined());
    if (m_nField == 0 && m_fields[0].length() == 2)
        SelectField(1);
    else if (m_nField == 1 && m_fields[1].length() == 2)
        SelectField(2);
    else if (m_pNext && m_nField == 2 && IsComplete())
        m_pNext->SetFocus();
}

// Skipping lets the event travel on to the handlers of the parent windows.
void TimeEditCtrl::OnChangedSelf(wxCommandEvent& event) { event.Skip(); }
