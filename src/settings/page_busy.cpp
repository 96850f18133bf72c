/*
 * Puts the settings pages' waiting and write-failure feedback in one place.
 */
#include "page_busy.h"

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "config/message_box.h"

bool RunBusyRequest(wxWindow* over, const wxString& text, const std::function<bool()>& request) {
    // Declared first and so destroyed last: the notice goes before the windows are enabled again,
    // also when `request` throws.
    wxWindowDisabler disabled;
    wxBusyInfo notice(wxBusyInfoFlags().Parent(over).Text(text));
    return request();
}

void ShowConfigSaveFailed(const std::string& path, const char* caption) {
    const std::string text =
        std::string(wxGetTranslation("Can't save the configuration file ").utf8_str()) + path;
    GetMessageBox().ShowMessageWithIcon(text, std::string(wxGetTranslation(caption).utf8_str()),
                                        MessageIcon::kError);
}
