/*
 * Carries one connection attempt from the server's list of streams to the addresses written into
 * the shared session settings. The calls build on each other: DoOpr stores the parsed list,
 * StartOpr starts probes over it, WaitforOPRResult waits for a winner, and GetMainStreamRequest
 * sends the winner's gateway back to the server. The probe threads and the connection thread meet
 * at two mutexes, one for the start gate and the delays, the other for the results. One atomic
 * stop flag reaches the delays, the waits and the abort check of the requests.
 */
#include "opr/opr_core.h"

#include <chrono>

#include "account/session/log_redaction.h"
#include "logic/core/conf_config.h"
#include "opr/opr_request.h"
#include "popups/log_engine.h"

namespace meetingdesk {

namespace {

std::mutex g_currentAddressMutex;
wxString g_strCurrentASStreamAddress;  // guarded by g_currentAddressMutex

std::string Utf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

CSessionConfig& Session() { return ConfigHolder::Instance()->GetSession(); }

// A reply for a log line: an error page may echo a request, secrets and all.
std::string ReplyForLog(const wxString& reply) {
    // Left counts characters, so the UTF-8 text can be longer than 2048 bytes.
    return MaskRequestSecrets(WithoutSecrets(Utf8(reply.Left(2048))));
}

}  // namespace

wxString CurrentASStreamAddress() {
    std::lock_guard<std::mutex> lock(g_currentAddressMutex);
    // A copy of its own for the caller's thread.
    return wxString(g_strCurrentASStreamAddress.wc_str());
}

void SetCurrentASStreamAddress(const wxString& address) {
    std::lock_guard<std::mutex> lock(g_currentAddressMutex);
    // Built from the characters, so the stored text shares no buffer with the caller's string.
    g_strCurrentASStreamAddress = wxString(address.wc_str());
}

COPRCore::COPRCore() = default;

// Stop has to come first: without it the join would sit out every remaining delay and request. The
// join has to end before the members go, since the probe threads use the mutexes, the signals and
// their Probe entries.
COPRCore::~COPRCore() {
    Stop();
    JoinAll();
}

void COPRCore::Stop() {
    {
        // The flag is atomic, yet it is set under the mutex: a probe that has just tested it and
        // is about to sleep would otherwise miss the notification below.
        std::lock_guard<std::mutex> lock(m_startMutex);
        m_bStop = true;
    }
    m_startSignal.notify_all();
    {
        // Taken so that a waiter between its check and its wait sees the flag.
        std::lock_guard<std::mutex> lock(m_resultMutex);
    }
    m_resultSignal.notify_all();
}

// The joins run without m_resultMutex because a probe needs that mutex for its last step, and
// holding it here would deadlock. The entries are cleared only after the joins, as each thread
// writes to its own entry until it ends.
void COPRCore::JoinAll() {
    for (const std::unique_ptr<Probe>& probe : m_probes) {
        if (probe->thread.joinable()) probe->thread.join();
    }
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_probes.clear();
}

std::vector<size_t> COPRCore::GetSuccessList() const {
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return m_successList;
}

size_t COPRCore::GetProbeCount() const {
    std::lock_guard<std::mutex> lock(m_resultMutex);
    size_t count = 0;
    for (const std::unique_ptr<Probe>& probe : m_probes) count += probe->thread.joinable() ? 1 : 0;
    return count;
}

void COPRCore::CheckGateway() {
    COPRRequest request([this] { return m_bStop.load(); });
    int status = 0;
    wxString reply;
    // The check is for the server's journal: its answer changes nothing here.
    (void)request.CheckGateway(Session().GetServer(), status, reply);
}

// True needs three things: the request went through, the reply was not empty, and it parsed with a
// RetCode of 1. Only then are the session settings touched.
bool COPRCore::DoOpr(int& status, bool reconnect) {
    if (reconnect) CheckGateway();
    COPRRequest request([this] { return m_bStop.load(); });
    wxString reply;
    status = 0;
    if (!request.OprConf(status, reply)) return false;
    if (reply.empty()) {
        HxLogWrite(kHxLogAction, __FILE__, __LINE__, "QMS sResponse is empty!");
        return false;
    }
    // The stored result is replaced before the reply is judged, so after a false return it may
    // hold a reply that was not accepted. Go by the return value, not by the pointer.
    m_pOprConfResult = std::make_unique<opr_conf_resultBuffer>();
    COPRConfResultPaser parser;
    parser.Parse(reply, m_pOprConfResult.get());
    if (!parser.HasFailed() && m_pOprConfResult->GetRetCode() == 1) {
        ApplyOprConfResult(*m_pOprConfResult);
        return true;
    }
    HxLogWrite(kHxLogAction, __FILE__, __LINE__, "Bad parser for QMS sResponse");
    return false;
}

void COPRCore::ApplyOprConfResult(const opr_conf_resultBuffer& result) {
    CSessionConfig& session = Session();
    // The main stream is the first choice. When its gateway is empty and exactly one stream is
    // listed, that one stands in; with two or more listed and no main gateway, the addresses stay
    // as they are.
    const _stream_info* candidate = &result.GetMainAS();
    if (result.GetASs().size() == 1 && candidate->mGatewayIP.empty())
        candidate = &result.GetASs().front();
    // Addresses already in place are kept: all three are written only while HostStream or MyStream
    // is still empty. A reconnect with both set therefore goes on with its earlier streams.
    if (!candidate->mGatewayIP.empty() &&
        (session.GetHostStream().empty() || session.GetMyStream().empty())) {
        session.SetHostStream(candidate->mGatewayIP);
        session.SetMyStream(candidate->mGatewayIP);
        session.SetHostIIS(candidate->mStreamIP);
    }
    if (!result.GetModuleName().empty()) session.SetSessionID(result.GetModuleName());
    session.SetStandAlone(false);
}

bool COPRCore::StartOpr() {
    if (!m_pOprConfResult) return false;
    {
        // Closes the gate before any thread is made, so that early probes do not get ahead of
        // those still being created.
        std::lock_guard<std::mutex> lock(m_startMutex);
        m_bStarted = false;
    }
    const std::vector<_stream_info>& streams = m_pOprConfResult->GetASs();
    if (streams.empty()) {
        HxLogWrite(kHxLogAction, __FILE__, __LINE__, "AS streams is empty");
        return true;
    }
    // Probes of an earlier start are joined first: their numbers start again at 0.
    JoinAll();
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        m_successList.clear();
    }
    // Each probe's number is its index in both the stream list and m_probes, which JoinAll has
    // just emptied. A list of 25 streams gives probes 0 to 19, and the last five are not tried.
    for (size_t number = 0; number < streams.size() && number < kMaxProbes; ++number) {
        auto probe = std::make_unique<Probe>();
        Probe* raw = probe.get();
        // Made here, on the connection thread: it copies the settings it needs.
        raw->pRequest = std::make_unique<COPRRequest>([this] { return m_bStop.load(); });
        {
            std::lock_guard<std::mutex> lock(m_resultMutex);
            m_probes.push_back(std::move(probe));
        }
        // The record is copied here, on the connection thread.
        raw->thread = std::thread(&COPRCore::ProbeStream, this, streams[number], number, raw);
    }
    {
        // Opens the gate for all probes at once, so their own delays are counted from about the
        // same moment.
        std::lock_guard<std::mutex> lock(m_startMutex);
        m_bStarted = true;
    }
    m_startSignal.notify_all();
    return true;
}

// Runs on the probe's thread: it waits for the gate, sits out the record's delay, sends the
// request and reports. The record is its own copy, so the thread does not depend on the stored
// list.
void COPRCore::ProbeStream(_stream_info record, size_t number, Probe* probe) {
    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(m_startMutex);
        m_startSignal.wait(lock, [this] { return m_bStarted || m_bStop.load(); });
        stopped = m_bStop.load();
        if (!stopped && record.mLocalWaitTime > 0) {
            // The destructor's wakeup ends the delay at once.
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(record.mLocalWaitTime);
            // With a predicate, wait_until returns the predicate's value: false when the delay ran
            // out normally, true when a stop came. The deadline is a fixed point in time, so other
            // notifications do not lengthen the delay.
            stopped = m_startSignal.wait_until(lock, deadline, [this] { return m_bStop.load(); });
        }
    }
    if (!stopped && !m_bStop.load()) {
        int status = 0;
        wxString reply;
        bool success = false;
        if (probe->pRequest->OprConfImage(record.mStreamIP, record.mStreamType, record.mWatiTime,
                                          status, reply) &&
            !reply.empty()) {
            opr_conf_image_resultBuffer result;
            COPRConfImageResultPaser parser;
            parser.Parse(reply, &result);
            // Accepted means RetCode 1 and a status text that begins with "1", so "1" and "1,ok"
            // pass while "0" does not. The test for an empty text must stay before the index.
            success = !parser.HasFailed() && result.GetRetCode() == 1 &&
                      !result.GetStatus().empty() && result.GetStatus()[0] == wxT('1');
        }
        if (success) OnProbeSucceeded(record, number);
        // A probe that the stop flag ended writes nothing.
        if (success || !m_bStop.load()) LogProbeResult(record, success);
    }
    // Reached on every path, stopped or not, because WaitforOPRResult waits for this mark before
    // it joins a winner.
    std::lock_guard<std::mutex> lock(m_resultMutex);
    probe->bFinished = true;
    m_resultSignal.notify_all();
}

// Each success is listed, but only the first fills m_chosenStream. If probe 3 succeeds and then
// probe 1, the list is 3, 1 and the chosen stream stays that of probe 3.
void COPRCore::OnProbeSucceeded(const _stream_info& record, size_t number) {
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_successList.push_back(number);
    if (!m_bFound) {
        m_chosenStream = record;
        m_bFound = true;
        m_resultSignal.notify_all();
    }
}

void COPRCore::LogProbeResult(const _stream_info& record, bool success) {
    HxLogWrite(kHxLogAction, __FILE__, __LINE__,
               "%s连接AS[mGatewayIP=%s, mStreamIP=%s, mStreamType=%s mWatiTime=%d(ms) "
               "mLocalWaitTime=%d(ms)]",
               success ? "成功" : "无法", Utf8(record.mGatewayIP).c_str(),
               Utf8(record.mStreamIP).c_str(), Utf8(record.mStreamType).c_str(), record.mWatiTime,
               record.mLocalWaitTime);
}

// A thread stays joinable after its function has returned, until it is joined. So this is true
// when there are no probes or all have been joined, not as soon as their work is done.
bool COPRCore::AllProbesFinished() const {
    for (const std::unique_ptr<Probe>& probe : m_probes) {
        if (probe->thread.joinable()) return false;
    }
    return true;
}

bool COPRCore::WaitforOPRResult(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_resultMutex);
    if (!AllProbesFinished() && !m_bFound) {
        // A timeout of 0 or less becomes a wait of 0, which just looks at the present state. The
        // wait is skipped when no probe is outstanding, as after an empty stream list.
        m_resultSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                                [this] { return m_bFound || m_bStop.load(); });
    }
    if (m_bFound) {
        // The winners' threads are given a share of the time to end.
        while (!m_successList.empty()) {
            // The number is taken out of the list before the wait, since waiting releases the
            // mutex and other probes may append to the list meanwhile. The list is used up here,
            // so GetSuccessList no longer shows the winners handled.
            const size_t number = m_successList.front();
            const int share = timeoutMs / static_cast<int>(m_successList.size());
            m_successList.erase(m_successList.begin());
            if (number >= m_probes.size()) continue;
            Probe* probe = m_probes[number].get();
            if (m_resultSignal.wait_for(
                    lock, std::chrono::milliseconds(share > 0 ? share : 0),
                    [this, probe] { return probe->bFinished || m_bStop.load(); }) &&
                probe->bFinished && probe->thread.joinable()) {
                // Joined without the mutex, so that the other probes can report while this thread
                // ends.
                lock.unlock();
                probe->thread.join();
                lock.lock();
            }
        }
    }
    return m_bFound;
}

bool COPRCore::HasASGateway(const wxString& gateway) const {
    if (!m_pOprConfResult) return false;
    for (const _stream_info& stream : m_pOprConfResult->GetASs()) {
        if (stream.mGatewayIP == gateway) return true;
    }
    return false;
}

bool COPRCore::GetMainStreamRequest() {
    {
        // m_chosenStream is written under this mutex together with m_bFound and is not written
        // again once the flag is set, so it may be read below without the lock.
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (!m_bFound) return false;
    }
    COPRRequest request([this] { return m_bStop.load(); });
    int status = 0;
    wxString reply;
    const bool sent =
        request.ChooseMainAS(m_chosenStream.mGatewayIP, Session().GetSessionID(), status, reply);
    if (!sent || reply.empty()) {
        HxLogWrite(kHxLogAction, __FILE__, __LINE__, "Fail to QMSAPI_GetMainStream[nResult=%d][%s]",
                   status, ReplyForLog(reply).c_str());
        return false;
    }
    m_pChooseMainASResult = std::make_unique<choose_main_as_resultBuffer>();
    CChooseMainASResultPaser parser;
    parser.Parse(reply, m_pChooseMainASResult.get());
    if (parser.HasFailed() || m_pChooseMainASResult->GetRetCode() != 1) {
        HxLogWrite(kHxLogAction, __FILE__, __LINE__, "Fail to QMSAPI_GetMainStream[nResult=%d][%s]",
                   status, ReplyForLog(reply).c_str());
        return false;
    }
    const wxString& gateway = m_pChooseMainASResult->GetGatewayIP();
    // The server must name a gateway from the opr_conf list; any other leaves the session settings
    // unchanged.
    if (gateway.empty() || !HasASGateway(gateway)) return false;
    SaveMainStreamResult(*m_pChooseMainASResult);
    return true;
}

void COPRCore::SaveMainStreamResult(const choose_main_as_resultBuffer& reply) {
    CSessionConfig& session = Session();
    // The prefix "+" separates the two roles: the server's gateway becomes HostStream, while
    // MyStream stays with the gateway that won the probe. Any other prefix gives both the same
    // gateway.
    if (reply.GetPrefix().IsSameAs(wxT("+"), false)) {
        session.SetHostStream(reply.GetGatewayIP());
        session.SetMyStream(m_chosenStream.mGatewayIP);
    } else {
        session.SetHostStream(reply.GetGatewayIP());
        session.SetMyStream(reply.GetGatewayIP());
    }
    session.SetChooseMainASGateway(reply.GetGateway());
    HxLogWrite(kHxLogAction, __FILE__, __LINE__,
               "SaveMainStreamResult:[HostStream=%s MyStream=%s ChooseMainASGateway=%s]",
               Utf8(session.GetHostStream()).c_str(), Utf8(session.GetMyStream()).c_str(),
               Utf8(session.GetChooseMainASGateway()).c_str());
}

wxString COPRCore::GetASStreamIP(const wxString& gateway) {
    if (!m_pOprConfResult || m_pOprConfResult->GetASs().empty()) return wxString();
    for (const _stream_info& stream : m_pOprConfResult->GetASs()) {
        if (stream.mGatewayIP == gateway) {
            SetCurrentASStreamAddress(stream.mStreamIP);
            return stream.mStreamIP;
        }
    }
    const _stream_info& mainAS = m_pOprConfResult->GetMainAS();
    // A gateway known only as the host or main stream updates the current address, but the caller
    // still gets an empty text.
    if (gateway == Session().GetHostStream() || gateway == mainAS.mGatewayIP) {
        SetCurrentASStreamAddress(mainAS.mStreamIP);
    }
    return wxString();
}

// Without a stream list the answer is true. A listed gateway is judged by its type; an unlisted
// one is true unless it is the session's HostStream or the main stream's gateway.
bool COPRCore::IsQMSGateway(const wxString& gateway) {
    if (!m_pOprConfResult || m_pOprConfResult->GetASs().empty()) return true;
    for (const _stream_info& stream : m_pOprConfResult->GetASs()) {
        if (stream.mGatewayIP == gateway)
            return stream.mStreamType == wxT("qms") || stream.mStreamType == wxT("QMS");
    }
    if (gateway == Session().GetHostStream()) return false;
    return gateway != m_pOprConfResult->GetMainAS().mGatewayIP;
}

}  // namespace meetingdesk
