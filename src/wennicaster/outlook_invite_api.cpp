#include "outlook_invite_api.h"

#include <sys/stat.h>

#include <cstdio>
#include <thread>
#include <utility>

#include "config/ini_image.h"
#include "platform/core/ansi_code_page.h"

namespace {

// A regular file: opening a pipe or a device of that name could wait for ever.
bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string TemplateName(std::uint16_t langId, bool templateVariant) {
    // Four lower-case hexadecimal digits: 0804, 0c0a.
    char name[16];
    std::snprintf(name, sizeof name, "%04x", static_cast<unsigned>(langId));
    return std::string(name) + (templateVariant ? "a" : "") + ".txt";
}

}  // namespace

OutLookInviteApi::OutLookInviteApi(InviteServices services) : m_services(std::move(services)) {
    if (!m_services.sleep) {
        m_services.sleep = [](std::chrono::milliseconds pause) {
            std::this_thread::sleep_for(pause);
        };
    }
}

// The item goes before the application that made it.
OutLookInviteApi::~OutLookInviteApi() {
    m_pItem.reset();
    m_pApplication.reset();
}

bool OutLookInviteApi::CheckOutlookSetting() const {
    const std::string& path = m_services.strGeneralIniPath;
    if (path.empty() || !IsFile(path)) return true;  // no settings yet: on
    // A file that cannot be read gives the default, as a missing key does.
    const auto image = CIniImage::FromFile(path);
    const std::string value =
        image ? image->ReadValue("Conference", "Outlook").value_or("1") : std::string("1");
    return value != "0";
}

bool OutLookInviteApi::GetInstallPath(std::string& path) const {
    path.clear();
    const auto* values = m_services.pMachineValues;
    if (values == nullptr || !values->HasKey(kInstallKey)) return false;
    const auto value = values->ReadText(kInstallKey, kInstallValue);
    if (!value || value->empty()) return false;
    path = *value;
    return true;
}

bool OutLookInviteApi::LoadTemplate(const std::string& installPath, bool templateVariant) {
    const std::string folder = installPath + "/lang/emailinvite";
    std::uint16_t langId = m_services.nUserLanguageId;
    std::string path = folder + "/" + TemplateName(langId, templateVariant);
    if (!IsFile(path)) {
        langId = 0x0409;
        path = folder + "/" + TemplateName(langId, templateVariant);
    }
    m_strSubject.clear();
    m_strBody.clear();
    if (!IsFile(path)) return false;

    // An ANSI template is in the code page of its own language.
    m_templateFile.SetCodePage(v7::platform::AnsiCodePageOfLanguage(langId));
    if (!m_templateFile.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return false;
    if (m_templateFile.GetLength() < 0 || m_templateFile.GetLength() > kTemplateLimit) {
        m_templateFile.Close();
        return false;
    }
    bool first = true;
    std::string line;
    while (m_templateFile.GetPosition() < m_templateFile.GetLength() &&
           m_templateFile.ReadString(line)) {
        if (first) {
            m_strSubject = line;
            first = false;
        } else {
            m_strBody += line;
            m_strBody += "\r\n";
        }
    }
    m_templateFile.Close();
    return true;
}

int OutLookInviteApi::ConnectOutLook(bool templateVariant) {
    if (!CheckOutlookSetting()) return kConnectNotPossible;
    auto* automation = m_services.pAutomation;
    if (automation == nullptr ||
        !automation->IsClassRegistered(v7::platform::kInvitationProgramId)) {
        return kConnectNotPossible;
    }
    std::string installPath;
    if (!GetInstallPath(installPath) || !LoadTemplate(installPath, templateVariant)) {
        return kConnectNotPossible;
    }
    for (int attempt = 0; attempt < kAttachTries; ++attempt) {
        m_pApplication = automation->GetRunningObject(v7::platform::kInvitationProgramId);
        if (m_pApplication) {
            m_pItem = m_pApplication->CreateItem(v7::platform::kInvitationItemAppointment);
            if (!m_pItem) {
                // A client that runs but makes no item cannot take the invitation.
                m_pApplication.reset();
                return kConnectNotPossible;
            }
            return kConnectDone;
        }
        m_services.sleep(kAttachPause);
    }
    return kConnectNotRunning;
}

void OutLookInviteApi::ReplaceAll(std::string& text, const std::string& placeholder,
                                  const std::string& value) {
    if (placeholder.empty()) return;
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, from)) {
        out.append(text, from, at - from);
        out += value;
        from = at + placeholder.size();
    }
    if (from == 0) return;  // nothing found
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

void OutLookInviteApi::FillPlaceholders() {
    if (!m_strSubject.empty()) ReplaceAll(m_strSubject, "[%SESSION_AUTHOR%]", m_strAuthor);
    if (m_strBody.empty()) return;
    // In this order: a value put in by one step still meets the later steps.
    ReplaceAll(m_strBody, "[%SESSION_AUTHOR%]", m_strAuthor);
    ReplaceAll(m_strBody, "[%FUSERID%]", m_strUserId);
    ReplaceAll(m_strBody, "[%SESSION_TITLE%]", m_strTitle);
    ReplaceAll(m_strBody, "[%SESSION_DESCRIPTION%]", m_strDescription);
    ReplaceAll(m_strBody, "[%ACCESS_CODE%]", m_strAccessCode);
    ReplaceAll(m_strBody, "[%SESSION_LINK%]", m_strSessionLink);
    ReplaceAll(m_strBody, "[%QMSHOST%]", m_strHost);
    ReplaceAll(m_strBody, "[%COMPANY%]", m_strCompany);
    ReplaceAll(m_strBody, "[%NETPROTOCOL%]", m_bSecureProtocol ? "https" : "http");
}

bool OutLookInviteApi::ComposeInvite(const std::string& author, const std::string& userId,
                                     const std::string& title, const std::string& description,
                                     const std::string& accessCode, const std::string& sessionLink,
                                     const std::string& host, const std::string& location,
                                     bool secureProtocol, const std::string& company) {
    m_strAuthor = author;
    m_strUserId = userId;
    m_strTitle = title;
    m_strDescription = description;
    m_strAccessCode = accessCode;
    m_strSessionLink = sessionLink;
    m_strHost = host;
    m_strLocation = location;
    m_bSecureProtocol = secureProtocol;
    m_strCompany = company;
    if (!m_pItem) return false;

    FillPlaceholders();
    const bool shown = m_pItem->SetSubject(m_strSubject) && m_pItem->SetLocation(m_strLocation) &&
                       m_pItem->SetBody(m_strBody) && m_pItem->Display(false);
    // The item stays open in the client for the user.
    m_pItem.reset();
    m_pApplication.reset();
    return shown;
}
