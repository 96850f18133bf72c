/*
 * Turns wx mouse and key events over the shared picture into message records and queues them until
 * they are sent. RemoteInputCapture drops repeats and events outside the view, maps the position
 * and remembers the last record and the held button. MouseKeyboardEventSender then checks that the
 * local user may control the screen or present, scales the position and queues the record. Flush
 * checks again, hands both queues to the target and empties them. When the pointer leaves or the
 * focus changes, OnLeaveOrFocus uses the remembered state to make up a missing button release.
 */
#include "ui_logic_layer/mouse_keyboard_sender.h"

#include <wx/utils.h>

#include "ui_logic_layer/conf_command_distributor.h"
#include "ui_logic_layer/conf_state_holder.h"
#include "ui_logic_layer/conf_ui_model_mediator.h"
#include "ui_logic_layer/misc_panel_presentation.h"
#include "ui_logic_layer/user_collection.h"

// Writes nMouseMsg and nothing else, and only for a listed type. Leave, enter, focus and capture
// events give false with the record untouched; ReleaseButtonOnLeave deals with those.
bool MouseMessageFromWxEvent(tag_MouseMsg& record, wxEventType type) {
    uint16_t message = 0;
    if (type == wxEVT_LEFT_DOWN) message = 513;
    else if (type == wxEVT_LEFT_UP) message = 514;
    else if (type == wxEVT_MIDDLE_DOWN) message = 519;
    else if (type == wxEVT_MIDDLE_UP) message = 520;
    else if (type == wxEVT_MOUSEWHEEL) message = 522;
    else if (type == wxEVT_MOTION) message = 512;
    else if (type == wxEVT_RIGHT_DOWN) message = 516;
    else if (type == wxEVT_RIGHT_UP) message = 517;
    else if (type == wxEVT_LEFT_DCLICK) message = 515;
    else if (type == wxEVT_MIDDLE_DCLICK) message = 521;
    else if (type == wxEVT_RIGHT_DCLICK) message = 518;
    else return false;
    record.nMouseMsg = message;
    return true;
}

bool KeyMessageFromWxEvent(uint16_t& message, wxEventType type) {
    if (type == wxEVT_KEY_DOWN) message = 256;
    else if (type == wxEVT_KEY_UP) message = 257;
    else return false;
    return true;
}

// Takes the picture as centred in the client area, so half the spare space and the view's offset
// come off the position. With a client 1000 wide, a picture 800 wide and view.x 20, an event at x
// 300 maps to 300 - 100 - 20 = 180.
void MapToSharedScreen(wxPoint& out, const wxPoint& event, const wxRect& view, const wxRect& picture,
                       const wxSize& client) {
    int32_t mx = event.x - (client.GetWidth() - picture.GetWidth()) / 2 - view.x;
    int32_t my = event.y - (client.GetHeight() - picture.GetHeight()) / 2 - view.y;
    // The caller casts the result to uint16_t, where a negative would wrap to a huge coordinate.
    if (mx < 0) mx = 1;
    if (my < 0) my = 1;
    if (event.x > view.x + view.width) mx = view.width - 1;
    if (event.y > view.y + view.height) my = view.height - 1;
    out = wxPoint(mx, my);
}

void StoreModifierFlags(tag_MouseMsg& record, const wxMouseEvent& event) {
    record.modifiers = (event.ControlDown() ? 1u : 0u) | (event.ShiftDown() ? 2u : 0u);
}

bool IsSameMouseEvent(const wxMouseEvent& a, const wxMouseEvent& b) {
    // Two equal wheel steps in one place are two scrolls, so a wheel event never counts as a
    // repeat.
    if (a.GetEventType() == wxEVT_MOUSEWHEEL || b.GetEventType() == wxEVT_MOUSEWHEEL) return false;
    return a.GetEventType() == b.GetEventType() && a.ShiftDown() == b.ShiftDown() && a.MetaDown() == b.MetaDown() &&
           a.LeftIsDown() == b.LeftIsDown() && a.MiddleIsDown() == b.MiddleIsDown() &&
           a.RightIsDown() == b.RightIsDown() && a.GetPosition() == b.GetPosition() &&
           a.GetWheelRotation() == b.GetWheelRotation() && a.GetWheelDelta() == b.GetWheelDelta();
}

// Returns true only when a pressed button had to be released. If last is a left press (513) at
// (40, 60), the record becomes 514 at (40, 60) with its other fields zero. Entering is tested as
// well as leaving, so a press still open on return is closed too.
bool ReleaseButtonOnLeave(tag_MouseMsg& record, const tag_MouseMsg& last, wxEventType type) {
    const bool leaving = type == wxEVT_LEAVE_WINDOW || type == wxEVT_KILL_FOCUS || type == wxEVT_MOUSE_CAPTURE_LOST;
    const bool entering = type == wxEVT_ENTER_WINDOW || type == wxEVT_SET_FOCUS;
    if (!leaving && !entering) return false;
    uint16_t release = 0;
    switch (last.nMouseMsg) {
        case 513: release = 514; break;
        case 519: release = 520; break;
        case 516: release = 517; break;
        default: break;
    }
    if (release != 0) {
        record = tag_MouseMsg{release, last.x, last.y, 0, 0};
        return true;
    }
    // The record turns into a motion, but the result stays false: a caller that sends only on true
    // drops it.
    if (type == wxEVT_ENTER_WINDOW) record.nMouseMsg = 512;
    return false;
}

// ---- The queues ------------------------------------------------------------------------------

bool MouseKeyboardEventSender::ScreenControlPath(bool checkId) const {
    if (m_pTarget == nullptr) return false;
    const std::shared_ptr<IUser> self = m_pTarget->GetSelf();
    if (!self || (checkId && self->GetId() == 0)) return false;
    return self->HasScreenControl() && !self->IsSharingScreen();
}

// Holds for a presenter while somebody else's share is on. With checkView the current view must
// also be a slide layout, a condition KeysAllowed sets and MouseAllowed does not.
bool MouseKeyboardEventSender::PresenterPath(bool checkView) const {
    if (m_pTarget == nullptr) return false;
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (!state->IsAppShareOn() || state->GetAppShareUserId() == m_pTarget->GetSelfId()) return false;
    const std::shared_ptr<IUser> self = m_pTarget->GetSelf();
    if (!self || !self->IsPresenter()) return false;
    return !checkView || ConfCommandDistributor::IsSlideLayout(state->GetViewId());
}

bool MouseKeyboardEventSender::MouseAllowed() const { return ScreenControlPath(true) || PresenterPath(false); }
bool MouseKeyboardEventSender::KeysAllowed() const { return ScreenControlPath(true) || PresenterPath(true); }

// The record comes by value, so the caller's copy keeps its view coordinates and can be sent
// through here again. The view size must be the one those coordinates were measured in.
void MouseKeyboardEventSender::SendMouseEvent(tag_MouseMsg record, int viewWidth, int viewHeight) {
    if (!MouseAllowed()) return;
    wxPoint out;
    // m_pTarget needs no test of its own: both paths behind MouseAllowed give false when it is
    // null.
    m_pTarget->ToTenThousandths(wxPoint(record.x, record.y), wxSize(viewWidth, viewHeight), out);
    record.x = static_cast<uint16_t>(out.x);
    record.y = static_cast<uint16_t>(out.y);
    m_mouse.push_back(record);
}

void MouseKeyboardEventSender::SendKeyEvent(const tag_KeyboardMsg& record) {
    if (KeysAllowed()) m_keys.push_back(record);
}

// Permission can end between queueing and sending, so it is tested again, here without the id and
// view conditions. Each queue goes out as its first record and a count, keys before mouse.
void MouseKeyboardEventSender::Flush() {
    if (ScreenControlPath(false) || PresenterPath(false)) {
        if (!m_keys.empty()) m_pTarget->SendKeyMessage(m_keys.front(), static_cast<int>(m_keys.size()));
        if (!m_mouse.empty()) m_pTarget->SendMouseMessage(m_mouse.front(), static_cast<int>(m_mouse.size()));
    }
    // Runs even when nothing was sent, so records queued under a lost permission are not delivered
    // after a later grant.
    Clear();
}

void MouseKeyboardEventSender::Clear() {
    m_keys.clear();
    m_mouse.clear();
}

// ---- The picture window's capture ------------------------------------------------------------------

RemoteInputCapture::RemoteInputCapture() : m_lastEvent(wxEVT_NULL) {}

// True means the record was built and passed on, not that it was queued: the sender may still drop
// it for lack of permission. An event that fails a test here leaves the remembered state as it
// was.
bool RemoteInputCapture::OnMouseEvent(const wxMouseEvent& event, const wxSize& client,
                                      MouseKeyboardEventSender& sender) {
    if (!ConfStateHolder::Instance()->IsAppShareOn()) return false;
    // m_lastEvent starts with the type wxEVT_NULL, so the first real event is not taken for a
    // repeat.
    if (IsSameMouseEvent(m_lastEvent, event)) return false;
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    int32_t picture[4] = {};
    int32_t view[4] = {};
    if (controller == nullptr || !controller->GetSharedPictureRect(&picture[0], &picture[1], &picture[2], &picture[3]) ||
        !controller->GetSharedViewRect(&view[0], &view[1], &view[2], &view[3]))
        return false;
    const wxRect pictureRect(picture[0], picture[1], picture[2], picture[3]);
    const wxRect viewRect(view[0], view[1], view[2], view[3]);
    const wxPoint at = event.GetPosition();
    if (at.x < viewRect.x || at.x > viewRect.x + viewRect.width || at.y < viewRect.y ||
        at.y > viewRect.y + viewRect.height)
        return false;
    tag_MouseMsg record{};
    if (!MouseMessageFromWxEvent(record, event.GetEventType())) return false;
    wxPoint mapped;
    MapToSharedScreen(mapped, at, viewRect, pictureRect, client);
    record.x = static_cast<uint16_t>(mapped.x);
    record.y = static_cast<uint16_t>(mapped.y);
    record.wheel = static_cast<int16_t>(event.GetWheelRotation());
    StoreModifierFlags(record, event);
    sender.SendMouseEvent(record, viewRect.width, viewRect.height);
    m_lastEvent = event;
    // Kept in view coordinates, because OnLeaveOrFocus sends it through SendMouseEvent, which does
    // the scaling.
    m_lastRecord = record;
    // A drag's motions come between the press and its release: the held
    // button is kept apart from the last record.
    if (record.nMouseMsg == 513 || record.nMouseMsg == 516 || record.nMouseMsg == 519) m_nHeld = record.nMouseMsg;
    // After press 513 and motion 512 the last record says 512, while m_nHeld still says 513. That
    // is how leaving in mid-drag yields release 514.
    if (record.nMouseMsg == 514 || record.nMouseMsg == 517 || record.nMouseMsg == 520) m_nHeld = 0;
    // A leave or focus change brings no view rectangle, so its release is scaled with this size.
    m_nViewWidth = viewRect.width;
    m_nViewHeight = viewRect.height;
    return true;
}

bool RemoteInputCapture::OnLeaveOrFocus(wxEventType type, MouseKeyboardEventSender& sender) {
    tag_MouseMsg last = m_lastRecord;
    // The held button stands in for the last message, which during a drag is a motion.
    if (m_nHeld != 0) last.nMouseMsg = m_nHeld;
    tag_MouseMsg release = m_lastRecord;
    if (!ReleaseButtonOnLeave(release, last, type)) return false;
    m_nHeld = 0;
    sender.SendMouseEvent(release, m_nViewWidth, m_nViewHeight);
    // With a release as the last record and no button held, a second leave or focus event sends
    // nothing.
    m_lastRecord = release;
    // The next press at the same place is no repeat of the one released.
    m_lastEvent = wxMouseEvent(wxEVT_NULL);
    return true;
}

bool RemoteInputCapture::OnKeyEvent(const wxKeyEvent& event, const wxPoint& pointer, const wxRect& window,
                                    uint32_t modifiers, MouseKeyboardEventSender& sender) {
    // Keys count only while the pointer is over the window, whatever has the focus.
    if (!window.Contains(pointer)) return false;
    tag_KeyboardMsg record{};
    if (!KeyMessageFromWxEvent(record.message, event.GetEventType())) return false;
    // Keeps bits 2, 4 and 8, the ones KeyboardModifiers sets for Shift, Alt and the left Windows
    // key, and clears bit 1.
    record.modifiers = modifiers & 14u;
    record.keyCode = event.GetKeyCode();
    record.repeat = 1;
    sender.SendKeyEvent(record);
    return true;
}

// Asks for the key state at the moment of the call, not at the time of a queued event.
uint32_t RemoteInputCapture::KeyboardModifiers() {
    return (wxGetKeyState(WXK_ALT) ? 4u : 0u) | (wxGetKeyState(WXK_SHIFT) ? 2u : 0u) |
           (wxGetKeyState(WXK_WINDOWS_LEFT) ? 8u : 0u);
}
