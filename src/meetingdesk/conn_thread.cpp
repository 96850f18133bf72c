/*
 * Carries out one connection run on a worker thread and reports it through the poster. Start
 * launches Entry, which pauses, sends the transport candidates, asks the controller to start the
 * conference and records an outcome. RequestStop sets a flag that wakes the pause, silences Post
 * and is tested again before the conference start. The mutex guards the setting of that flag for
 * the condition variable; the running flag and the outcome are atomics that other threads may read
 * at any time.
 */
#include "conn_thread.h"

#include <memory>
#include <vector>

#include "ui_logic_layer/conf_ui_model_mediator.h"
#include "util/log_engine.h"

namespace {

constexpr char kSource[] = "./conninfownd";

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written
            // below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner has no UTF-8 form and becomes the replacement
            // character.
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

}  // namespace

wxConnThread::wxConnThread(Poster poster) : m_poster(std::move(poster)) {}

// Destroying a std::thread that is still joinable would terminate the program.
wxConnThread::~wxConnThread() {
    RequestStop();
    Join();
}

bool wxConnThread::Start(const ConnectionSettings& settings, bool startAsHost, bool reconnect, bool silent) {
    if (m_bRunning.load()) return false;
    Join();  // the previous run has ended; collect its thread
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared only after the join; earlier, a run being stopped could miss its request and
        // carry on.
        m_bStop = false;
    }
    m_nOutcome = kRunning;
    // Set before the thread exists, so IsRunning is true as soon as Start returns and a second
    // Start is refused.
    m_bRunning = true;
    m_thread = std::thread(&wxConnThread::Entry, this, settings, startAsHost, reconnect, silent);
    return true;
}

void wxConnThread::RequestStop() {
    {
        // The flag changes under the mutex so that a waiter which has just tested it, but does not
        // sleep yet, cannot miss the notification.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_stopChanged.notify_all();
}

void wxConnThread::Join() {
    if (m_thread.joinable()) m_thread.join();
}

bool wxConnThread::WaitStopped(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns the flag's value: true at once if it was already set, false when the time ran out.
    // Spurious wake-ups go back to waiting.
    return m_stopChanged.wait_for(lock, time, [this] { return m_bStop.load(); });
}

void wxConnThread::Post(const ConnStatus& status) {
    // After a stop request nothing more is reported, though events already queued still arrive.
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

void wxConnThread::PostLog(const char* text, int type) {
    ConnStatus status;
    status.kind = ConnStatus::kLog;
    status.value = type;
    status.text = text;
    Post(status);
}

void wxConnThread::Entry(ConnectionSettings settings, bool startAsHost, bool reconnect, bool silent) {
    Outcome outcome = kStopped;
    if (!WaitStopped(m_startDelay)) {
        if (reconnect) {
            PostButtons(true, true);
            PostLog(silent ? "Entering new conference session..." : "Reconnecting to server...", 0);
        } else {
            PostLog("Fetching available server list...", 0);
        }
        if (!silent) PostLog("Preparing connection parameters...", 0);
        // Starting as host: the start record then marks the local user as moderator.
        if (startAsHost) settings.startMode = 0;
        bool go = true;
        if (!SendConnectionCandidates(settings)) {
            PostButtons(true, false);
            PostLog("Invalid connection parameters. Connection abort.", 4);
            outcome = kInvalidParameters;
            // A first connection ends here; a reconnection still asks for the restart.
            go = reconnect;
        }
        // Last test of the stop flag before the controller is asked to start; that call itself is
        // not interrupted.
        if (go && !TestDestroy()) {
            if (ConfUIModelMediator::Instance()->GetController() == nullptr)
                outcome = kNoController;
            else
                outcome = StartConference(settings, reconnect, silent) ? kStarted : kStartRefused;
        } else if (go) {
            outcome = kStopped;
        }
    }
    // Stored before the running flag is cleared, so whoever sees the run ended also reads its
    // final outcome.
    m_nOutcome = outcome;
    ConnStatus done;
    done.kind = ConnStatus::kFinished;
    done.value = outcome;
    // A stopped run ends with kStopped, but Post drops this report; only GetOutcome tells of it.
    Post(done);
    // Cleared last, since from here on Start accepts a new run; its Join waits for this function
    // to return.
    m_bRunning = false;
}

// False without a controller, without its setup interface or with no candidates; Entry treats all
// three as invalid parameters.
bool wxConnThread::SendConnectionCandidates(const ConnectionSettings& settings) {
    // Read after the controller's start, which happened before this thread began.
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    if (controller == nullptr) return false;
    IConnectionSetup* setup = nullptr;
    if (controller->GetConnectionSetup(&setup) != 0 || setup == nullptr) return false;
    const std::vector<ConnectionCandidate> candidates = BuildConnectionCandidates(settings);
    if (candidates.empty()) return false;
    setup->SetCandidates(candidates.data(), static_cast<int32_t>(candidates.size()));
    return true;
}

bool wxConnThread::StartConference(const ConnectionSettings& settings, bool reconnect, bool silent) {
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    if (controller == nullptr) return false;
    auto record = std::make_unique<ConferenceStartParams>();
    BuildConferenceStartParams(settings, record.get());
    // A silent run leaves out this line, but the failure reports below are posted all the same.
    if (!silent) PostLog(reconnect ? "Re-Start Conference..." : "Start Conference...", 0);
    const bool ok = controller->StartConference(record.get()) == 0;
    if (!ok) {
        PostLog("Start Conference Failed.", 4);
        PostButtons(true, false);
    }
    // Written for success and failure alike, and also after a stop request, because it does not
    // pass through Post.
    HxLogWrite(ok ? 3 : 4, kSource, __LINE__,
               "%s[sessionID=%s HostStream=%s MyStream=%s HostIIS=%s MainChooseMainASGateway=%s]",
               ok ? "成功启动会议" : "启动会议失败", Utf8(settings.sessionId).c_str(), Utf8(settings.hostStream).c_str(),
               Utf8(settings.myStream).c_str(), Utf8(settings.hostIIS).c_str(),
               Utf8(settings.chooseMainAsGateway).c_str());
    return ok;
}
