#pragma once
// The message-box presenter of the programs: a real wxWidgets message box with
// the texts translated through the program's catalogue. Only programs with
// windows include this; the libraries reach it through IMessageBox.
//   static CWxMessageBox s_messageBox; SetMessageBox(&s_messageBox);

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "config/message_box.h"

class CWxMessageBox : public IMessageBox {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override {
        wxMessageBox(wxGetTranslation(wxString::FromUTF8(text)),
                     wxGetTranslation(wxString::FromUTF8(caption)), wxOK | wxICON_INFORMATION);
    }
};
