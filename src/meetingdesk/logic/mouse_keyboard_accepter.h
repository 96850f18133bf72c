#pragma once
// The sharer's side of remote control: replays the mouse and key records that
// the participant controlling the local screen sends, through the platform's
// input injection. Built on the stack for every batch, so that the screen size
// is current. A left press is held back until the next record and sent in one
// call with it, so that a click arrives whole. GUI thread only.

#include <cstddef>
#include <vector>

#include "conference_engine/engine_records.h"
#include "platform/x11/input_injection.h"

class MouseKeyboardAccepterImpl {
public:
    // Bounds on what one batch from outside can make us inject.
    static constexpr int kMaxRecordsPerBatch = 512;
    static constexpr int kMaxRepeat = 16;

    MouseKeyboardAccepterImpl();
    virtual ~MouseKeyboardAccepterImpl() = default;
    MouseKeyboardAccepterImpl(const MouseKeyboardAccepterImpl&) = delete;
    MouseKeyboardAccepterImpl& operator=(const MouseKeyboardAccepterImpl&) = delete;

    // Whether input sent by senderId may drive this desktop: only while the
    // local screen or application share runs and only from the participant
    // who holds screen control; never from the local user. Logs the refusal.
    static bool AcceptsInputFrom(int senderId);
    // The keys a remote participant holds down are let go once he may no
    // longer drive the desktop (the share ended, control was taken back);
    // a left press still held back is dropped. Called when shares end and
    // when participants' states change.
    static void ReleaseRevokedInput();
    // The Windows virtual keys that remote input holds down now.
    static std::vector<uint16_t> HeldKeys();

    // Replay the records in order (at most kMaxRecordsPerBatch of them); the
    // number of input entries actually injected. The keys of senderId go to
    // the window with the focus: during an application share only when that
    // window lies in the shared area, so that they never reach another
    // program (or this client) by accident.
    size_t ReplayMouseEvents(const tag_MouseMsg* records, int count, int senderId = 0);
    size_t ReplayKeyEvents(const tag_KeyboardMsg* records, int count, int senderId = 0);
    // One record, its position already in pixels of the screen.
    size_t SendInputMsg(const tag_MouseMsg& record);
    size_t SendInputMsg(const tag_KeyboardMsg& record);

    // The entries one mouse record makes: modifier presses, the pointer
    // entries, the modifier releases; empty for a message that is not replayed.
    std::vector<v7::platform::InputEntry> MouseEntries(const tag_MouseMsg& record) const;

    // The held-back left press, shared by all accepters.
    static std::vector<v7::platform::InputEntry>& PendingPress();

    int GetScreenWidth() const { return m_nWidth; }
    int GetScreenHeight() const { return m_nHeight; }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_dScaleX = 0;
    double m_dScaleY = 0;
};

class ScreenSharingMouseKeyboardAccepter : public MouseKeyboardAccepterImpl {};

// The Windows virtual-key code of a wxWidgets key code, and whether it is an
// extended key; 0 for a key without one.
int WxKeyToWindowsVirtualKey(int wxKeyCode, bool* extended);
