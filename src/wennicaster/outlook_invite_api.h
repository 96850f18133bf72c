#pragma once
// The invitation behind Wennicaster: decides whether an invitation may be made,
// loads the invitation template of the user's language from the installation,
// attaches to the running calendar client and creates an appointment item in
// it, then fills the item's subject, location and body from the template and
// the conference details and shows it to the user, who sends it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/invitation_automation.h"
#include "platform/files/machine_values.h"
#include "stdio_file_ex.h"

// What the invitation needs of the machine, so that tests can hand it their own.
struct InviteServices {
    v7::platform::IInvitationAutomation* pAutomation = nullptr;
    const v7::platform::IMachineValues* pMachineValues = nullptr;
    std::string strGeneralIniPath;  // the profile's config/general.ini
    std::uint16_t nUserLanguageId = 0x0409;
    std::function<void(std::chrono::milliseconds)> sleep;  // between the tries to attach
};

// The results of ConnectOutLook.
enum ConnectResult : int {
    kConnectNotPossible = 0,  // switched off, not installed, no installation path or template
    kConnectNotRunning = 1,
    kConnectDone = 2,
};

class OutLookInviteApi {
public:
    // The key and value under which the installer records the installation folder.
    static constexpr const char* kInstallKey = "SOFTWARE\\morv@nex\\7.0";
    static constexpr const char* kInstallValue = "InstallPath";
    // Attaching is tried this often, this long apart.
    static constexpr int kAttachTries = 3;
    static constexpr std::chrono::milliseconds kAttachPause{200};
    // A template larger than this is not an invitation template.
    static constexpr std::int64_t kTemplateLimit = 16 * 1024 * 1024;

    explicit OutLookInviteApi(InviteServices services);
    virtual ~OutLookInviteApi();

    // kConnectDone with the template loaded and the item created,
    // kConnectNotPossible or kConnectNotRunning.
    int ConnectOutLook(bool templateVariant);

    // Stores the details, fills the item and shows it. False when there is no
    // item or the client refused to take or show it.
    [[nodiscard]] bool ComposeInvite(const std::string& author, const std::string& userId,
                                     const std::string& title, const std::string& description,
                                     const std::string& accessCode, const std::string& sessionLink,
                                     const std::string& host, const std::string& location,
                                     bool secureProtocol, const std::string& company);

private:
    friend struct OutLookInviteApiTestAccess;

    // The steps of connecting.
    // True unless general.ini exists and its [Conference] Outlook is exactly "0".
    bool CheckOutlookSetting() const;
    // The whole recorded installation folder; false when it is missing or empty.
    bool GetInstallPath(std::string& path) const;
    // Reads the subject and body of the template of the user's language
    // (or US English) from the installation's lang/emailinvite folder.
    bool LoadTemplate(const std::string& installPath, bool templateVariant);

    // Replaces every occurrence, left to right, without searching the
    // inserted text again; case counts.
    static void ReplaceAll(std::string& text, const std::string& placeholder,
                           const std::string& value);
    // The placeholders of the body, in order (the protocol last).
    void FillPlaceholders();

    std::string m_strAuthor;
    std::string m_strUserId;
    std::string m_strTitle;
    std::string m_strDescription;
    std::string m_strAccessCode;
    std::string m_strSessionLink;
    std::string m_strHost;
    std::string m_strSubject;
    std::string m_strLocation;
    std::string m_strBody;
    std::string m_strCompany;
    bool m_bSecureProtocol = false;
    CStdioFileEx m_templateFile;
    std::unique_ptr<v7::platform::IInvitationApplication> m_pApplication;
    std::unique_ptr<v7::platform::IInvitationItem> m_pItem;

    InviteServices m_services;
};
