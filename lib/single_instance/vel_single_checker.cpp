#include "single_instance/vel_single_checker.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/core/log.h"
#include "single_instance/checker_client.h"
#include "single_instance/instance_folder.h"
#include "single_instance/peer_credentials.h"

namespace {

namespace si = v7::single_instance;

// The application whose top window a poke brings forward; null when none.
// Touched on the GUI thread only.
wxApp* g_pApplication = nullptr;

// Holds "<name>.guard" in the instance folder while one copy decides whether
// it is the first and, if so, opens its socket. The toolkit's lock file alone
// lets a copy that starts at the same moment read the lock before its holder
// has written into it and wrongly count itself the first; and a copy that
// finds the name taken should find the socket open too.
class CStartGuard {
public:
    explicit CStartGuard(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) return;
        // The holder only checks a lock and opens a socket; a holder that takes
        // longer than this is stuck, and going on without it is the lesser harm.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() > deadline) {
                V7_LOG_WARN("single instance", "going on without the start guard %s", path.c_str());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~CStartGuard() {
        if (m_fd >= 0) ::close(m_fd);  // closing drops the lock
    }
    CStartGuard(const CStartGuard&) = delete;
    CStartGuard& operator=(const CStartGuard&) = delete;

private:
    int m_fd = -1;
};

}  // namespace

bool CCheckerConnection::OnExecute(const wxString&, const void*, size_t, wxIPCFormat) {
    // The folder keeps other users out; the kernel's word on the peer is the
    // second lock on the door.
    if (m_sock == nullptr || !si::PeerIsThisUser(static_cast<int>(m_sock->GetSocket()))) {
        return false;
    }
    if (g_pApplication == nullptr) {
        return true;
    }
    wxWindow* top = g_pApplication->GetTopWindow();
    // dynamic_cast, not wxDynamicCast: the toolkit's macro casts down before it
    // checks the class, which is undefined for a dialog taken as a frame.
    wxTopLevelWindow* window = dynamic_cast<wxFrame*>(top);
    if (window == nullptr) window = dynamic_cast<wxDialog*>(top);
    if (window != nullptr) {
        window->Iconize(false);
        window->Show(true);
        window->Raise();
        window->SetFocus();
    }
    return true;
}

wxConnectionBase* CCheckerServer::OnAcceptConnection(const wxString& topic) {
    m_pConnection.reset();
    if (topic != si::kCheckerTopic) {
        return nullptr;
    }
    m_pConnection = std::make_unique<CCheckerConnection>();
    return m_pConnection.get();
}

CVelSingleChecker::~CVelSingleChecker() { Release(); }

void CVelSingleChecker::Release() {
    // The server first: its socket goes before the name is given up.
    m_pServer.reset();
    m_pChecker.reset();
}

bool CVelSingleChecker::Check(wxApp* application, bool silent) {
    Release();
    if (!silent) {
        g_pApplication = application;
    }
    if (!si::IsInstanceName(m_strName)) {
        return false;
    }
    const std::string folder = si::InstanceFolder();
    if (folder.empty()) {
        // Without a folder of our own there is nowhere safe to keep the name:
        // run as a first copy rather than refuse to run.
        V7_LOG_ERROR("single instance", "no private folder for %s", m_strName.c_str());
        return false;
    }
    const std::string socketPath = si::SocketPath(folder, m_strName);

    bool anotherRuns;
    {
        CStartGuard guard(folder + "/" + m_strName + ".guard");
        wxLogNull quiet;  // a stale lock the toolkit clears is no news for the user
        m_pChecker = std::make_unique<wxSingleInstanceChecker>();
        if (!m_pChecker->Create(wxString::FromUTF8(si::LockFileName(m_strName)),
                                wxString::FromUTF8(folder))) {
            m_pChecker = std::make_unique<wxSingleInstanceChecker>();
            if (wxTheApp != nullptr && !m_pChecker->CreateDefault())
                V7_LOG_WARN("single-instance",
                            "no instance lock could be made: a second copy is not noticed");
        }
        anotherRuns = m_pChecker->IsAnotherRunning();
        if (!anotherRuns) {
            m_pServer = std::make_unique<CCheckerServer>();
            if (!m_pServer->Create(wxString::FromUTF8(socketPath))) {
                V7_LOG_ERROR("single instance", "cannot listen on %s", socketPath.c_str());
                m_pServer.reset();
            }
        }
    }
    if (!anotherRuns) {
        return false;
    }
    {
        wxLogNull quiet;
        const si::PokeResult poked = si::CCheckerClient().Poke(socketPath, si::kCheckerTopic);
        if (poked != si::PokeResult::Delivered)
            V7_LOG_WARN(
                "single-instance", "the running copy of %s %s at %s", m_strName.c_str(),
                poked == si::PokeResult::Refused ? "refused the request" : "was not reached",
                socketPath.c_str());
    }
    return true;
}

IVelSingleChecker* CreateSingleChecker(const std::string& name) {
    g_pApplication = nullptr;
    return new CVelSingleChecker(name);
}

void DestroySingleChecker(IVelSingleChecker** checker) {
    if (checker == nullptr || *checker == nullptr) return;
    delete *checker;
    *checker = nullptr;
}
