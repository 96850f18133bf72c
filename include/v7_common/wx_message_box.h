/*
 * Shows message boxes, folder and file choosers and a one-line text prompt as modal wxWidgets
 * dialogs. Texts arrive as UTF-8 and prompts and captions go through the message catalogue, while
 * paths and the text to edit are converted only. Each method builds its dialog, waits for it and
 * returns the answer as UTF-8; the class keeps no state between calls.
 */
#pragma once
// The message-box presenter of the programs: real wxWidgets message boxes and
// choosers with the texts translated through the program's catalogue. Only
// programs with windows include this; the libraries reach it through IMessageBox.
//   static CWxMessageBox s_messageBox; SetMessageBox(&s_messageBox);

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "config/message_box.h"

class CWxMessageBox : public IMessageBox {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override {
        ShowMessageWithIcon(text, caption, MessageIcon::kInformation);
    }

    void ShowMessageWithIcon(const std::string& text, const std::string& caption,
                             MessageIcon icon) override {
        long style = wxOK | wxCENTRE;
        // An icon without a case here leaves the style at wxOK | wxCENTRE, so the box would still
        // appear.
        switch (icon) {
            case MessageIcon::kInformation:
                style |= wxICON_INFORMATION;
                break;
            case MessageIcon::kExclamation:
                style |= wxICON_EXCLAMATION;
                break;
            case MessageIcon::kError:
                style |= wxICON_ERROR;
                break;
        }
        wxMessageBox(Translated(text), Translated(caption), style);
    }

    std::string ChooseFolder(const std::string& prompt, const std::string& startDir) override {
        wxDirDialog dialog(nullptr, Translated(prompt), wxString::FromUTF8(startDir),
                           wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        // Cancel or closing the dialog gives an empty text, which callers must read as "nothing
        // chosen".
        if (dialog.ShowModal() != wxID_OK) return std::string();
        return std::string(dialog.GetPath().utf8_str());
    }

    std::string ChooseFile(const FileChooserRequest& request) override {
        // Saving asks before an existing file is replaced; opening accepts only a file that
        // exists.
        const long style = request.bSave ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT)
                                         : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        // The wildcard is translated as a whole, its file patterns included, so a catalogue entry
        // must keep the "description|pattern" pairs intact.
        const wxString wildcard = request.strWildcard.empty()
                                      ? wxString(wxFileSelectorDefaultWildcardStr)
                                      : Translated(request.strWildcard);
        wxFileDialog dialog(nullptr, Translated(request.strPrompt),
                            wxString::FromUTF8(request.strDefaultDir),
                            wxString::FromUTF8(request.strDefaultFile), wildcard, style);
        if (dialog.ShowModal() != wxID_OK) return std::string();
        return std::string(dialog.GetPath().utf8_str());
    }

    std::optional<std::string> AskText(const std::string& message, const std::string& caption,
                                       const std::string& value) override {
        wxTextEntryDialog dialog(nullptr, Translated(message), Translated(caption),
                                 wxString::FromUTF8(value), wxOK | wxCANCEL | wxCENTRE);
        // nullopt stands for Cancel alone; OK on an emptied field returns an empty string, so
        // callers can tell the two apart.
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        return dialog.GetValue().utf8_string();
    }

private:
    // A text that the catalogue lacks comes back unchanged.
    static wxString Translated(const std::string& text) {
        return wxGetTranslation(wxString::FromUTF8(text));
    }
};
