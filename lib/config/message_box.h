#pragma once
// How the configuration classes and the programs put messages and choosers to
// the user. The library has no windows: a program installs a presenter at start
// (CWxMessageBox of "v7_common/wx_message_box.h" shows real message boxes and
// choosers), and tests install one that records what would have been shown and
// answers the choosers. Without one the text goes to the debugger trace and
// every chooser is cancelled.

#include <optional>
#include <string>

enum class MessageIcon {
    kInformation,
    kExclamation,
    kError,
};

// What a file chooser asks for.
struct FileChooserRequest {
    std::string strPrompt;       // the chooser's title
    std::string strDefaultDir;   // the folder it opens in; empty for the current one
    std::string strDefaultFile;  // the name it proposes
    std::string strWildcard;  // "Images (*.png)|*.png" as the toolkit reads it; empty for all files
    bool bSave = false;       // a file to write rather than one to open
};

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // An information box with an OK button. Texts are untranslated English; the
    // presenter translates them.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // A box with an OK button and the given icon; presenters that tell no icons
    // apart show it as ShowMessage does.
    virtual void ShowMessageWithIcon(const std::string& text, const std::string& caption,
                                     MessageIcon icon) {
        (void)icon;
        ShowMessage(text, caption);
    }
    // A folder chooser opened at `startDir`: the chosen folder, or an empty
    // text when the user cancelled.
    virtual std::string ChooseFolder(const std::string& prompt, const std::string& startDir) {
        (void)prompt;
        (void)startDir;
        return std::string();
    }
    // A file chooser: the chosen path, or an empty text when the user cancelled.
    virtual std::string ChooseFile(const FileChooserRequest& request) {
        (void)request;
        return std::string();
    }
    // The same with an error icon.
    virtual void ShowError(const std::string& text, const std::string& caption) {
        ShowMessageWithIcon(text, caption, MessageIcon::kError);
    }
    // A text-entry box with OK and Cancel, `value` filled in: the text as typed
    // on OK, std::nullopt on Cancel. A presenter that cannot ask answers Cancel.
    virtual std::optional<std::string> AskText(const std::string& message,
                                               const std::string& caption,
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
