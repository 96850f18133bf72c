#pragma once
// The poll page's requests to the conference server. The page asks for each
// request through its title; one worker loop per window sends them one at a
// time, in order, tries a failing one up to 11 times about a second apart and
// turns each reply "Name('arg')" into a page call that the GUI thread makes
// (page event kind 26). Requests go only to http or https addresses on the
// configured server; others are dropped unsent.

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "pages/page_event.h"
#include "net/http/proxy_settings.h"
#include "net/http/task_worker.h"

namespace meetingdesk {

// What one request brought back.
struct PollAnswer {
    bool ok = false;
    std::string body;  // the reply, or the error text
    int status = 0;    // 0 when no reply came
};

// A reply as the page gets it: the function name, then its arguments.
using PageReply = std::vector<wxString>;

// The outcome of reading one successful reply.
enum class PollReplyRead { kCall, kNoCall, kUnfinished };
// "Name(" + quote + text + quote + ")" gives the name and the text; the
// argument ends at the last ")" and only its closing quote is dropped.
PollReplyRead ReadPollReply(const std::string& reply, PageReply& out);

// The poll ids of a vote request ("task=votepoll&pollid_1=17&pollid_2=23").
std::vector<wxString> ParseVotePollIds(const std::string& address);

// Whether the address is http or https on the server ("host" or "host:port",
// compared without regard to case; a server without a port takes any).
bool IsServerAddress(const std::string& address, const std::string& server);

// Import: the text for ImportPollListResponse, or nothing for a file with
// fewer than 3 bytes before its first zero byte. Line ends are removed.
bool PollImportText(const std::string& bytes, wxString& text);
// Export: the template decoded (UTF-16LE or UTF-8 mark, else UTF-8 and then
// Latin-1), the two placeholders replaced; the result is UTF-8 with its mark.
std::string FillPollTemplate(const std::string& bytes, const wxString& title, const wxString& list);

class PollRequests {
public:
    // Seconds a request may take in all; it also has the library's connect
    // and stall limits.
    static constexpr int kRequestTimeout = 30;
    static constexpr int kMaxTries = 11;
    static constexpr int kRetryPauseMs = 1000;
    // Requests and replies kept waiting at most.
    static constexpr size_t kMaxQueued = 1000;

    using Sender = std::function<PollAnswer(const std::string& address)>;

    PollRequests(IPageHost& host, int windowId);
    ~PollRequests();
    PollRequests(const PollRequests&) = delete;
    PollRequests& operator=(const PollRequests&) = delete;

    // GUI thread, before the loop starts or between requests.
    void SetServer(const std::string& server);
    void SetProxy(const ProxySettings& proxy);
    // Tests: another way to send, a shorter pause between tries.
    void SetSender(Sender sender);
    void SetRetryPause(int ms) { m_nRetryPauseMs = ms; }

    // Starts the worker loop unless one runs; false when none could start.
    bool StartLoop();
    // Whether a loop runs.
    [[nodiscard]] bool LoopRunning() const;
    // Threads the loop's worker holds (one while a loop runs).
    [[nodiscard]] size_t LoopThreads() const { return m_worker.ThreadCount(); }
    // Ends the loop (a request in flight is completed or ends with its limits).
    void Stop();

    // A request of the page; empty addresses are ignored. A poll-list request
    // is queued only when none is waiting.
    void QueueRequest(const std::string& address, bool pollList);
    [[nodiscard]] bool HasPendingPollListRequest() const;
    [[nodiscard]] size_t QueuedRequests() const;
    // A reply the GUI thread adds itself (RefreshPollList); `pollIds` go with
    // it to the parent when it is a vote's.
    void QueueReply(PageReply reply, std::vector<wxString> pollIds = {});
    // Kind 26: the page calls of the waiting replies, in order; the replies
    // of other functions also go to the parent as kind 23.
    void HandleRepliesWaiting(const wxWebBrowserWinEvent& event);

    // One request as the worker sends it (also used for export templates).
    PollAnswer Send(const std::string& address) const;

private:
    void Loop();
    bool Closing() const { return m_bClosing.load(); }
    // Sleeps up to ms, less when the loop is asked to end.
    void Pause(int ms);

    IPageHost& m_host;
    const int m_nWindowId;
    Sender m_fnSender;
    std::atomic<int> m_nRetryPauseMs{kRetryPauseMs};

    mutable std::mutex m_settingsLock;
    std::string m_strServer;  // m_settingsLock
    ProxySettings m_proxy;    // m_settingsLock

    mutable std::mutex m_requestLock;
    std::deque<std::string> m_requests;  // m_requestLock
    bool m_bLoopRunning = false;         // m_requestLock
    mutable std::mutex m_replyLock;
    // Each reply with the poll ids of its request.
    std::deque<std::pair<PageReply, std::vector<wxString>>> m_replies;  // m_replyLock

    std::mutex m_pauseLock;
    std::condition_variable m_pauseWake;
    std::atomic<bool> m_bClosing{false};
    TaskWorker m_worker;
};

}  // namespace meetingdesk
