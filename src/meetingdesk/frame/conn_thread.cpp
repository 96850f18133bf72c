#include "conn_thread.h"

#include <memory>
#include <vector>

#include "logic/core/conf_config.h"
#include "opr/opr_core.h"
#include "logic/conf_ui_model_mediator.h"
#include "popups/log_engine.h"

namespace {

constexpr char kSource[] = "./conninfownd";

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::mutex g_sequenceMutex;  // guards the three below
std::vector<std::shared_ptr<meetingdesk::COPRCore>> g_pendingCores;
bool g_bFirstOprRun = true;
bool g_bReuseSessionStreams = false;

constexpr size_t kMaxPendingCores = 4;

meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}

// A new core for this run, after the oldest pending one when four are kept.
std::shared_ptr<meetingdesk::COPRCore> AddPendingCore() {
    auto core = std::make_shared<meetingdesk::COPRCore>();
    std::shared_ptr<meetingdesk::COPRCore> dropped;
    {
        std::lock_guard<std::mutex> lock(g_sequenceMutex);
        if (g_pendingCores.size() >= kMaxPendingCores) {
            dropped = std::move(g_pendingCores.front());
            g_pendingCores.erase(g_pendingCores.begin());
        }
        g_pendingCores.push_back(core);
    }
    // Its probes are joined outside the lock.
    if (dropped) dropped->Stop();
    dropped.reset();
    return core;
}

}  // namespace

std::vector<std::weak_ptr<meetingdesk::COPRCore>> PendingOprCores() {
    std::lock_guard<std::mutex> lock(g_sequenceMutex);
    return {g_pendingCores.begin(), g_pendingCores.end()};
}

void ClearPendingConnRequests() {
    std::vector<std::shared_ptr<meetingdesk::COPRCore>> cores;
    {
        std::lock_guard<std::mutex> lock(g_sequenceMutex);
        cores.swap(g_pendingCores);
    }
    for (const auto& core : cores) core->Stop();
    cores.clear();
}

bool IsFirstOprRun() {
    std::lock_guard<std::mutex> lock(g_sequenceMutex);
    return g_bFirstOprRun;
}

bool IsReuseSessionStreams() {
    std::lock_guard<std::mutex> lock(g_sequenceMutex);
    return g_bReuseSessionStreams;
}

void ResetConnSequenceState() {
    ClearPendingConnRequests();
    std::lock_guard<std::mutex> lock(g_sequenceMutex);
    g_bFirstOprRun = true;
    g_bReuseSessionStreams = false;
}

namespace {
void SetFirstOprRun(bool on) {
    std::lock_guard<std::mutex> lock(g_sequenceMutex);
    g_bFirstOprRun = on;
}
void SetReuseSessionStreams(bool on) {
    std::lock_guard<std::mutex> lock(g_sequenceMutex);
    g_bReuseSessionStreams = on;
}
}  // namespace

// ---- ConnFlags ------------------------------------------------------------------

void ConnFlags::Set(bool* flag, bool on) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *flag = on;
    }
    m_changed.notify_all();
}

bool ConnFlags::Get(const bool& flag) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return flag;
}

bool ConnFlags::WaitFor(std::chrono::milliseconds time, const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, time, done);
}

wxConnThread::wxConnThread(Poster poster, std::shared_ptr<ConnFlags> flags)
    : m_poster(std::move(poster)),
      m_pFlags(flags ? std::move(flags) : std::make_shared<ConnFlags>()) {}

wxConnThread::~wxConnThread() {
    RequestEnd();
    Join();
}

void wxConnThread::SetClock(NowFn now, SleepFn sleep) {
    m_fnNow = std::move(now);
    m_fnSleep = std::move(sleep);
}

bool wxConnThread::Start(const ConnectionSettings& settings, bool startAsHost, bool reconnect,
                         bool silent, IConferenceController* controller) {
    if (m_bRunning.load()) return false;
    Join();  // the previous run has ended; collect its thread
    m_pFlags->SetEnd(false);
    m_pController = controller;
    m_nOutcome = kRunning;
    m_bRunning = true;
    m_thread = std::thread(&wxConnThread::Entry, this, settings, startAsHost, reconnect, silent);
    return true;
}

void wxConnThread::RequestEnd() {
    m_pFlags->SetEnd(true);
    // A probe or a request of the run ends at once too.
    std::lock_guard<std::mutex> lock(m_coreMutex);
    if (m_pCore) m_pCore->Stop();
}

void wxConnThread::Join() {
    if (m_thread.joinable()) m_thread.join();
}

std::chrono::milliseconds wxConnThread::Now() const {
    if (m_fnNow) return m_fnNow();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

bool wxConnThread::Pause(std::chrono::milliseconds time) {
    if (m_fnSleep) {
        m_fnSleep(time);
        return TestDestroy();
    }
    return m_pFlags->WaitFor(time, [this] { return m_pFlags->EndLocked(); });
}

void wxConnThread::Post(const ConnStatus& status) {
    if (TestDestroy() || !m_poster) return;
    m_poster(status);
}

void wxConnThread::PostButtons(bool enable, bool cancel) {
    ConnStatus status;
    status.kind = ConnStatus::kButtons;
    status.value = enable ? 1 : 0;
    status.extra = cancel ? 1 : 0;
    Post(status);
}

void wxConnThread::PostLog(const char* text, int type, int number) {
    ConnStatus status;
    status.kind = ConnStatus::kLog;
    status.value = type;
    status.number = number;
    status.text = text;
    Post(status);
}

void wxConnThread::PostOverwriteMark(bool mark) {
    ConnStatus status;
    status.kind = ConnStatus::kOverwriteMark;
    status.value = mark ? 1 : 0;
    Post(status);
}

void wxConnThread::Entry(ConnectionSettings settings, bool startAsHost, bool reconnect,
                         bool silent) {
    Outcome outcome = kStopped;
    if (!Pause(m_startDelay)) {
        int result = 0;
        while (!TestDestroy()) {
            result = Prepare(settings, startAsHost, reconnect, silent);
            if (result != 2) break;
            HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s", "重新连接服务器");
            ConnStatus clear;
            clear.kind = ConnStatus::kClear;
            Post(clear);
        }
        if (result == 0) outcome = kInvalidParameters;
        // A first connection ends at invalid parameters; a reconnection still restarts.
        const bool go = result == 1 || (result == 0 && reconnect);
        if (go && !TestDestroy()) {
            if (m_pController == nullptr)
                outcome = result == 1 ? kNoController : outcome;
            else if (StartConference(settings, reconnect, silent))
                outcome = kStarted;
            else
                outcome = kStartRefused;
        } else if (TestDestroy()) {
            outcome = kStopped;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_coreMutex);
        m_pCore.reset();
    }
    m_nOutcome = outcome;
    ConnStatus done;
    done.kind = ConnStatus::kFinished;
    done.value = outcome;
    Post(done);
    m_bRunning = false;
}

int wxConnThread::Prepare(ConnectionSettings& settings, bool startAsHost, bool reconnect,
                          bool silent) {
    if (reconnect) {
        PostButtons(true, true);
        PostLog(silent ? "Entering new conference session..." : "Reconnecting to server...", 0);
    } else {
        PostLog("Fetching available server list...", 0);
    }
    if (!silent) PostLog("Performing Optimum Performance Redirection...", 0);
    if (!RunOpr(settings, reconnect, silent)) {
        if (TestDestroy()) return 0;
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "%s", "DoOPR 失败");
        PostButtons(true, false);
        PostLog("No server is available.", 3);
        PostLog("Please standby, auto retry in 30 seconds...", 3);
        Pause(std::chrono::seconds(kRetrySeconds));
        return 2;
    }
    if (!silent) {
        PostLog("Found the best conference server.", 1);
        PostLog("Preparing connection parameters...", 0);
    }
    // Starting as host: the start record then marks the local user as moderator.
    if (startAsHost) {
        settings.startMode = 0;
        ConnStatus cleared;
        cleared.kind = ConnStatus::kStartModeCleared;
        Post(cleared);
    }
    if (SendConnectionCandidates(settings)) return 1;
    PostButtons(true, false);
    PostLog("Invalid connection parameters. Connection abort.", 4);
    return 0;
}

bool wxConnThread::RunOpr(ConnectionSettings& settings, bool reconnect, bool silent) {
    std::shared_ptr<meetingdesk::COPRCore> core = AddPendingCore();
    {
        std::lock_guard<std::mutex> lock(m_coreMutex);
        m_pCore = core;
    }
    if (TestDestroy()) core->Stop();
    meetingdesk::CSessionConfig& session = Session();
    const bool sessionStreams = !session.GetHostStream().empty() && !session.GetMyStream().empty();
    if (sessionStreams && IsFirstOprRun()) SetReuseSessionStreams(true);
    if (reconnect) SetReuseSessionStreams(false);
    m_pFlags->SetStop(false);
    HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s", "开始 DoOPR");

    int status = 0;
    if (!core->DoOpr(status, reconnect)) {
        if (!reconnect) {
            SetFirstOprRun(false);
            if (status != 407 || !WaitProxyCredentials(status, *core)) return false;
        } else {
            PostOverwriteMark(true);
            const std::chrono::milliseconds start = Now();
            int threshold = 1;
            int shown = 0;
            for (;;) {
                if (m_pFlags->IsStop() || TestDestroy()) {
                    SetFirstOprRun(false);
                    return false;
                }
                const int seconds = static_cast<int>((Now() - start).count() / 1000);
                if (seconds > threshold) {
                    if (shown < kWaitMessages && !silent) {
                        PostLog("Waiting for Network (%ds)", 3, seconds);
                        ++shown;
                    }
                    threshold += 15;
                }
                if (Pause(std::chrono::seconds(1))) {
                    SetFirstOprRun(false);
                    return false;
                }
                status = 0;
                if (core->DoOpr(status, true)) break;
            }
            PostOverwriteMark(false);
        }
    }
    if (IsFirstOprRun() && sessionStreams && IsReuseSessionStreams()) {
        // The stream servers named by the conference parameters are used as they are.
        const wxString host = session.GetHostStream();
        session.SetHostIIS(core->GetASStreamIP(host));
        session.SetHostStreamOnQMS(core->IsQMSGateway(host));
        RequestStop();
        SetFirstOprRun(false);
        ReadStreamStepResults(&settings);
        return true;
    }
    SetFirstOprRun(false);
    HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s", "StartOpr");
    if (!core->StartOpr()) {
        RequestStop();
        return false;
    }
    if (!core->WaitforOPRResult(30000)) {
        HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s", "Fail to WaitforOPRResult");
        RequestStop();
        return false;
    }
    HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s", "Begin GetMainStreamRequest");
    if (!core->GetMainStreamRequest()) {
        HxLogWrite(kHxLogDetail, kSource, __LINE__, "%s", "Fail to GetMainStreamRequest");
        return false;
    }
    const wxString host = session.GetHostStream();
    const wxString iis = core->GetASStreamIP(host);
    if (!iis.empty()) session.SetHostIIS(iis);
    session.SetHostStreamOnQMS(core->IsQMSGateway(host));
    RequestStop();
    ReadStreamStepResults(&settings);
    return true;
}

bool wxConnThread::WaitProxyCredentials(int& status, meetingdesk::COPRCore& core) {
    if (meetingdesk::ConfigHolder::Instance()->GetGeneral().GetProxyUseType() == 0) return false;
    for (;;) {
        if (!m_pFlags->IsProxyWait()) m_pFlags->SetProxyWait(true);
        ConnStatus ask;
        ask.kind = ConnStatus::kProxyAuth;
        Post(ask);
        // Until the frame has the credentials, or a stop.
        for (;;) {
            bool stop = false;
            const bool answered = m_pFlags->WaitFor(std::chrono::milliseconds(100), [this, &stop] {
                stop = m_pFlags->StopLocked() || m_pFlags->EndLocked();
                return stop || !m_pFlags->ProxyWaitLocked();
            });
            if (stop) return false;
            if (answered) break;
        }
        status = 0;
        if (core.DoOpr(status, false)) return true;
        if (status == 407) continue;
        RequestStop();
        return false;
    }
}

bool wxConnThread::SendConnectionCandidates(const ConnectionSettings& settings) {
    IConferenceController* controller = m_pController;
    if (controller == nullptr) return false;
    IConnectionSetup* setup = nullptr;
    if (controller->GetConnectionSetup(&setup) != 0 || setup == nullptr) return false;
    const std::vector<ConnectionCandidate> candidates = BuildConnectionCandidates(settings);
    if (candidates.empty()) return false;
    setup->SetCandidates(candidates.data(), static_cast<int32_t>(candidates.size()));
    return true;
}

bool wxConnThread::StartConference(const ConnectionSettings& settings, bool reconnect,
                                   bool silent) {
    IConferenceController* controller = m_pController;
    if (controller == nullptr) return false;
    auto record = std::make_unique<ConferenceStartParams>();
    BuildConferenceStartParams(settings, record.get());
    if (!silent) PostLog(reconnect ? "Re-Start Conference..." : "Start Conference...", 0);
    const bool ok = controller->StartConference(record.get()) == 0;
    if (!ok) {
        PostLog("Start Conference Failed.", 4);
        PostButtons(true, false);
    }
    HxLogWrite(ok ? kHxLogAction : kHxLogFailure, kSource, __LINE__,
               "%s[sessionID=%s HostStream=%s MyStream=%s HostIIS=%s MainChooseMainASGateway=%s]",
               ok ? "成功启动会议" : "启动会议失败", Utf8(settings.sessionId).c_str(),
               Utf8(settings.hostStream).c_str(), Utf8(settings.myStream).c_str(),
               Utf8(settings.hostIIS).c_str(), Utf8(settings.chooseMainAsGateway).c_str());
    return ok;
}
