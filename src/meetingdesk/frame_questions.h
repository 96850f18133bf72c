#pragma once
// The main frame's two questions: the confirmation before a command that
// takes the presenter role, and the question whether to close an application
// share.

#include "fly_message_box.h"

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

// Yes and No with the question icon; keeps the frame's value.
class wxFMReqColseAppShare : public wxFMMsgDlg {
public:
    wxFMReqColseAppShare(wxWindow* frame, const wxString& text, int value);
    [[nodiscard]] int GetValue() const { return m_nValue; }

private:
    int m_nValue;
};
