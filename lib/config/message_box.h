#pragma once
// How the configuration classes tell the user about a failure. The library has
// no windows: a program installs a presenter at start (CWxMessageBox of
// "v7_common/wx_message_box.h" shows a real message box), and tests install one
// that records what would have been shown. Without one the text goes to the
// debugger trace.

#include <optional>
#include <string>

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // An information box with an OK button. Texts are untranslated English; the
    // presenter translates them.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // The same with an error icon. Presenters without one show it as a message.
    virtual void ShowError(const std::string& text, const std::string& caption) {
        ShowMessage(text, caption);
    }
    // A text-entry box with OK and Cancel, `value` filled in: the text as typed
    // on OK, std::nullopt on Cancel. A presenter that cannot ask answers Cancel.
    virtual std::optional<std::string> AskText(const std::string& message, const std::string& caption,
                                               const std::string& value) {
        (void)message;
        (void)caption;
        (void)value;
        return std::nullopt;
    }
};

// The presenter in use; never null.
IMessageBox& GetMessageBox();
// Installs a presenter (not owned; it must outlive its use). Null goes back to
// the trace.
void SetMessageBox(IMessageBox* presenter);
