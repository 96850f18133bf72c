#include "util/lms_session.h"

#include <mutex>

namespace {

struct LmsSession {
    std::mutex lock;
    bool bSession = false;  // guarded by lock
    wxString strPath;       // guarded by lock
};

LmsSession& Session() {
    static LmsSession session;
    return session;
}

}  // namespace

bool IsLmsSession() {
    std::lock_guard<std::mutex> guard(Session().lock);
    return Session().bSession;
}

void SetLmsSession(bool session) {
    std::lock_guard<std::mutex> guard(Session().lock);
    Session().bSession = session;
}

wxString GetLmsSessionPath() {
    std::lock_guard<std::mutex> guard(Session().lock);
    // A copy of its own: wxString shares its buffer otherwise.
    return wxString(Session().strPath.wc_str());
}

void SetLmsSessionPath(const wxString& path) {
    std::lock_guard<std::mutex> guard(Session().lock);
    Session().strPath = wxString(path.wc_str());
}
