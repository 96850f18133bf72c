/*
 * Turns the pointer and key events of a window that shows another participant's screen or
 * application into input records and queues them for the engine. RemoteInputCapture filters, maps
 * and converts an event with the free functions, then hands the record to
 * MouseKeyboardEventSender, which checks the local user's rights and scales the position. Flush
 * later checks the rights again and passes both queues on. The capture remembers the last event,
 * the held button and a pending navigation key, so that it can queue a release that the window
 * itself never receives.
 */
#include "logic/mouse_keyboard_sender.h"

#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "logic/misc_panel_presentation.h"
#include "logic/user_collection.h"

bool MouseMessageFromWxEvent(tag_MouseMsg& record, wxEventType type) {
    uint16_t message = 0;
    if (type == wxEVT_LEFT_DOWN)
        message = 513;
    else if (type == wxEVT_LEFT_UP)
        message = 514;
    else if (type == wxEVT_MIDDLE_DOWN)
        message = 519;
    else if (type == wxEVT_MIDDLE_UP)
        message = 520;
    else if (type == wxEVT_MOUSEWHEEL)
        message = 522;
    else if (type == wxEVT_MOTION)
        message = 512;
    else if (type == wxEVT_RIGHT_DOWN)
        message = 516;
    else if (type == wxEVT_RIGHT_UP)
        message = 517;
    else if (type == wxEVT_LEFT_DCLICK)
        message = 515;
    else if (type == wxEVT_MIDDLE_DCLICK)
        message = 521;
    else if (type == wxEVT_RIGHT_DCLICK)
        message = 518;
    else
        return false;
    // The enter, leave and focus types never get this far; they are for OnLeaveOrFocus.
    record.nMouseMsg = message;
    return true;
}

bool KeyMessageFromWxEvent(uint16_t& message, wxEventType type) {
    if (type == wxEVT_KEY_DOWN)
        message = 256;
    else if (type == wxEVT_KEY_UP)
        message = 257;
    else
        return false;
    return true;
}

void MapToSharedScreen(wxPoint& out, const wxPoint& event, const wxRect& view,
                       const wxRect& picture, const wxSize& client) {
    // With a client 1000 wide, a picture 800 wide and view.x 0, the left margin is 100: an event
    // at x 150 maps to 50, while one at 60 gives -40 and becomes 1.
    int32_t mx = event.x - (client.GetWidth() - picture.GetWidth()) / 2 - view.x;
    int32_t my = event.y - (client.GetHeight() - picture.GetHeight()) / 2 - view.y;
    if (mx < 0) mx = 1;
    if (my < 0) my = 1;
    // These tests look at the event, not at the mapped value, and come last, so they win: with
    // view.x 0 and width 800, an event at 801 gives 799 whatever the margin took off.
    if (event.x > view.x + view.width) mx = view.width - 1;
    if (event.y > view.y + view.height) my = view.height - 1;
    out = wxPoint(mx, my);
}

void StoreModifierFlags(tag_MouseMsg& record, const wxMouseEvent& event) {
    record.modifiers = (event.ControlDown() ? 1u : 0u) | (event.ShiftDown() ? 2u : 0u);
}

bool IsSameMouseEvent(const wxMouseEvent& a, const wxMouseEvent& b) {
    // Two turns of the wheel at one place can agree in every field compared below, and dropping
    // the second would lose scrolling.
    if (a.GetEventType() == wxEVT_MOUSEWHEEL || b.GetEventType() == wxEVT_MOUSEWHEEL) return false;
    return a.GetEventType() == b.GetEventType() && a.ShiftDown() == b.ShiftDown() &&
           a.MetaDown() == b.MetaDown() && a.LeftIsDown() == b.LeftIsDown() &&
           a.MiddleIsDown() == b.MiddleIsDown() && a.RightIsDown() == b.RightIsDown() &&
           a.GetPosition() == b.GetPosition() && a.GetWheelRotation() == b.GetWheelRotation() &&
           a.GetWheelDelta() == b.GetWheelDelta();
}

bool ReleaseButtonOnLeave(tag_MouseMsg& record, const tag_MouseMsg& last, wxEventType type) {
    const bool leaving =
        type == wxEVT_LEAVE_WINDOW || type == wxEVT_KILL_FOCUS || type == wxEVT_MOUSE_CAPTURE_LOST;
    const bool entering = type == wxEVT_ENTER_WINDOW || type == wxEVT_SET_FOCUS;
    if (!leaving && !entering) return false;
    uint16_t release = 0;
    // Only a press leads to a release. A caller that has recorded motions since the press must put
    // the press back into last first, as OnLeaveOrFocus does.
    switch (last.nMouseMsg) {
        case 513:
            release = 514;
            break;
        case 519:
            release = 520;
            break;
        case 516:
            release = 517;
            break;
        default:
            break;
    }
    if (release != 0) {
        record = tag_MouseMsg{release, last.x, last.y, 0, 0};
        return true;
    }
    // Reached only when last holds no press. OnLeaveOrFocus discards the record on false, so there
    // this move is not queued.
    if (type == wxEVT_ENTER_WINDOW) record.nMouseMsg = 512;
    return false;
}

// ---- The queues ------------------------------------------------------------------------------

bool MouseKeyboardEventSender::ScreenControlPath(bool checkId) const {
    // Both path tests answer false without a target, which is what lets SendMouseEvent and Flush
    // use m_pTarget without a test of their own.
    if (m_pTarget == nullptr) return false;
    const std::shared_ptr<IUser> self = m_pTarget->GetSelf();
    // Queueing asks for a non-zero own id as well; Flush does not.
    if (!self || (checkId && self->GetId() == 0)) return false;
    return self->HasScreenControl() && !self->IsSharingScreen();
}

bool MouseKeyboardEventSender::PresenterPath(bool checkView) const {
    // The second way to be allowed: the local user is presenter while somebody else's application
    // share runs. With checkView the current view must also be a slide layout; KeysAllowed asks
    // for that, MouseAllowed and Flush do not.
    if (m_pTarget == nullptr) return false;
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (!state->IsAppShareOn() || state->GetAppShareUserId() == m_pTarget->GetSelfId())
        return false;
    const std::shared_ptr<IUser> self = m_pTarget->GetSelf();
    if (!self || !self->IsPresenter()) return false;
    return !checkView || ConfCommandDistributor::IsSlideLayout(state->GetViewId());
}

bool MouseKeyboardEventSender::MouseAllowed() const {
    return ScreenControlPath(true) || PresenterPath(false);
}
bool MouseKeyboardEventSender::KeysAllowed() const {
    return ScreenControlPath(true) || PresenterPath(true);
}

void MouseKeyboardEventSender::SendMouseEvent(tag_MouseMsg record, int viewWidth, int viewHeight) {
    if (!MouseAllowed()) return;
    wxPoint out;
    // Records come in as pixels of the view and are scaled here, once. The parameter is a copy, so
    // the caller's record stays in pixels; OnLeaveOrFocus relies on that when it sends the last
    // position again.
    m_pTarget->ToTenThousandths(wxPoint(record.x, record.y), wxSize(viewWidth, viewHeight), out);
    record.x = static_cast<uint16_t>(out.x);
    record.y = static_cast<uint16_t>(out.y);
    m_mouse.push_back(record);
}

void MouseKeyboardEventSender::SendKeyEvent(const tag_KeyboardMsg& record) {
    if (KeysAllowed()) m_keys.push_back(record);
}

void MouseKeyboardEventSender::Flush() {
    // The rights may have gone since the records were queued, so they are asked for again. When
    // neither path holds, Clear still runs: the records are dropped, not kept for a later flush.
    if (ScreenControlPath(false) || PresenterPath(false)) {
        // Keys go before pointer records, so order is kept within each queue but not between the
        // two. The call takes the first element and a count, which relies on the vector's
        // contiguous storage; front() needs a non-empty vector.
        if (!m_keys.empty())
            m_pTarget->SendKeyMessage(m_keys.front(), static_cast<int>(m_keys.size()));
        if (!m_mouse.empty())
            m_pTarget->SendMouseMessage(m_mouse.front(), static_cast<int>(m_mouse.size()));
    }
    Clear();
}

void MouseKeyboardEventSender::Clear() {
    m_keys.clear();
    m_mouse.clear();
}

// ---- The picture window's capture
// ------------------------------------------------------------------

RemoteInputCapture::RemoteInputCapture(Share share) : m_share(share), m_lastEvent(wxEVT_NULL) {}

bool RemoteInputCapture::Applies() const {
    return m_share == Share::kScreen || ConfStateHolder::Instance()->IsAppShareOn();
}

bool RemoteInputCapture::OnMouseEvent(const wxMouseEvent& event, const wxRect& picture,
                                      const wxRect& view, const wxSize& client,
                                      MouseKeyboardEventSender& sender) {
    if (!Applies()) return false;
    // m_lastEvent is the last event that was made into a record, so one refused further down is
    // never the one repeated.
    if (IsSameMouseEvent(m_lastEvent, event)) return false;
    const wxPoint at = event.GetPosition();
    wxPoint mapped;
    if (m_share == Share::kApplication) {
        if (at.x < view.x || at.x > view.x + view.width || at.y < view.y ||
            at.y > view.y + view.height)
            return false;
        MapToSharedScreen(mapped, at, view, picture, client);
    } else {
        // The shared area's last pixel is its width - 1; what lies left of or
        // above the centred picture is no place on the shared screen.
        mapped.x = at.x - view.x - (client.GetWidth() - picture.width) / 2;
        mapped.y = at.y - view.y - (client.GetHeight() - picture.height) / 2;
        // Negative values must be refused before the casts to uint16_t below, where -40 would turn
        // into 65496.
        if (mapped.x < 0 || mapped.y < 0 || at.x < view.x || at.x > view.x + view.width - 1 ||
            at.y < view.y || at.y > view.y + view.height - 1)
            return false;
    }
    tag_MouseMsg record{};
    if (!MouseMessageFromWxEvent(record, event.GetEventType())) return false;
    record.x = static_cast<uint16_t>(mapped.x);
    record.y = static_cast<uint16_t>(mapped.y);
    record.wheel = static_cast<int16_t>(event.GetWheelRotation());
    StoreModifierFlags(record, event);
    sender.SendMouseEvent(record, view.width, view.height);
    m_lastEvent = event;
    m_lastRecord = record;
    // A drag's motions come between the press and its release: the held
    // button is kept apart from the last record.
    if (record.nMouseMsg == 513 || record.nMouseMsg == 516 || record.nMouseMsg == 519)
        m_nHeld = record.nMouseMsg;
    if (record.nMouseMsg == 514 || record.nMouseMsg == 517 || record.nMouseMsg == 520) m_nHeld = 0;
    // Leave and focus events bring no view with them, so OnLeaveOrFocus scales with the size kept
    // here.
    m_nViewWidth = view.width;
    m_nViewHeight = view.height;
    return true;
}

bool RemoteInputCapture::OnLeaveOrFocus(wxEventType type, MouseKeyboardEventSender& sender) {
    // After a press 513 and a drag, m_lastRecord is a 512 at the newest place. Putting 513 back
    // into this copy makes ReleaseButtonOnLeave answer with 514 at the place the drag had reached.
    tag_MouseMsg last = m_lastRecord;
    if (m_nHeld != 0) last.nMouseMsg = m_nHeld;
    tag_MouseMsg release = m_lastRecord;
    if (!ReleaseButtonOnLeave(release, last, type)) return false;
    m_nHeld = 0;
    sender.SendMouseEvent(release, m_nViewWidth, m_nViewHeight);
    // With the release stored as the last record, a second call, such as a focus loss right after
    // the pointer left, finds 514 and queues nothing.
    m_lastRecord = release;
    // The next press at the same place is no repeat of the one released.
    m_lastEvent = wxMouseEvent(wxEVT_NULL);
    return true;
}

void RemoteInputCapture::QueueKey(uint16_t message, int keyCode, uint32_t modifiers,
                                  MouseKeyboardEventSender& sender) {
    tag_KeyboardMsg record{};
    record.message = message;
    // 14 is 2 + 4 + 8: Shift, Alt and the left Windows key. Other bits are cut off, so 7 becomes
    // 6.
    record.modifiers = modifiers & 14u;
    record.keyCode = keyCode;
    record.repeat = 1;
    sender.SendKeyEvent(record);
}

bool RemoteInputCapture::OnKeyEvent(const wxKeyEvent& event, const wxPoint& pointer,
                                    const wxRect& window, uint32_t modifiers,
                                    MouseKeyboardEventSender& sender) {
    // Done before the tests below, so that the navigation key's key-up is handed on even when this
    // key is refused.
    ReleaseNavigationKey(modifiers, sender);
    if (m_share == Share::kApplication && !window.Contains(pointer)) return false;
    uint16_t message = 0;
    if (!KeyMessageFromWxEvent(message, event.GetEventType())) return false;
    QueueKey(message, event.GetKeyCode(), modifiers, sender);
    return true;
}

void RemoteInputCapture::OnNavigationKey(int heldKey, uint32_t modifiers,
                                         MouseKeyboardEventSender& sender) {
    QueueKey(256, heldKey, modifiers, sender);
    m_nNavKey = static_cast<uint16_t>(heldKey);
}

void RemoteInputCapture::ReleaseNavigationKey(uint32_t modifiers,
                                              MouseKeyboardEventSender& sender) {
    if (m_nNavKey == 0) return;
    QueueKey(257, m_nNavKey, modifiers, sender);
    // Zero means that none is pending, so one key-down gets one key-up here however often this is
    // called.
    m_nNavKey = 0;
}
