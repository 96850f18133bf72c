/*
 * Finds the encoder library by an absolute path, opens it and obtains one encoder through its two
 * exported functions. The folder is the caller's, else the override, else the one the program runs
 * from. Each object holds at most one library and encoder, because Load starts by unloading, and a
 * failure after opening goes back through Unload.
 */
#include "recorder/outside_video_encoder.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/core/log.h"

namespace {

std::mutex g_folderMutex;
std::string g_folderOverride;

}  // namespace

COutsideVideoEncoderLibrary::~COutsideVideoEncoderLibrary() { Unload(); }

std::string COutsideVideoEncoderLibrary::ProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the text is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    std::string text(path, size_t(length));
    const size_t slash = text.rfind('/');
    // "/opt/app/player" gives "/opt/app".
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

void COutsideVideoEncoderLibrary::SetFolderOverride(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_folderOverride = folder;
}

bool COutsideVideoEncoderLibrary::Load(const std::string& folder) {
    Unload();
    std::string where = folder;
    if (where.empty()) {
        std::lock_guard<std::mutex> lock(g_folderMutex);
        where = g_folderOverride;
    }
    if (where.empty()) where = ProgramFolder();
    // Only an absolute path: a bare name would make the loader search its path list.
    if (where.empty() || where[0] != '/') return false;
    const std::string path = where + "/" + kFileName;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // RTLD_NOW resolves the library's symbols here, so a missing one fails the load instead of a
    // later call; RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    m_pHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_pHandle == nullptr) return false;
    using CreateFn = ITwinvaleVideoEncoder* (*)();
    using ReleaseFn = void (*)(ITwinvaleVideoEncoder*);
    auto create = reinterpret_cast<CreateFn>(dlsym(m_pHandle, "CreateTwinvaleVideoEncoder"));
    auto release = reinterpret_cast<ReleaseFn>(dlsym(m_pHandle, "ReleaseTwinvaleVideoEncoder"));
    if (create == nullptr || release == nullptr) {
        Unload();
        return false;
    }
    m_pRelease = release;
    m_pEncoder = create();
    if (m_pEncoder == nullptr) {
        Unload();
        return false;
    }
    // Code from outside runs in the program from now on: the log says whose.
    V7_LOG_INFO("recorder", "Loaded the outside video encoder %s", path.c_str());
    return true;
}

void COutsideVideoEncoderLibrary::Unload() {
    // The release function lives in the library, so it has to run before dlclose. The null tests
    // let this run on a half-finished load and more than once.
    if (m_pEncoder != nullptr && m_pRelease != nullptr) m_pRelease(m_pEncoder);
    m_pEncoder = nullptr;
    m_pRelease = nullptr;
    if (m_pHandle != nullptr) dlclose(m_pHandle);
    m_pHandle = nullptr;
}
