#pragma once
// The message-box presenter of the programs: a real wxWidgets message box with
// the texts translated through the program's catalogue. Only programs with
// windows include this; the libraries reach it through IMessageBox.
//   static CWxMessageBox s_messageBox; SetMessageBox(&s_messageBox);

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "config/message_box.h"

class CWxMessageBox : public IMessageBox {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override {
        wxMessageBox(wxGetTranslation(wxString::FromUTF8(text)),
                     wxGetTranslation(wxString::FromUTF8(caption)), wxOK | wxICON_INFORMATION);
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        wxMessageBox(wxGetTranslation(wxString::FromUTF8(text)),
                     wxGetTranslation(wxString::FromUTF8(caption)), wxOK | wxICON_ERROR);
    }
    std::optional<std::string> AskText(const std::string& message, const std::string& caption,
                                       const std::string& value) override {
        wxTextEntryDialog dialog(nullptr, wxGetTranslation(wxString::FromUTF8(message)),
                                 wxGetTranslation(wxString::FromUTF8(caption)), wxString::FromUTF8(value),
                                 wxOK | wxCANCEL | wxCENTRE);
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        return dialog.GetValue().utf8_string();
    }
};
