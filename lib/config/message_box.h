#pragma once
// How the configuration classes tell the user about a failure. The library has
// no windows: a program installs a presenter at start (CWxMessageBox of
// "v7_common/wx_message_box.h" shows a real message box), and tests install one
// that records what would have been shown. Without one the text goes to the
// debugger trace.

#include <string>

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // An information box with an OK button. Texts are untranslated English; the
    // presenter translates them.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
};

// The presenter in use; never null.
IMessageBox& GetMessageBox();
// Installs a presenter (not owned; it must outlive its use). Null goes back to
// the trace.
void SetMessageBox(IMessageBox* presenter);
