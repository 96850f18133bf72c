#pragma once
// The choice of a stream server for one connection attempt: the server's list
// of stream servers (opr_conf), a probe of each (opr_conf_image, at most
// kMaxProbes, released together, the first acceptor wins), the main stream
// server (choose_main_as), and what they write into the conference
// parameters (HostStream, MyStream, HostIIS, ChooseMainASGateway, SessionID,
// StandAlone).
//
// The connection thread calls every public operation; the probes run on
// threads of their own. Destroying a core stops its probes: one waiting for
// its delay ends at once, one inside its request within about a second (the
// request's abort check), and every probe thread is joined.

#include <wx/string.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "opr/opr_request.h"
#include "opr/opr_result_parser.h"

namespace meetingdesk {

// The address of the stream server that the chosen gateway belongs to, for
// the data panel's pages; empty until a gateway is looked up. Safe from any
// thread.
wxString CurrentASStreamAddress();
void SetCurrentASStreamAddress(const wxString& address);

class COPRCore {
public:
    static constexpr size_t kMaxProbes = 20;

    COPRCore();
    ~COPRCore();
    COPRCore(const COPRCore&) = delete;
    COPRCore& operator=(const COPRCore&) = delete;

    // opr_conf, its reply read and applied; `status` is the request's HTTP
    // status in every case (407: the proxy wants credentials). With
    // `reconnect` a check_gateway goes first (its answer is not used).
    bool DoOpr(int& status, bool reconnect);
    // Starts one probe per listed stream server (the first kMaxProbes); false
    // without an opr_conf result; true without probes when the list is empty.
    bool StartOpr();
    // Waits up to `timeoutMs` for the first probe that succeeds; true when a
    // stream was chosen. A Stop ends the wait at once.
    bool WaitforOPRResult(int timeoutMs);
    // Ends the probes' delays and requests and any wait for their result;
    // from any thread. The probe threads are joined by the destructor.
    void Stop();
    // choose_main_as for the chosen stream's gateway; writes HostStream,
    // MyStream and ChooseMainASGateway.
    bool GetMainStreamRequest();
    // The address of the listed stream server with this gateway (also made
    // the current AS stream address); empty when none is listed.
    wxString GetASStreamIP(const wxString& gateway);
    bool IsQMSGateway(const wxString& gateway);

    // What the tests and the connection sequence read back.
    const opr_conf_resultBuffer* GetOprConfResult() const { return m_pOprConfResult.get(); }
    const choose_main_as_resultBuffer* GetChooseMainASResult() const {
        return m_pChooseMainASResult.get();
    }
    // Valid once WaitforOPRResult returned true; it never changes afterwards.
    const _stream_info& GetChosenStream() const { return m_chosenStream; }
    std::vector<size_t> GetSuccessList() const;
    // Probe threads started and not yet joined.
    size_t GetProbeCount() const;

private:
    struct Probe {
        std::unique_ptr<COPRRequest> pRequest;  // made on the connection thread
        std::thread thread;
        bool bFinished = false;  // guarded by m_resultMutex
    };

    void CheckGateway();
    void ApplyOprConfResult(const opr_conf_resultBuffer& result);
    void ProbeStream(_stream_info record, size_t number, Probe* probe);
    void OnProbeSucceeded(const _stream_info& record, size_t number);
    void LogProbeResult(const _stream_info& record, bool success);
    bool AllProbesFinished() const;  // under m_resultMutex
    bool HasASGateway(const wxString& gateway) const;
    void SaveMainStreamResult(const choose_main_as_resultBuffer& reply);
    // Joins the probe threads that have not been joined.
    void JoinAll();

    // Start order; grown and cleared by the connection thread under
    // m_resultMutex, each probe thread touches only its own entry.
    std::vector<std::unique_ptr<Probe>> m_probes;
    std::vector<size_t> m_successList;  // guarded by m_resultMutex

    std::mutex m_startMutex;  // guards m_bStarted, the stop wakeups of the probes
    std::condition_variable m_startSignal;
    bool m_bStarted = false;

    std::unique_ptr<opr_conf_resultBuffer> m_pOprConfResult;             // connection thread
    std::unique_ptr<choose_main_as_resultBuffer> m_pChooseMainASResult;  // connection thread

    mutable std::mutex
        m_resultMutex;  // guards m_chosenStream, m_bFound, m_successList, Probe::bFinished
    std::condition_variable m_resultSignal;
    _stream_info m_chosenStream;
    bool m_bFound = false;

    std::atomic<bool> m_bStop{false};
};

}  // namespace meetingdesk
