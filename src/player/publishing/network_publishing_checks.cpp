// What a publishing road makes sure of before it packs and uploads: the server
// settings (with the offer to complete them in the settings program), the user's
// publishing configuration and quota, an LMS author, the course information dialog,
// and the answers when the server already holds the content or is still unpacking it.
#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/popupwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "account/session/login_session.h"
#include "document/pl7_info_profile.h"
#include "publishing/general_info_dialog.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing/publishing_helper.h"
#include "util/lms_session.h"
#include "util/player_helpers.h"

namespace player {

namespace {

constexpr char kManagementType[] = "Tumblevorn";
constexpr int kPublishDialogId = 10062;

void ShowError(const wxString& text) { ShowMessage(kPlayerError, text); }

// The busy notices shown, innermost last (GUI thread only).
class DialogBusy;
std::vector<DialogBusy*>& ShownBusyNotices() {
    static std::vector<DialogBusy*> shown;
    return shown;
}

// The busy window stays above every other window: a question asked while it is up would
// sit beneath it, its text hidden. It is a window of its own, a popup the window manager
// does not place (so that showing and hiding it take effect at once, not when the manager
// answers), which steps aside while a box is asked and comes back afterwards.
class DialogBusy : public IPublishingBusy {
public:
    explicit DialogBusy(const wxString& text) {
        m_pWindow =
            new wxPopupWindow(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxBORDER_SIMPLE);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(m_pWindow, wxID_ANY, text), 0, wxALL | wxALIGN_CENTRE, 20);
        m_pWindow->SetSizerAndFit(sizer);
        const wxRect screen = wxGetClientDisplayRect();
        const wxSize size = m_pWindow->GetSize();
        m_pWindow->Move(screen.x + (screen.width - size.x) / 2,
                        screen.y + (screen.height - size.y) / 2);
        Return();
        ShownBusyNotices().push_back(this);
    }
    ~DialogBusy() override {
        auto& shown = ShownBusyNotices();
        shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
        m_pWindow->Hide();
        m_pWindow->Destroy();
    }
    void StepAside() { m_pWindow->Hide(); }
    void Return() {
        m_pWindow->Show();
        m_pWindow->Update();
    }

private:
    wxWindowDisabler m_disabler;
    wxPopupWindow* m_pWindow = nullptr;  // destroyed with the notice
};

}  // namespace

int IPublishingPrompts::RunDialog(wxDialog& dialog) { return dialog.ShowModal(); }

int DialogPublishingPrompts::AskContentExists(NetworkPublishing& publishing) {
    return publishing.AskContentExists();
}

int DialogPublishingPrompts::AskContentUnzipping(NetworkPublishing& publishing) {
    return publishing.AskContentUnzipping();
}

std::unique_ptr<IPublishingBusy> DialogPublishingPrompts::BeginBusy(const wxString& text) {
    return std::make_unique<DialogBusy>(text);
}

int DialogPublishingPrompts::Ask(const wxString& text, const wxString& caption, long style) {
    const std::vector<DialogBusy*> shown = ShownBusyNotices();
    for (DialogBusy* busy : shown) busy->StepAside();
    int answer = wxID_CANCEL;
    {
        // The box is gone before the busy window comes back.
        wxMessageDialog box(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, text, caption, style);
        answer = box.ShowModal();
    }
    for (DialogBusy* busy : shown) busy->Return();
    return answer;
}

int NetworkPublishing::Ask(const wxString& text, const wxString& caption, long style) {
    return m_pPrompts ? m_pPrompts->Ask(text, caption, style) : wxID_CANCEL;
}

bool NetworkPublishing::OpenServerConfiguration(PublishingHelper& helper) {
    if (!helper.HasServerIni()) {
        ShowError(_("Cannot get server configuration for publishing."));
        return false;
    }
    if (!helper.OpenIniFiles()) {
        ShowError(_("Cannot load server configuration for publishing."));
        return false;
    }
    return true;
}

bool NetworkPublishing::CheckServerSettings(PublishingHelper& helper) {
    if (!helper.HasServerIni()) return false;
    for (;;) {
        const wxString type = helper.GetServerType();
        const char* question = nullptr;
        if (helper.GetServerIP().empty())
            question =
                "Cannot get server configuration for publishing,Do you refill server information ?";
        else if (helper.GetCompany().empty() && type == kManagementType)
            question = "Cannot get company name for publishing,Do you refill ?";
        else if (helper.GetAutoLogin() && type == kManagementType &&
                 (helper.GetUser().empty() || helper.GetPassword().empty()))
            question = "Need fill user information for automatic publishing,Do you refill?";
        else
            return true;
        if (Ask(wxGetTranslation(question), wxGetTranslation("Warning"),
                wxYES_NO | wxICON_WARNING) != wxID_YES)
            return false;
        RunServerSettings();
        helper.OpenServerIni();
    }
}

void NetworkPublishing::RunServerSettings() {
    const std::vector<std::string> command = GetServerSettingsCommand();
    if (!command.empty()) RunSettingsCommand(command);
}

long NetworkPublishing::WorkFolderMiB(const wxString& folder) {
    namespace fs = std::filesystem;
    if (folder.empty()) return 0;
    std::error_code error;
    uintmax_t bytes = 0;
    for (fs::recursive_directory_iterator
             entry(fs::path(std::string(folder.utf8_str())),
                   fs::directory_options::skip_permission_denied, error),
         end;
         !error && entry != end; entry.increment(error)) {
        std::error_code statError;
        if (entry->is_regular_file(statError) && !entry->is_symlink(statError)) {
            const uintmax_t size = entry->file_size(statError);
            if (!statError) bytes += size;
        }
    }
    return static_cast<long>(bytes >> 20);
}

bool NetworkPublishing::FetchUserConfiguration() {
    if (!m_publisher) {
        ShowError(wxGetTranslation("Publish object is NULL"));
        return false;
    }
    std::string reply;
    int result = 0;
    {
        const auto busy = Busy(wxGetTranslation("Please wait, getting user configuration..."));
        result = m_publisher->GetUserLumoraConfig(m_publishInfo, reply);
    }
    if (result == DocPublisher::kConfigNoNetwork) {
        ShowError(
            wxGetTranslation("Cannot access network, Please check your \nnetwork connection!"));
        return false;
    }
    if (result != 0) {
        ShowError(wxGetTranslation("Occur Unknown error,Please try again!"));
        return false;
    }
    if (!m_lumoraConfig.Load(reply)) {
        ShowError(wxGetTranslation("Get user configuration failed!"));
        return false;
    }
    if (m_lumoraConfig.GetRetCode() == 0) {
        ShowError(m_lumoraConfig.GetDesc());
        return false;
    }
    const long size = WorkFolderMiB(GetDocument().GetWorkDir());
    const LumoraConfigXml& config = m_lumoraConfig;
    if (config.CompanySize > 0 && config.CompanyPublished + size > config.CompanySize)
        m_overQuota = true;
    if (config.UserSize > 0 && config.UserPublished + size > config.UserSize) m_overQuota = true;
    return true;
}

bool NetworkPublishing::FetchAuthorId() {
    if (!m_publisher) {
        ShowError(wxGetTranslation(
            "The system detected an invalid pointer address in attempting to\n use a pointer argument of a call!"));
        return false;
    }
    wxString reply;
    int result = 0;
    {
        const auto busy = Busy(wxGetTranslation("Please wait..."));
        result = m_publisher->GetAuthorId(m_publishInfo, reply);
    }
    if (result == 2) {
        if (Ask(wxGetTranslation(
                    "Proxy-server settings are not configured properlyt.\nDo you reset proxy settings?"),
                wxGetTranslation("Warning"), wxYES_NO | wxICON_WARNING) == wxID_YES) {
            const std::vector<std::string> command = GetProxySettingsCommand();
            if (!command.empty()) RunSettingsCommand(command);
        }
        return false;
    }
    if (result == 1) {
        ShowError(reply.empty() ? wxGetTranslation("Invalid author name or server address!")
                                : reply);
        return false;
    }
    if (reply.empty()) {
        ShowError(wxGetTranslation("Invalid author name!"));
        return false;
    }
    wxString id;
    if (!ParseAuthorIdReply(reply, id)) return false;
    m_publishInfo.lmsAuthorId = id;
    m_publishInfo.authorId = id;
    return true;
}

bool NetworkPublishing::ShowPublishDialog(const wxString& serverKind,
                                          const std::vector<RoleEntry>& roles) {
    // Nobody to answer the dialog: as if it was cancelled.
    if (!m_pPrompts) return false;
    GeneralInfoDialog dialog(m_pParent, serverKind, m_publisher.get(), kPublishDialogId,
                             wxGetTranslation("Publish to network"), wxDefaultPosition,
                             wxSize(399, 299));
    dialog.SetPublishInfo(&m_publishInfo);
    dialog.SetUserConfig(&m_lumoraConfig);
    dialog.SetServerKind(serverKind);
    dialog.roles = roles;
    if (m_fnClock) dialog.SetClock(m_fnClock);
    IPublishingPrompts* prompts = m_pPrompts;
    dialog.SetMessageFunction([prompts](wxWindow*, const wxString& text, const wxString& caption,
                                        long style) { return prompts->Ask(text, caption, style); });
    TakeSnapshot();
    return m_pPrompts->RunDialog(dialog) != wxID_CANCEL;
}

int NetworkPublishing::AskContentExists() {
    const int answer =
        Ask(wxGetTranslation(
                "Content already exists in server.\nClick 'Yes' to replace content and use "
                "existing access hyperlink.\nClick 'No' to create new session and new "
                "access hyperlink.\nClick 'Cancel' to cancel publishing."),
            wxString(), wxYES_NO | wxCANCEL | wxICON_QUESTION);
    switch (answer) {
        case wxID_YES:
            return 1;
        case wxID_NO:
            return NewCourseId() ? 1 : 0;
        case wxID_CANCEL:
            return 2;
        default:
            return 0;
    }
}

int NetworkPublishing::AskContentUnzipping() {
    const int answer = Ask(
        wxGetTranslation("The content that you has uploaded is unzipping on server.\nClick 'OK' to "
                         "create new session and new access hyperlink.\nClick 'Cancel' to cancel "
                         "publishing."),
        wxString(), wxOK | wxCANCEL | wxICON_QUESTION);
    switch (answer) {
        case wxID_OK:
            return NewCourseId() ? 1 : 0;
        case wxID_CANCEL:
            return 2;
        default:
            return 0;
    }
}

bool NetworkPublishing::IsLmsSession() const { return ::IsLmsSession(); }

}  // namespace player
