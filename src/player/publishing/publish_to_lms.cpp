// The roads into a learning-management course and the automatic road: both confirm the
// publication in the LMS publication dialog, and both publish to a server named in a
// file (the session file, info.xml) only when server.ini lists it or the user agrees.
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "account/session/login_session.h"
#include "config/config_paths.h"
#include "config/message_box.h"
#include "config/server_config.h"
#include "document/pl7_info_profile.h"
#include "platform/core/log.h"
#include "publishing/bb_publication_dialog.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing/publishing_helper.h"
#include "util/player_helpers.h"

namespace player {

namespace {

constexpr int kPublicationDialogId = BBPublicationDlg::ID_DIALOG;
constexpr long kPublicationDialogStyle =
    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

// Callers pass the untranslated text, because the look-up happens here.
void ShowBox(const wxString& text) {
    GetMessageBox().ShowMessage(std::string(wxGetTranslation(text).utf8_str()),
                                std::string(wxGetTranslation("Message").utf8_str()));
}

// The case of the letters does not matter, so "moodle" matches as well.
bool IsLmsCompany(const wxString& company) {
    return company.IsSameAs("Blackboard", false) || company.IsSameAs("Moodle", false);
}

// What a record needs to reach its server, from the working record.
void CarryConnection(PublishInfo& to, const PublishInfo& from) {
    // Only the scheme and the proxy are carried; the target keeps its own server address, company
    // and user.
    to.useHttps = from.useHttps;
    to.proxyServer = from.proxyServer;
    to.proxyUserName = from.proxyUserName;
    to.proxyPassword = from.proxyPassword;
    to.proxyPort = from.proxyPort;
    to.proxyUseType = from.proxyUseType;
}

}  // namespace

// Gives the dialog the document, configuration folder and clock that this object uses. With
// prompts present, the dialog's messages and busy notices go through them too; without prompts
// those two callbacks are not set here. The document and the prompts are held by pointer, so both
// must outlive the dialog.
BBPublicationDlg::Environment NetworkPublishing::DialogEnvironment() {
    BBPublicationDlg::Environment environment;
    environment.document = &GetDocument();
    environment.configDir = m_strConfigDir;
    environment.clock = m_fnClock;
    if (IPublishingPrompts* prompts = m_pPrompts) {
        environment.message = [prompts](wxWindow*, const wxString& text, const wxString& caption,
                                        long style) { return prompts->Ask(text, caption, style); };
        environment.busy = [prompts](const wxString& text) { return prompts->BeginBusy(text); };
    }
    return environment;
}

int NetworkPublishing::RunDialog(wxDialog& dialog) {
    // Nobody to answer the dialog: as if it was cancelled.
    return m_pPrompts ? m_pPrompts->RunDialog(dialog) : wxID_CANCEL;
}

// Returns true when publishing may go on: the address is empty, is listed in server.ini, or the
// user agreed. A listed server also sets the record's scheme from its entry; after the user's
// consent the scheme stays as it was.
bool NetworkPublishing::ConfirmServerFromFile(const wxString& server, PublishInfo& record) {
    // Trimmed in a copy for the comparison and the question; the address in the record is not
    // changed.
    wxString address = server;
    address.Trim(true).Trim(false);
    // Nothing is sent to an empty server: the dialog or the request refuses it.
    if (address.empty()) return true;
    const std::string path = m_strConfigDir.empty() ? ProfileConfigPath(server_ini::kFileName)
                                                    : m_strConfigDir + "/" + server_ini::kFileName;
    // Made anew, as the dialog does: a load adds to the list the object holds.
    CServerConfig::ReleaseInstance();
    CServerConfig* servers = CServerConfig::GetInstance();
    // A server.ini that cannot be opened or loaded lists nothing, so the user is asked just as for
    // an unknown server.
    if (servers->Open(path) && servers->Load()) {
        for (const ServerEntry& entry : servers->GetServerList()) {
            // The whole text is compared apart from case, port included: "host:8080" does not
            // match an entry "host", and the user is asked.
            if (wxString::FromUTF8(entry.strIP).IsSameAs(address, false)) {
                record.useHttps = entry.bSSL;
                return true;
            }
        }
    }
    const wxString question =
        wxString::Format(wxGetTranslation("This recording is to be published to the server %s, "
                                          "which is not one of the servers in "
                                          "your settings.\nDo you want to publish to this server?"),
                         address);
    return Ask(question, wxGetTranslation("Warning"), wxYES_NO | wxICON_WARNING | wxCENTRE) ==
           wxID_YES;
}

// Copies the proxy settings into the record and hands them to the publisher for both its ordinary
// and its LMS requests. If general.ini cannot be opened, record and publisher keep what they have.
void NetworkPublishing::TakeSettingsProxy(PublishingHelper& helper, PublishInfo& record) {
    if (!helper.OpenGeneralIni()) return;
    record.proxyServer = helper.GetProxyServer();
    record.proxyUserName = helper.GetProxyUsername();
    record.proxyPassword = helper.GetProxyPassword();
    // Without a proxy server the port is set to 0, so a leftover port in the settings has no
    // effect.
    record.proxyPort = record.proxyServer.empty() ? 0 : helper.GetProxyPort();
    record.proxyUseType = helper.GetProxyUseType();
    if (m_publisher) {
        m_publisher->SetProxy(record.proxyServer, record.proxyUserName, record.proxyPassword,
                              record.proxyPort, record.proxyUseType);
        m_publisher->SetLmsProxy(record.proxyServer, record.proxyUserName, record.proxyPassword,
                                 record.proxyPort, record.proxyUseType);
    }
}

// Runs in two halves. The first fills m_publishInfo, either from the session file or from the
// settings plus a given server or a login, and has the dialog confirm it. The second is common to
// both: look up the author, write the course information, upload, and then remember the choices. A
// cancelled dialog, a refused server or an unsuitable login gives kPublishStopped; failed
// preparations give kPublishFailed.
int NetworkPublishing::PublishToLMS(const wxString& server, const wxString& company) {
    PublishingHelper helper(m_strConfigDir);
    // The scheme PublishToNetwork found for a server it hands on.
    const bool useHttps = m_publishInfo.useHttps;
    // Starts from an empty record so that nothing from an earlier publication leaks in. The scheme
    // had to be saved first, because this clears it as well.
    m_publishInfo = PublishInfo();
    const wxString title = wxGetTranslation("Publish to Blackboard");

    if (IsLmsSession()) {
        // Straight from the session file: no settings needed, no login.
        BBPublicationDlg dialog(m_pParent, true, false, kLmsBlackboard, kPublicationDialogId, title,
                                wxDefaultPosition, wxSize(400, 300), kPublicationDialogStyle,
                                DialogEnvironment());
        dialog.SetPublisher(m_publisher.get());
        // A reference into the dialog, not a copy: what is set through it before RunDialog is what
        // the dialog works with.
        PublishInfo& record = dialog.GetRecord();
        TakeSettingsProxy(helper, record);
        // Taken before the dialog runs, so that IsPublishInfoChanged can later tell what the user
        // altered.
        m_snapshotInfo = record;
        // Asked before the dialog appears, since the server comes from the session file and not
        // from the user's settings.
        if (!ConfirmServerFromFile(record.lmsServer, record)) return kPublishStopped;
        if (RunDialog(dialog) != wxID_OK) return kPublishStopped;
        m_lumoraConfig.Reset();
        if (!GetDocument().IsLoaded() || !m_publisher) return kPublishFailed;
        m_publishInfo = dialog.GetRecord();
        // The package is named after the course ID: one is made when info.xml has none.
        if (m_publishInfo.courseId.empty() && !EnsureCourseId()) return kPublishFailed;
    } else {
        if (!OpenServerConfiguration(helper)) return kPublishFailed;
        if (!CheckServerSettings(helper)) return kPublishFailed;
        helper.FillPublishInfo(m_publishInfo);
        if (m_publisher)
            m_publisher->SetProxy(m_publishInfo.proxyServer, m_publishInfo.proxyUserName,
                                  m_publishInfo.proxyPassword, m_publishInfo.proxyPort,
                                  m_publishInfo.proxyUseType);
        // With a server handed in, the caller has already chosen address, company and scheme, and
        // the login is skipped.
        if (!server.empty()) {
            m_publishInfo.company = company;
            m_publishInfo.serverAddress = server;
            m_publishInfo.useHttps = useHttps;
        } else {
            CLoginSession session(m_pParent);
            // A successful login is not enough: the session must also have the server component,
            // belong to an LMS company and carry the scheduler right. Each failed check tells the
            // user why and stops before the publication dialog is made.
            if (!LogIn(session)) return kPublishStopped;
            if (!session.HasLumora()) {
                ShowBox("The Lumora is not accesiable!");
                return kPublishStopped;
            }
            if (!IsLmsCompany(wxString::FromUTF8(session.GetCompany()))) {
                ShowBox("Please login as a LMS user");
                return kPublishStopped;
            }
            if (!session.GetIsScheduler()) {
                ShowBox("You can't login because you are not Scheduler!");
                return kPublishStopped;
            }
            m_publishInfo.company = wxString::FromUTF8(session.GetCompany());
            m_publishInfo.serverAddress = wxString::FromUTF8(session.GetIP());
            m_publishInfo.useHttps = LoginUsesHttps(session);
            if (m_publisher) {
                // The addresses for the LMS requests come from the login session, so they must be
                // handed over before the dialog, which uses this same publisher.
                m_publisher->SetLmsUrls(wxString::FromUTF8(session.GetGetKeyURL()),
                                        wxString::FromUTF8(session.GetValidateCourseInfoURL()),
                                        wxString::FromUTF8(session.GetGetUserCourseListURL()),
                                        wxString::FromUTF8(session.GetGetCourseFolderListURL()),
                                        wxString::FromUTF8(session.GetQMSUniqueCode()));
                m_publisher->SetProxy(m_publishInfo.proxyServer, m_publishInfo.proxyUserName,
                                      m_publishInfo.proxyPassword, m_publishInfo.proxyPort,
                                      m_publishInfo.proxyUseType);
                m_publisher->SetLmsProxy(m_publishInfo.proxyServer, m_publishInfo.proxyUserName,
                                         m_publishInfo.proxyPassword, m_publishInfo.proxyPort,
                                         m_publishInfo.proxyUseType);
            }
        }
        // Everything other than "moodle", in any case, is treated as the Blackboard kind.
        const int kind =
            m_publishInfo.company.IsSameAs("moodle", false) ? kLmsMoodle : kLmsBlackboard;
        // Looked up before the dialog is created, so it describes info.xml as it was at the start.
        const bool hadLms =
            GetDocument().FindNode("Info/BB") || GetDocument().FindNode("Info/Moodle");
        BBPublicationDlg dialog(m_pParent, true, false, kind, kPublicationDialogId, title,
                                wxDefaultPosition, wxSize(400, 300), kPublicationDialogStyle,
                                DialogEnvironment());
        dialog.SetPublisher(m_publisher.get());
        PublishInfo& record = dialog.GetRecord();
        // The snapshot comes before the server, company and connection are filled in below, so it
        // holds the values the dialog itself began with.
        m_snapshotInfo = record;
        // Makes IsPublishInfoChanged report a change even if the user edits no field.
        if (!hadLms) m_lmsInfoAdded = true;
        record.lmsServer = m_publishInfo.serverAddress;
        record.lmsCompany = m_publishInfo.company;
        CarryConnection(record, m_publishInfo);
        if (RunDialog(dialog) != wxID_OK) return kPublishStopped;

        m_lumoraConfig.Reset();
        if (!GetDocument().IsLoaded() || !m_publisher || !EnsureCourseId()) return kPublishFailed;
        // The dialog's record is about to replace the working one as a whole. Server, company and
        // course ID were settled outside the dialog, so they are set aside and put back
        // afterwards. The course ID is read after EnsureCourseId for that reason.
        const wxString serverAddress = m_publishInfo.serverAddress;
        const wxString loginCompany = m_publishInfo.company;
        const wxString courseId = m_publishInfo.courseId;
        m_publishInfo = dialog.GetRecord();
        m_publishInfo.serverAddress = serverAddress;
        m_publishInfo.company = loginCompany;
        m_publishInfo.courseId = courseId;
        // For an LMS target the LMS fields must name the same server and company as the login.
        // WriteServerSetting can pick either set, and this keeps them from differing.
        if (m_publishInfo.toBlackboard || m_publishInfo.toMoodle) {
            m_publishInfo.lmsServer = serverAddress;
            m_publishInfo.lmsCompany = loginCompany;
        }
    }
    // Done after both branches, when the course ID is final, and before the requests that follow.
    if (m_publisher) m_publisher->SetContentId(m_publishInfo.courseId);

    // The LMS author is the gate: nothing is written or uploaded for an unknown one.
    if (!FetchAuthorId()) return kPublishFailed;
    // The description must be written before the upload sequence starts; a failure here means
    // nothing is uploaded.
    if (!WriteCourseInfo()) return kPublishFailed;
    const int uploaded = RunUploadSequence();
    // Any result but success goes to the caller as it is, and the choices are not stored as new
    // defaults.
    if (uploaded != kPublishDone) return uploaded;

    helper.OpenGeneralIni();
    helper.SetPublishNotes(m_publishInfo.publishNotes);
    helper.SetPublishMP3(m_publishInfo.publishMp3);
    helper.SetPublishMP4(m_publishInfo.publishMp4);
    helper.SetAuthType(m_publishInfo.securityType);
    // The stored code is renewed only for this security type; with another type the earlier value
    // in general.ini is not overwritten here. It is enciphered, as in info.xml.
    if (m_publishInfo.securityType == kSecurityAccessCode)
        helper.SetAuthValue(EncryptText(m_publishInfo.accessCode));
    helper.SetBBAuthorName(m_publishInfo.lmsAuthorName);
    helper.SetBBAuthorDisplayName(m_publishInfo.lmsAuthorDisplayName);
    helper.SetBBCourseID(m_publishInfo.lmsCourseId);
    helper.SetBBCourseName(m_publishInfo.lmsCourseName);
    helper.SetBBFolderName(m_publishInfo.lmsFolderName);
    helper.SetBBTitle(m_publishInfo.lmsTitle);
    helper.SetBBEmail(m_publishInfo.lmsEmail);
    helper.SetBBRoom(m_publishInfo.lmsRoom);
    helper.SetBBAvailable(m_publishInfo.lmsAvailable);
    // The upload has already succeeded at this point, so a failed save is logged and the result is
    // still kPublishDone.
    if (helper.HasGeneralIni() && !helper.SaveGeneralIni())
        V7_LOG_ERROR("publishing", "general.ini not saved after an LMS publication");
    return kPublishDone;
}

// Publishes with what info.xml already says: the record is loaded from it, the dialog confirms it
// and the package is uploaded. Unlike PublishToLMS, this method calls neither FetchAuthorId nor
// WriteCourseInfo. A description with an LMS section takes the first branch and any other the
// second.
int NetworkPublishing::AutoPublish() {
    m_lumoraConfig.Reset();
    m_publishInfo = PublishInfo();
    // Nothing is written into info.xml on this road, so no notes are held back.
    m_strippedNotes.clear();
    // Both stores have to be emptied, because RestoreSceneNotes goes to work as soon as either one
    // holds something.
    m_strippedNotesInOrder.clear();
    if (!GetDocument().IsLoaded() || !m_publisher || !EnsureCourseId()) return kPublishFailed;
    PublishingHelper helper(m_strConfigDir);
    if (LacksServerSetting()) return kPublishFailed;
    // Comes after EnsureCourseId and does not touch courseId, so the ID is still in the record
    // afterwards.
    LoadPublishInfo(m_publishInfo);
    const wxString title = wxGetTranslation("Publish to Blackboard");

    if (GetDocument().FindNode("Info/BB") || GetDocument().FindNode("Info/Moodle")) {
        BBPublicationDlg dialog(m_pParent, true, true, kLmsBlackboard, kPublicationDialogId, title,
                                wxDefaultPosition, wxSize(400, 300), kPublicationDialogStyle,
                                DialogEnvironment());
        dialog.SetPublisher(m_publisher.get());
        PublishInfo& record = dialog.GetRecord();
        CarryConnection(record, m_publishInfo);
        // The LMS server was read from a file, so it must be listed in the settings or agreed to
        // before the dialog opens.
        if (!ConfirmServerFromFile(record.lmsServer, record)) return kPublishStopped;
        if (RunDialog(dialog) != wxID_OK) return kPublishStopped;
        // Kept aside because the dialog's record replaces the working one, its course ID included.
        const wxString courseId = m_publishInfo.courseId;
        m_publishInfo = dialog.GetRecord();
        m_publishInfo.courseId = courseId;
        // On an LMS publication the LMS author takes the place of the ordinary author that
        // LoadPublishInfo read.
        m_publishInfo.authorId = m_publishInfo.lmsAuthorId;
        m_publishInfo.authorName = m_publishInfo.lmsAuthorName;
    } else {
        if (!OpenServerConfiguration(helper)) return kPublishFailed;
        // Trimmed first, so that an address of nothing but blanks counts as missing and the
        // settings are used.
        m_publishInfo.serverAddress.Trim(true).Trim(false);
        // Decided before FillPublishInfo runs, because afterwards an address from the settings
        // could not be told from one in the file.
        const bool fromFile = !m_publishInfo.serverAddress.empty();
        if (!fromFile) {
            if (!CheckServerSettings(helper)) return kPublishFailed;
            helper.FillPublishInfo(m_publishInfo);
        }
        BBPublicationDlg dialog(m_pParent, false, true, kLmsBlackboard, kPublicationDialogId, title,
                                wxDefaultPosition, wxSize(400, 300), kPublicationDialogStyle,
                                DialogEnvironment());
        dialog.SetPublisher(m_publisher.get());
        dialog.SetPublishInfo(m_publishInfo);
        // Only an address from info.xml needs the question; one from the settings skips it. The
        // dialog's own record is passed, so the scheme found in server.ini is in the copy taken
        // back after the dialog.
        if (fromFile && !ConfirmServerFromFile(m_publishInfo.serverAddress, dialog.GetRecord()))
            return kPublishStopped;
        if (RunDialog(dialog) != wxID_OK) return kPublishStopped;
        m_publishInfo = dialog.GetRecord();
    }
    if (m_publisher) m_publisher->SetContentId(m_publishInfo.courseId);

    const int uploaded = RunUploadSequence(false);
    if (uploaded != kPublishDone) return uploaded;
    // Reached only after a successful upload. The choice about notes is the single value this road
    // stores; PublishToLMS also keeps the format, security and course choices.
    helper.OpenGeneralIni();
    helper.SetPublishNotes(m_publishInfo.publishNotes);
    if (helper.HasGeneralIni() && !helper.SaveGeneralIni())
        V7_LOG_ERROR("publishing", "general.ini not saved after an automatic publication");
    return kPublishDone;
}

}  // namespace player
