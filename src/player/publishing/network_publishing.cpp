#include "publishing/network_publishing.h"
#include "platform/core/log.h"
#include "publishing/local_disk_publishing.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "account/session/login_session.h"
#include "config/message_box.h"
#include "document/info_xml.h"
#include "document/pl7_info_profile.h"
#include "document/zyph_packer.h"
#include "platform/files/runtime_folder.h"
#include "util/player_helpers.h"
#include "platform/files/digest_copy.h"

namespace player {

namespace {

constexpr char kPackageFolderName[] = "lumoraplayer";
constexpr size_t kCourseIdRandomBytes = 16;
constexpr int kCourseIdTimeSpan = 26;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

void ShowError(const wxString& text) { ShowMessage(kPlayerError, text); }

bool FillRandom(unsigned char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::getrandom(bytes + done, count - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// A number from 0 to 25 without the bias of a plain modulo.
bool RandomBelow26(int& value) {
    for (;;) {
        unsigned char byte = 0;
        if (!FillRandom(&byte, 1)) return false;
        if (byte < 26 * 9) {
            value = byte % kCourseIdTimeSpan;
            return true;
        }
    }
}

// A course ID names a file of the package folder: a plain name only.
bool IsPlainFileName(const wxString& name) {
    return !name.empty() && !name.StartsWith(".") && name.Find('/') == wxNOT_FOUND &&
           name.Find('\\') == wxNOT_FOUND && name.Find(wxUniChar(0)) == wxNOT_FOUND;
}

// Copies source to target, which is made anew (a link there is removed, not followed).
bool CopyFileAnew(const std::string& source, const std::string& target) {
    struct stat from, to;
    if (::stat(source.c_str(), &from) != 0 || !S_ISREG(from.st_mode)) return false;
    if (::lstat(target.c_str(), &to) == 0) {
        // The chosen picture is the one already in place.
        if (S_ISREG(to.st_mode) && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
            return true;
        if (S_ISDIR(to.st_mode) || ::unlink(target.c_str()) != 0) return false;
    }
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = v7::platform::CopyBytes(in, out);
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(target.c_str());
    return ok;
}

bool IsOneOf(const wxString& text, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (text.IsSameAs(word, false)) return true;
    return false;
}

}  // namespace

NetworkPublishing::NetworkPublishing() : m_publisher(std::make_unique<DocPublisherImp>()) {
    m_pOwnLocal = std::make_unique<LocalDiskPublishing>(
        [this](wxDialog& dialog) { return RunDialog(dialog); },
        // An OK box: the answer says nothing.
        [this](const wxString& text, const wxString& caption) {
            (void)Ask(text, caption, wxOK | wxCENTRE);
        });
    m_pLocal = m_pOwnLocal.get();
}

NetworkPublishing::~NetworkPublishing() {
    // The client removes the packages it uploaded; a fresh folder of ours goes with them.
    m_publisher.reset();
    if (m_bOwnPackageFolder) ::rmdir(Utf8(m_strPackageFolder).c_str());
}

PL7InfoProfile& NetworkPublishing::GetDocument() {
    return m_pDocument ? *m_pDocument : *PL7InfoProfile::GetInstance();
}

wxXmlNode* NetworkPublishing::Find(const wxString& path) { return GetDocument().FindNode(path); }

std::unique_ptr<IPublishingBusy> NetworkPublishing::Busy(const wxString& text) {
    return m_pPrompts ? m_pPrompts->BeginBusy(text) : nullptr;
}

int NetworkPublishing::Publish(int kind) {
    m_lmsInfoAdded = false;
    m_strFailure.clear();
    switch (kind) {
        case kPublishAuto:
            return m_pRoads ? m_pRoads->AutoPublish(*this) : AutoPublish();
        case kPublishNetwork:
            return PublishToNetwork();
        case kPublishLms:
            return m_pRoads ? m_pRoads->PublishToLMS(*this, wxString(), wxString())
                            : PublishToLMS({}, {});
        case kPublishLocal:
            return m_pRoads ? m_pRoads->PublishToLocalDisk(*this) : PublisthToLocalDisk();
        default:
            return kPublishFailed;
    }
}

int NetworkPublishing::PublishToNetwork() {
    if (!m_publisher) return kPublishFailed;
    CLoginSession session(m_pParent);
    if (!LogIn(session)) return kPublishStopped;
    if (!session.HasLumora()) {
        GetMessageBox().ShowMessage("The Lumora is not accesiable!", "Message");
        return kPublishStopped;
    }
    const wxString userId = wxString::FromUTF8(session.GetUserID());
    const wxString server = wxString::FromUTF8(session.GetIP());
    const wxString userName = wxString::FromUTF8(session.GetUser());
    const wxString serverType = wxString::FromUTF8(session.GetType());
    const wxString company = wxString::FromUTF8(session.GetCompany());
    const std::vector<RoleEntry> roles = session.GetRoleList();
    m_publishInfo.useHttps = LoginUsesHttps(session);
    // The proxy of general.ini that the login itself went through, also on the
    // first publish, when the record holds none yet.
    TakeSessionProxy(session, m_publishInfo);
    m_publisher->SetProxy(m_publishInfo.proxyServer, m_publishInfo.proxyUserName,
                          m_publishInfo.proxyPassword, m_publishInfo.proxyPort,
                          m_publishInfo.proxyUseType);
    if (!serverType.IsSameAs("tumblevorn", false))
        m_publisher->SetServiceUrl(wxString::FromUTF8(session.GetServiceURL()));
    const bool lmsAccount =
        IsOneOf(serverType, {"blackboard", "moodle"}) || IsOneOf(company, {"blackboard", "moodle"});
    if (lmsAccount) {
        m_publisher->SetLmsUrls(wxString::FromUTF8(session.GetGetKeyURL()),
                                wxString::FromUTF8(session.GetValidateCourseInfoURL()),
                                wxString::FromUTF8(session.GetGetUserCourseListURL()),
                                wxString::FromUTF8(session.GetGetCourseFolderListURL()),
                                wxString::FromUTF8(session.GetQMSUniqueCode()));
        m_publisher->SetLmsProxy(m_publishInfo.proxyServer, m_publishInfo.proxyUserName,
                                 m_publishInfo.proxyPassword, m_publishInfo.proxyPort,
                                 m_publishInfo.proxyUseType);
        if (session.GetIsScheduler() && serverType.IsSameAs("Tumblevorn", false))
            return m_pRoads ? m_pRoads->PublishToLMS(*this, server, company)
                            : PublishToLMS(server, company);
    }
    if (serverType.IsSameAs("RMS", false) && !session.GetPublishContent()) {
        GetMessageBox().ShowMessage("Your account does not permit publishing to this Tumblevorn",
                                    "Message");
        return kPublishStopped;
    }
    m_publisher->SetSchoolGroupFlags(session.GetHaveSchoolGroup(), session.GetPublishAll());
    return m_pRoads ? m_pRoads->PublishToQMS(*this, userId, server, userName, serverType, roles)
                    : PublishToQMS(userId, server, userName, serverType, roles);
}

void NetworkPublishing::PutNotesBack() {
    if (m_publishInfo.publishNotes || (m_strippedNotes.empty() && m_strippedNotesInOrder.empty()))
        return;
    wxXmlNode* recording = Find("Info/Recording");
    if (!recording) return;
    if (!RestoreSceneNotes(recording)) V7_LOG_ERROR("publishing", "scene notes not all restored");
    if (!GetDocument().Save())
        V7_LOG_ERROR("publishing", "info.xml not saved after restoring notes");
}

bool NetworkPublishing::CopyLogoIntoWorkFolder(const wxString& workDir) {
    // Without a work folder "images" would land in the root folder.
    if (workDir.empty()) {
        ShowError(_("Create directory failure!"));
        return false;
    }
    const std::string images = Utf8(workDir) + "/images";
    struct stat status;
    if (::lstat(images.c_str(), &status) != 0) {
        if (::mkdir(images.c_str(), 0700) != 0) {
            ShowError(_("Create directory failure!"));
            return false;
        }
    } else if (!S_ISDIR(status.st_mode) || ::chmod(images.c_str(), 0700) != 0) {
        ShowError(_("Create directory failure!"));
        return false;
    }
    const wxString name = wxFileName(m_publishInfo.logoFile).GetFullName();
    if (name.empty() || !CopyFileAnew(Utf8(m_publishInfo.logoFile), images + "/" + Utf8(name))) {
        ShowError(_("Copy file failure."));
        return false;
    }
    return true;
}

int NetworkPublishing::RunUploadSequence(bool checkTempFolder) {
    if (!m_publisher) return kPublishFailed;
    // Whatever way this ends, the notes held back for the package go back.
    struct NotesBack {
        NetworkPublishing* self;
        ~NotesBack() { self->PutNotesBack(); }
    } notesBack{this};

    int check = 0;
    {
        const auto busy = Busy(_("Please wait, check content..."));
        wxString reply;
        check = m_publisher->CheckContentExist(m_publishInfo, reply);
    }
    switch (check) {
        case DocPublisher::kContentParameterError:
            ShowError(_("Parameter Error"));
            return kPublishFailed;
        case DocPublisher::kContentNoConnection:
            ShowError(_("Request failed:Couldn't connect to server"));
            return kPublishFailed;
        case DocPublisher::kContentExists:
        case DocPublisher::kContentUnzipping: {
            const int answer = !m_pPrompts ? kPublishStopped
                               : check == DocPublisher::kContentExists
                                   ? m_pPrompts->AskContentExists(*this)
                                   : m_pPrompts->AskContentUnzipping(*this);
            if (answer != 1) return answer == kPublishStopped ? kPublishStopped : kPublishFailed;
            break;
        }
        case DocPublisher::kContentRenewId:
            if (!NewCourseId()) return kPublishFailed;
            break;
        default:
            break;
    }

    const wxString workDir = GetDocument().GetWorkDir();
    const wxString package = MakePackagePath();
    if (!m_publishInfo.logoFile.empty()) {
        if (!wxFileName::FileExists(m_publishInfo.logoFile)) {
            ShowError(wxString::Format(_("The file %s does not exist!"), m_publishInfo.logoFile));
            return kPublishFailed;
        }
        if (!CopyLogoIntoWorkFolder(workDir)) return kPublishFailed;
    }
    if (checkTempFolder && (workDir.empty() || package.empty())) {
        ShowError(_("Cannot create temp folder for publising."));
        return kPublishFailed;
    }
    {
        const auto busy = Busy(_("Please wait, Making zyph file..."));
        if (!PackFolder(workDir, package)) return kPublishFailed;
    }
    if (!m_publisher->Upload(package.utf8_str(), m_publishInfo)) return kPublishFailed;
    if (!m_publisher->ReportUploadServer(m_publishInfo)) return kPublishFailed;
    return kPublishDone;
}

wxString NetworkPublishing::FormatUniqueId(const unsigned char random[16], int r,
                                           const std::tm& now) {
    char text[64];
    int at = 0;
    for (size_t i = 0; i < kCourseIdRandomBytes; ++i)
        at += std::snprintf(text + at, sizeof text - at, "%02x", random[i]);
    char date[16], time[16];
    if (std::strftime(date, sizeof date, "%y%m%d", &now) != 6 ||
        std::strftime(time, sizeof time, "%H%M%S", &now) != 6)
        return wxString();
    std::string id = std::string(text) + date;
    if (r < 0 || r >= kCourseIdTimeSpan) return wxString();
    id.replace(static_cast<size_t>(6 + r), 6, time);
    return wxString::FromUTF8(id);
}

wxString NetworkPublishing::MakeUniqueId() {
    unsigned char random[kCourseIdRandomBytes];
    int r = 0;
    if (!FillRandom(random, sizeof random) || !RandomBelow26(r)) return wxString();
    const std::time_t seconds = std::time(nullptr);
    std::tm now{};
    if (!::localtime_r(&seconds, &now)) return wxString();
    return FormatUniqueId(random, r, now);
}

bool NetworkPublishing::NewCourseId() {
    const wxString id = MakeUniqueId();
    if (id.empty()) return false;
    if (wxXmlNode* element = Find("Info/Course/ID")) {
        SetElementText(element, id);
    } else if (wxXmlNode* course = Find("Info/Course")) {
        wxXmlNode* added = InsertFirstElement(course, "ID");
        if (!added) return false;
        SetElementText(added, id);
    } else {
        return true;
    }
    GetDocument().Save();
    m_publishInfo.courseId = id;
    if (m_publisher) m_publisher->SetContentId(id);
    return true;
}

bool NetworkPublishing::EnsureCourseId() {
    if (wxXmlNode* element = Find("Info/Course/ID")) {
        m_publishInfo.courseId = GetElementText(element);
        if (!m_publishInfo.courseId.empty()) return true;
    }
    return NewCourseId();
}

wxString NetworkPublishing::PackageFolder() {
    if (!m_strPackageFolder.empty() && v7::platform::MakePrivateFolder(Utf8(m_strPackageFolder)))
        return m_strPackageFolder;
    if (m_bOwnPackageFolder) ::rmdir(Utf8(m_strPackageFolder).c_str());
    m_strPackageFolder.clear();
    m_bOwnPackageFolder = false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        const std::string folder = std::string(runtime) + "/" + kPackageFolderName;
        if (v7::platform::MakePrivateFolder(folder)) {
            m_strPackageFolder = wxString::FromUTF8(folder);
            return m_strPackageFolder;
        }
    }
    // A fresh folder of our own, never a fixed name another user could take first.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/" + kPackageFolderName + "-XXXXXX";
    if (::mkdtemp(pattern.data())) {
        m_strPackageFolder = wxString::FromUTF8(pattern);
        m_bOwnPackageFolder = true;
    }
    return m_strPackageFolder;
}

wxString NetworkPublishing::MakePackagePath() {
    if (!IsPlainFileName(m_publishInfo.courseId)) return wxString();
    const wxString folder = PackageFolder();
    if (folder.empty()) return wxString();
    return folder + "/" + m_publishInfo.courseId + ".zyph";
}

bool NetworkPublishing::PackFolder(const wxString& folder, const wxString& packagePath) {
    if (folder.empty() || packagePath.empty()) return false;
    const std::string path = Utf8(packagePath);
    const std::string beside = path + ".part";
    struct stat status;
    // What stands at either name (an old package, or a link) goes; a link is not followed.
    for (const std::string* name : {&path, &beside}) {
        if (::lstat(name->c_str(), &status) == 0 &&
            (S_ISDIR(status.st_mode) || ::unlink(name->c_str()) != 0))
            return false;
    }
    const int claim =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0) return false;
    ::close(claim);
    // The archive is written beside the claimed name and takes its place once complete.
    wxString error;
    if (!ZipFolder(folder, wxString::FromUTF8(beside), nullptr, &error) ||
        ::chmod(beside.c_str(), 0600) != 0 || ::rename(beside.c_str(), path.c_str()) != 0) {
        V7_LOG_ERROR("publishing", "packing failed: %s", Utf8(error).c_str());
        ::unlink(beside.c_str());
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

void NetworkPublishing::OnUploadProgress(int percent, const wxString& text) {
    if (m_publisher) m_publisher->UpdateProgressDialog(percent, text);
}

bool NetworkPublishing::HasScheduleId() const {
    return const_cast<NetworkPublishing*>(this)->Find("Info/Course/ScheduleID") != nullptr;
}

bool NetworkPublishing::LacksServerSetting() const {
    auto* self = const_cast<NetworkPublishing*>(this);
    return self->GetDocument().IsLoaded() && !self->Find("Info/ServerSetting");
}

wxXmlNode* NetworkPublishing::Root() { return Find("Info"); }

}  // namespace player
