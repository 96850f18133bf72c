#pragma once
// The main frame's two questions: the confirmation before a command that
// takes the presenter role, and the question whether to close an application
// share.

#include <functional>

#include "popups/fly_message_box.h"

// Keeps a copy of the command it confirms; Yes posts it again, marked as
// confirmed (extra value 2463), to the frame.
class wxFMRP : public wxFMRobPresenter {
public:
    static constexpr long kConfirmedMark = 2463;

    // The command's extra value is the index (0-5) of its confirmation
    // setting; an empty text keeps the box's own question.
    wxFMRP(wxWindow* frame, const wxCommandEvent& command, const wxString& text);
    bool BtnsOP(int buttonId) override;

    [[nodiscard]] const wxCommandEvent& GetCommand() const { return m_command; }

private:
    wxCommandEvent m_command;
};

// Asks whether to end somebody else's share so that the local user's new one
// can start. Yes asks the engine to close that share and, when it took the
// request, queues the local command (ConfCommandCache) that the engine's
// answer replays; a refused request leaves an error line and queues nothing.
// kind 0-7 names both the share to close and the command to queue.
class wxFMReqColseAppShare : public wxFMMsgDlg {
public:
    wxFMReqColseAppShare(wxWindow* frame, int kind, const wxString& text, const wxString& caption);
    bool BtnsOP(int buttonId) override;
    [[nodiscard]] int GetValue() const { return m_nValue; }
    // The command queued after a successful close of kind, 0 for a kind out of range.
    static int QueuedCommandOf(int kind);

private:
    int m_nValue;
};

// The host's invitation to present: Yes accepts through the engine.
class wxFMInviteToPresenter : public wxFMMsgDlg {
public:
    explicit wxFMInviteToPresenter(wxWindow* frame);
    bool BtnsOP(int buttonId) override;
};

// The host's invitation to speak: Yes accepts through the engine.
class wxFMInviteToSpeaker : public wxFMMsgDlg {
public:
    explicit wxFMInviteToSpeaker(wxWindow* frame);
    bool BtnsOP(int buttonId) override;
};

// A participant asks to control the local screen: Yes hands the screen-share
// command (10210) with the requester to the frame.
class wxFMReqScrShare : public wxFMMsgDlg {
public:
    wxFMReqScrShare(wxWindow* frame, const wxString& message, int requester);
    bool BtnsOP(int buttonId) override;
    [[nodiscard]] int GetRequester() const { return m_nRequester; }
    // Told the requester when the user says Yes, before the command is posted.
    std::function<void(int requester)> onAccept;

private:
    int m_nRequester;
};
