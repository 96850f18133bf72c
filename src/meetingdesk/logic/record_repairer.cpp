#include "logic/record_repairer.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <system_error>

#include "conference_engine/conference_controller.h"
#include "logic/core/conf_record_config.h"
#include "platform/files/confined_path.h"
#include "platform/core/text_encoding.h"
#include "popups/log_engine.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSource[] = "./ui_logic_layer/record_repairer";

// The canonical form of a folder that exists; empty otherwise.
std::string CanonicalFolder(const std::string& folder) {
    if (folder.empty()) return std::string();
    std::error_code error;
    const fs::path canonical = fs::canonical(fs::path(folder), error);
    if (error || !fs::is_directory(canonical, error) || error) return std::string();
    return canonical.string();
}

bool IsRealFolder(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::is_directory(status);
}

bool IsRealFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::is_regular_file(status);
}

// The repairers whose worker may run, so that the engine's owner can end them.
std::mutex& RunningMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<RecordRepairer*>& Running() {
    static std::set<RecordRepairer*> running;
    return running;
}

}  // namespace

// ---- RecordRepairStatus ---------------------------------------------------------

std::vector<wxString> RecordRepairStatus::GetFailed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<wxString> out;
    out.reserve(m_failed.size());
    for (const std::string& folder : m_failed) out.push_back(wxString::FromUTF8(folder));
    return out;
}

void RecordRepairStatus::AddFailed(const wxString& folder) {
    const std::string utf8 = folder.utf8_string();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failed.push_back(utf8);
}

bool RecordRepairStatus::IsFinished() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFinished;
}

void RecordRepairStatus::SetFinished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFinished = true;
}

void RecordRepairStatus::ClearFinished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFinished = false;
}

bool RecordRepairStatus::IsPending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bPending;
}

void RecordRepairStatus::SetPending() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPending = true;
}

void RecordRepairStatus::ClearResult() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failed.clear();
    m_bPending = false;
}

// ---- helpers --------------------------------------------------------------------

std::string CanonicalInsideFolders(const std::string& path,
                                   const std::vector<std::string>& folders) {
    if (path.empty()) return std::string();
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::path(path), error);
    if (error || !canonical.is_absolute()) return std::string();
    for (const std::string& folder : folders) {
        const std::string root = CanonicalFolder(folder);
        if (!root.empty() && v7::platform::IsInsideFolder(canonical.string(), root))
            return canonical.string();
    }
    return std::string();
}

bool ClearConfTempFolder(const wxString& folder, const wxString& confTemp) {
    const fs::path target(folder.utf8_string());
    const std::string root = CanonicalFolder(confTemp.utf8_string());
    if (root.empty() || !IsRealFolder(target)) return false;
    std::error_code error;
    const fs::path canonical = fs::canonical(target, error);
    if (error || canonical == fs::path(root) || canonical == canonical.root_path() ||
        !v7::platform::IsInsideFolder(canonical.string(), root)) {
        HxLogWrite(kHxLogConnection, kSource, 1, "refused to clear %s", canonical.string().c_str());
        return false;
    }
    // remove_all removes a symbolic link itself and never what it points to.
    bool ok = true;
    for (fs::directory_iterator it(canonical, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        if (removeError) ok = false;
    }
    return ok && !error;
}

// ---- RecordRepairer -------------------------------------------------------------

std::unique_ptr<RecordRepairer> RecordRepairer::Create(std::shared_ptr<RecordRepairStatus> status,
                                                       INotificationReceiver* reportTarget,
                                                       IConferenceRecorder* recorder) {
    return std::unique_ptr<RecordRepairer>(
        new RecordRepairer(std::move(status), reportTarget, recorder));
}

RecordRepairer::RecordRepairer(std::shared_ptr<RecordRepairStatus> status,
                               INotificationReceiver* reportTarget, IConferenceRecorder* recorder)
    : m_pReportTarget(reportTarget), m_pRecorder(recorder), m_pStatus(std::move(status)) {}

RecordRepairer::~RecordRepairer() {
    {
        std::lock_guard<std::mutex> lock(RunningMutex());
        Running().erase(this);
    }
    Stop();
}

void RecordRepairer::StopAll() {
    // GUI thread only, like every Start and destruction: the set cannot lose
    // a member while it is walked here.
    std::vector<RecordRepairer*> running;
    {
        std::lock_guard<std::mutex> lock(RunningMutex());
        running.assign(Running().begin(), Running().end());
    }
    for (RecordRepairer* repairer : running) repairer->Stop();
}

bool RecordRepairer::CollectFolders(const wxString& root) {
    const fs::path path(root.utf8_string());
    std::error_code error;
    if (!fs::exists(path, error) || error || !fs::is_directory(path, error) || error) return false;
    m_strRoot = CanonicalFolder(path.string());
    if (m_strRoot.empty()) return false;
    fs::directory_iterator it(path, error);
    if (error) {
        HxLogWrite(kHxLogConnection, kSource, 2, "cannot read %s: %s", path.string().c_str(),
                   error.message().c_str());
        return false;
    }
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        // A link could lead the walk out of conf_temp.
        if (IsRealFolder(it->path())) m_folders.push_back(it->path().string());
    }
    if (error)
        HxLogWrite(kHxLogConnection, kSource, 3, "walk of %s ended early: %s",
                   path.string().c_str(), error.message().c_str());
    return true;
}

void RecordRepairer::Start() {
    if (m_thread.joinable()) m_thread.join();
    m_threadFolders = m_folders;
    m_folders.clear();
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_bStop = false;
    }
    if (m_pStatus) {
        m_pStatus->ClearResult();
        m_pStatus->ClearFinished();
        m_pStatus->SetPending();
    }
    {
        std::lock_guard<std::mutex> lock(RunningMutex());
        Running().insert(this);
    }
    m_thread = std::thread(&RecordRepairer::Run, this, m_threadFolders);
}

void RecordRepairer::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_bStop = true;
    }
    m_stopChanged.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void RecordRepairer::Join() {
    if (m_thread.joinable()) m_thread.join();
}

bool RecordRepairer::Stopping() {
    std::lock_guard<std::mutex> lock(m_stopMutex);
    return m_bStop;
}

bool RecordRepairer::Pause() {
    std::unique_lock<std::mutex> lock(m_stopMutex);
    return !m_stopChanged.wait_for(lock, std::chrono::milliseconds(m_nPauseMs),
                                   [this] { return m_bStop; });
}

void RecordRepairer::Report(int code) {
    if (m_pReportTarget != nullptr) m_pReportTarget->OnRecorderSavingStatus(code);
}

bool RecordRepairer::RepairFolder(const std::string& folder, bool& repaired) {
    repaired = false;
    // The folder may have gone or been replaced by a link since the walk.
    const fs::path trace = fs::path(folder) / "tmp.ini";
    if (!IsRealFolder(folder) || !IsRealFile(trace)) {
        HxLogWrite(kHxLogAction, kSource, 4, "no trace in %s", folder.c_str());
        return false;
    }
    if (!m_bReportedRunning) {
        m_bReportedRunning = true;
        Report(kRepairRunning);
    }
    meetingdesk::RecordTraceCfg cfg;
    if (!cfg.Load(wxString::FromUTF8(trace.string()))) {
        HxLogWrite(kHxLogConnection, kSource, 5, "unreadable trace %s", trace.string().c_str());
        return true;
    }
    const meetingdesk::RecordTraceOption& option = cfg.GetOption();
    const std::vector<std::string> roots{m_strRoot, m_strOutputFolder};
    const std::optional<std::string> mp4Text = v7::platform::Utf16ToUtf8(option.MP4Folder);
    const std::optional<std::string> outputText = v7::platform::Utf16ToUtf8(option.SaveDestFolder);
    const std::string mp4Folder = mp4Text ? CanonicalInsideFolders(*mp4Text, roots) : std::string();
    const std::string output =
        outputText ? CanonicalInsideFolders(*outputText, roots) : std::string();
    if (mp4Folder.empty() || output.empty()) {
        HxLogWrite(kHxLogConnection, kSource, 6,
                   "trace %s names folders outside the recording folders; skipped",
                   trace.string().c_str());
        return true;
    }
    const std::u16string mp4Wide = v7::platform::Utf8ToUtf16(mp4Folder);
    const std::u16string outputWide = v7::platform::Utf8ToUtf16(output);
    RecorderRepairParams params{};
    params.mp4Folder = mp4Wide.c_str();
    params.outputPath = outputWide.c_str();
    params.recordAudio = option.HasAudio ? 1 : 0;
    params.recordVideo = option.HasVideo ? 1 : 0;
    params.videoWidth = option.VideoWidth;
    params.videoHeight = option.VideoHeight;
    if (m_pRecorder != nullptr && m_pRecorder->RepairRecording(&params)) {
        repaired = true;
    } else if (m_pStatus) {
        m_pStatus->AddFailed(wxString::FromUTF8(*mp4Text));
    }
    return true;
}

void RecordRepairer::Run(std::vector<std::string> folders) {
    m_bReportedRunning = false;
    int repaired = 0;
    bool stopped = false;
    for (const std::string& folder : folders) {
        if (Stopping()) {
            stopped = true;
            break;
        }
        bool done = false;
        if (RepairFolder(folder, done)) {
            if (done) ++repaired;
            if (!Pause()) {
                stopped = true;
                break;
            }
        }
    }
    if (m_pStatus) m_pStatus->SetFinished();
    if (stopped) return;
    Report(repaired > 0 ? kRepairFinished : kNothingRepaired);
}
