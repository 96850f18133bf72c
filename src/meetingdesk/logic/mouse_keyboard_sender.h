#pragma once
// The viewer's side of remote control: the picture window of a shared screen
// turns its pointer and key events into the engine's input records, which a
// MouseKeyboardEventSender queues and its ScreenSharingWatchTimer hands to the
// engine every 25 ms. The helpers below are the steps of that capture, which
// RemoteInputCapture takes in order for the pages of the data area. GUI
// thread only.

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

#include "conference_engine/engine_records.h"
#include "logic/screen_share_timers.h"

class MiscPanelPresentation;
class wxKeyEvent;
class wxMouseEvent;

// The Windows message number of a GUI mouse event type; false (nothing
// written) for the types that are no button, motion or wheel.
bool MouseMessageFromWxEvent(tag_MouseMsg& record, wxEventType eventType);
// 256 for key down, 257 for key up; false for any other type.
bool KeyMessageFromWxEvent(uint16_t& message, wxEventType eventType);
// The event's position in the shared view: centred picture, view origin
// taken off; negative becomes 1, beyond the view's right or bottom edge the
// last pixel.
void MapToSharedScreen(wxPoint& out, const wxPoint& event, const wxRect& viewRect,
                       const wxRect& pictureRect, const wxSize& clientSize);
// Control bit 0, Shift bit 1.
void StoreModifierFlags(tag_MouseMsg& record, const wxMouseEvent& event);
// Whether b repeats a: same type, Shift and Meta, buttons, position and
// wheel; a wheel event never repeats.
bool IsSameMouseEvent(const wxMouseEvent& a, const wxMouseEvent& b);
// For pointer enter or leave and the focus events: when the last record
// pressed a button, record becomes its release at the same place without
// modifiers and the answer is true; on an enter without a held button it
// becomes a move and the answer is false.
bool ReleaseButtonOnLeave(tag_MouseMsg& record, const tag_MouseMsg& lastRecord,
                          wxEventType eventType);

// The two queues of remote input, flushed by the watch timer that owns it.
class MouseKeyboardEventSender : public IMKEventSender {
public:
    explicit MouseKeyboardEventSender(MiscPanelPresentation* target) : m_pTarget(target) {}

    // Queues the record with its position in ten-thousandths of the view,
    // when sending is allowed; drops it otherwise. Virtual for the pages'
    // tests, which record what the pages send.
    virtual void SendMouseEvent(tag_MouseMsg record, int viewWidth, int viewHeight);
    virtual void SendKeyEvent(const tag_KeyboardMsg& record);
    void Flush() override;
    void Clear() override;

    // Whether the local user may send pointer or key input now.
    bool MouseAllowed() const;
    bool KeysAllowed() const;

    const std::vector<tag_MouseMsg>& MouseQueue() const { return m_mouse; }
    const std::vector<tag_KeyboardMsg>& KeyQueue() const { return m_keys; }

private:
    bool ScreenControlPath(bool checkId) const;
    bool PresenterPath(bool checkView) const;

    std::vector<tag_KeyboardMsg> m_keys;
    std::vector<tag_MouseMsg> m_mouse;
    MiscPanelPresentation* m_pTarget;
};

// What the picture window of a shared screen or application does with its
// events: the steps from a GUI event to a queued record, with the last event
// and record for the duplicate filter, the held button for its release and
// the navigation key whose key-up is pending.
class RemoteInputCapture {
public:
    // What the window shows. An open application share: its view counts its
    // right and bottom edges as inside, a position is mapped with
    // MapToSharedScreen, and keys go only while the pointer is over the
    // window. A viewed screen share: its area ends a pixel before its right
    // and bottom edges, a position left of or above the centred picture goes
    // nowhere, and keys go wherever the pointer is.
    enum class Share { kApplication, kScreen };
    explicit RemoteInputCapture(Share share = Share::kApplication);

    // Whether the window's input goes to the shared side now: an application
    // share's only while one is open.
    [[nodiscard]] bool Applies() const;
    // One pointer event of the window with its client size, against the
    // engine's shared picture and the view (or shared area) the window shows;
    // true when a record was queued.
    bool OnMouseEvent(const wxMouseEvent& event, const wxRect& picture, const wxRect& view,
                      const wxSize& clientSize, MouseKeyboardEventSender& sender);
    // Pointer enter or leave, focus gained or lost, capture lost: releases a
    // held button; true when a release was queued.
    bool OnLeaveOrFocus(wxEventType eventType, MouseKeyboardEventSender& sender);
    // One key event: first the key-up of a pending navigation key, then the
    // key, for an application share only while the pointer (screen position)
    // is inside the window's screen rectangle. modifiers: Alt 4, Shift 2, left
    // Windows key 8, as the keyboard is now.
    bool OnKeyEvent(const wxKeyEvent& event, const wxPoint& pointer, const wxRect& window,
                    uint32_t modifiers, MouseKeyboardEventSender& sender);
    // The toolkit's navigation-key event, which would move the focus: the
    // key-down of the navigation key held (Left, Up, Right, Down or Tab),
    // whose key-up goes with the next key or the loss of the focus.
    void OnNavigationKey(int heldKey, uint32_t modifiers, MouseKeyboardEventSender& sender);
    // The key-up of the pending navigation key; nothing without one.
    void ReleaseNavigationKey(uint32_t modifiers, MouseKeyboardEventSender& sender);
    [[nodiscard]] uint16_t PendingNavigationKey() const { return m_nNavKey; }

private:
    void QueueKey(uint16_t message, int keyCode, uint32_t modifiers,
                  MouseKeyboardEventSender& sender);

    Share m_share;
    wxMouseEvent m_lastEvent;
    tag_MouseMsg m_lastRecord{};
    uint16_t m_nHeld = 0;    // the press whose release has not been queued
    uint16_t m_nNavKey = 0;  // the navigation key whose key-up has not been queued
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
};
