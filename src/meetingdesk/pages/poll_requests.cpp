/*
 * Carries poll requests from the page to the server and the answers back through two queues.
 * QueueRequest fills the first; Loop, on the worker thread, sends its head through Send, reads the
 * answer with ReadPollReply, fills the second queue and posts an event. HandleRepliesWaiting then
 * empties that second queue into script calls and events for the parent window. Each queue has its
 * own lock; where both are held, the request lock is taken first. Stop is final: the closing flag
 * is never cleared, so StartLoop starts nothing afterwards.
 */
#include "pages/poll_requests.h"

#include <wx/intl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "pages/page_calls.h"
#include "net/http/http_curl.h"

namespace meetingdesk {

namespace {
// New requests don't wake the loop; it looks at the queue once per pause, so this bounds how long
// an idle loop takes to notice one.
constexpr int kTurnPauseMs = 10;

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

wxString Utf8(const std::string& bytes) {
    // FromUTF8 gives an empty string for malformed input, so an empty result from non-empty bytes
    // is the sign to fall back.
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // Not UTF-8: each byte its own character, nothing lost.
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

// The reply names whose replies stay with the page.
bool PageOnlyReply(const wxString& name) {
    // Names must match exactly, including case; HandleRepliesWaiting sends any other name to the
    // parent too.
    for (const char* own : {"GetPollListResponse", "RefreshPollListResponse", "RefreshPollList",
                            "SavePollResponse", "MsgBox"})
        if (name == own) return true;
    return false;
}
}  // namespace

// For "Show('a(b)')" the name is "Show", the rest after the quote is "a(b)')", and the cut at its
// last ")" leaves "a(b)'", so the argument becomes "a(b)". Names shorter than two bytes give
// kNoCall. Loop drops a kNoCall reply but sends the request again after kUnfinished.
PollReplyRead ReadPollReply(const std::string& reply, PageReply& out) {
    out.clear();
    const size_t open = reply.find('(');
    if (open == std::string::npos || open < 2) return PollReplyRead::kNoCall;
    const wxString text = Utf8(reply);
    // Searched again in the decoded text because `open` counts bytes, and a name with non-ASCII
    // letters has fewer characters than bytes.
    const int at = text.Find('(');
    if (at == wxNOT_FOUND) return PollReplyRead::kNoCall;
    wxString name = text.Left(at);
    name.Trim(true).Trim(false);
    // After "(" and the opening quote.
    const wxString rest = text.Mid(at + 2);
    const int cut = rest.Find(')', /*fromEnd=*/true);
    if (cut == wxNOT_FOUND) return PollReplyRead::kUnfinished;
    wxString argument = rest.Left(cut);
    if (!argument.empty() && (argument.Last() == '\'' || argument.Last() == '"'))
        argument.RemoveLast();
    argument.Trim(true).Trim(false);
    out = {name, argument};
    return PollReplyRead::kCall;
}

// In "task=votepoll&pollid_1=17&pollid_2=23" the first "&pollid_" is at 13, its "=" at 22 and the
// next "&" at 25, giving "17"; the search resumes at 25 and the last value runs to the end. Values
// are not percent-decoded.
std::vector<wxString> ParseVotePollIds(const std::string& address) {
    std::vector<wxString> ids;
    if (address.find("task=votepoll") == std::string::npos) return ids;
    size_t from = 0;
    while (ids.size() < PollRequests::kMaxQueued) {
        const size_t at = address.find("&pollid_", from);
        if (at == std::string::npos || at == 0) break;
        const size_t equals = address.find('=', at);
        if (equals == std::string::npos) break;
        const size_t end = address.find('&', equals + 1);
        ids.push_back(wxString::FromUTF8(
            address.substr(equals + 1, end == std::string::npos ? end : end - equals - 1)));
        if (end == std::string::npos) break;
        // Stays on the "&" rather than after it, since that character begins the next "&pollid_"
        // match.
        from = end;
    }
    return ids;
}

bool IsServerAddress(const std::string& address, const std::string& server) {
    const std::string lower = Lower(address);
    size_t start = 0;
    if (lower.rfind("http://", 0) == 0)
        start = 7;
    else if (lower.rfind("https://", 0) == 0)
        start = 8;
    else
        return false;
    const size_t end = lower.find_first_of("/?#", start);
    std::string authority =
        lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Credentials in the address would name another host to some readers.
    if (authority.find('@') != std::string::npos || authority.empty()) return false;
    std::string wanted = Lower(server);
    if (wanted.rfind("http://", 0) == 0) wanted.erase(0, 7);
    if (wanted.rfind("https://", 0) == 0) wanted.erase(0, 8);
    wanted = wanted.substr(0, wanted.find_first_of("/?#"));
    // With no server configured, every address is refused.
    if (wanted.empty()) return false;
    if (authority == wanted) return true;
    // A server named without a port takes the host on any port.
    const bool wantedHasPort = wanted.find(':') != std::string::npos && wanted.back() != ']';
    if (wantedHasPort) return false;
    // The last colon is the one before the port; a bracketed IPv6 host has colons of its own, so
    // "[::1]:8080" must be cut to "[::1]".
    const size_t colon = authority.rfind(':');
    return colon != std::string::npos && authority.substr(0, colon) == wanted;
}

// The size is checked before line ends are removed, so content made only of line ends can succeed
// with an empty text. On false, `text` is left as it was.
bool PollImportText(const std::string& bytes, wxString& text) {
    const std::string content = bytes.substr(0, bytes.find('\0'));
    if (content.size() < 3) return false;
    text = Utf8(content);
    text.Replace("\r", "");
    text.Replace("\n", "");
    return true;
}

std::string FillPollTemplate(const std::string& bytes, const wxString& title,
                             const wxString& list) {
    wxString text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string units;
        // Starts after the two-byte mark and pairs low byte with high byte, so 41 00 becomes
        // 0x0041; an odd last byte is ignored.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        wxMBConvUTF16LE utf16;
        text = wxString(reinterpret_cast<const char*>(units.data()), utf16, units.size() * 2);
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        // The mark is removed here because the result gets a new one below.
        text = Utf8(bytes.substr(3));
    } else {
        text = Utf8(bytes);
    }
    text.Replace("[Page Title]", title);
    text.Replace("[Poll List]", list);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string("\xEF\xBB\xBF") + std::string(utf8.data(), utf8.length());
}

PollRequests::PollRequests(IPageHost& host, int windowId) : m_host(host), m_nWindowId(windowId) {}

PollRequests::~PollRequests() { Stop(); }

void PollRequests::SetServer(const std::string& server) {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_strServer = server;
}

void PollRequests::SetProxy(const ProxySettings& proxy) {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_proxy = proxy;
}

// Not guarded by a lock although Send reads it on the worker, so it must be set before StartLoop.
void PollRequests::SetSender(Sender sender) { m_fnSender = std::move(sender); }

// The flag is raised under the lock before the task is posted, so two calls can't both start a
// loop; it is lowered again if posting fails.
bool PollRequests::StartLoop() {
    {
        std::lock_guard<std::mutex> guard(m_requestLock);
        if (m_bLoopRunning || Closing()) return m_bLoopRunning;
        m_bLoopRunning = true;
    }
    if (PostWorkerTask(
            m_worker, [](void* self) { static_cast<PollRequests*>(self)->Loop(); }, this))
        return true;
    std::lock_guard<std::mutex> guard(m_requestLock);
    m_bLoopRunning = false;
    return false;
}

bool PollRequests::LoopRunning() const {
    std::lock_guard<std::mutex> guard(m_requestLock);
    return m_bLoopRunning;
}

void PollRequests::Stop() {
    {
        // Setting the flag under the pause lock keeps it from falling between Pause's check and
        // its wait, where the wake-up would be missed and the full pause slept out.
        std::lock_guard<std::mutex> guard(m_pauseLock);
        m_bClosing = true;
    }
    m_pauseWake.notify_all();
    m_worker.Stop();
}

void PollRequests::Pause(int ms) {
    std::unique_lock<std::mutex> guard(m_pauseLock);
    m_pauseWake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return Closing(); });
}

// A request that finds the queue full is dropped silently. The head stays queued while it is being
// sent, so a poll-list request in flight also blocks a second one.
void PollRequests::QueueRequest(const std::string& address, bool pollList) {
    if (address.empty()) return;
    std::lock_guard<std::mutex> guard(m_requestLock);
    if (m_requests.size() >= kMaxQueued) return;
    if (pollList) {
        for (const std::string& queued : m_requests) {
            const size_t at = Lower(queued).find("fn=getpolllistresponse");
            if (at != std::string::npos && at > 0) return;
        }
    }
    m_requests.push_back(address);
}

bool PollRequests::HasPendingPollListRequest() const {
    std::lock_guard<std::mutex> guard(m_requestLock);
    for (const std::string& queued : m_requests) {
        const size_t at = Lower(queued).find("fn=getpolllistresponse");
        if (at != std::string::npos && at > 0) return true;
    }
    return false;
}

size_t PollRequests::QueuedRequests() const {
    std::lock_guard<std::mutex> guard(m_requestLock);
    return m_requests.size();
}

// Replies beyond the limit are dropped; Loop's own network message is added directly and doesn't
// count against it.
void PollRequests::QueueReply(PageReply reply, std::vector<wxString> pollIds) {
    std::lock_guard<std::mutex> guard(m_replyLock);
    if (m_replies.size() < kMaxQueued) m_replies.emplace_back(std::move(reply), std::move(pollIds));
}

PollAnswer PollRequests::Send(const std::string& address) const {
    // A custom sender bypasses the server check and the proxy.
    if (m_fnSender) return m_fnSender(address);
    std::string server;
    ProxySettings proxy;
    {
        // Settings are copied so the lock isn't held during the transfer; a change takes effect
        // with the next request.
        std::lock_guard<std::mutex> guard(m_settingsLock);
        server = m_strServer;
        proxy = m_proxy;
    }
    PollAnswer answer;
    if (!IsServerAddress(address, server)) {
        // Status stays 0 and ok false, so Loop counts a refusal as a failed try like any other.
        answer.body = "Request refused: not an address of the conference server";
        return answer;
    }
    HttpCurl request;
    request.SetWebOnly(true);
    request.SetTimeout(kRequestTimeout);
    request.SetAbortCheck([this] { return Closing(); });
    if (!proxy.strServer.empty()) request.SetProxy(proxy);
    std::string error;
    const size_t query = address.find('?');
    if (query == std::string::npos)
        answer.ok = request.Request(address, answer.body, answer.status, error);
    else
        answer.ok = request.Post(address.substr(0, query), address.substr(query + 1), answer.body,
                                 answer.status, error);
    if (!answer.ok) answer.body = error;
    return answer;
}

void PollRequests::Loop() {
    int failures = 0;
    while (!Closing()) {
        Pause(kTurnPauseMs);
        if (Closing()) break;
        std::string address;
        {
            std::lock_guard<std::mutex> guard(m_requestLock);
            if (m_requests.empty()) continue;
            // `failures` belongs to the current head. After the eleventh failure and its pause,
            // the next turn removes that request and queues a message for the page, so later
            // requests can proceed.
            if (failures >= kMaxTries) {
                failures = 0;
                m_requests.pop_front();
                {
                    std::lock_guard<std::mutex> replies(m_replyLock);
                    m_replies.emplace_back(
                        PageReply{"MsgBox", wxGetTranslation("Network is unavailable")},
                        std::vector<wxString>());
                }
                m_host.PostToSelf(
                    MakePageEvent(m_nWindowId, wxWebBrowserWinEvent::kRepliesWaiting));
                continue;
            }
            address = m_requests.front();
            // Such a request is removed without a try or a message.
            if (address.find(":///morvanex-idm") != std::string::npos ||
                address.find(":///morvanex-me") != std::string::npos) {
                // Made while the server was not known yet.
                m_requests.pop_front();
                address.clear();
            }
        }
        if (address.empty()) continue;
        const PollAnswer answer = Send(address);
        bool done = false;
        // A 2xx reply that holds no call still completes the request; other statuses and
        // unfinished replies lead to another try.
        if (answer.ok && answer.status >= 200 && answer.status <= 299) {
            PageReply reply;
            const PollReplyRead read = ReadPollReply(answer.body, reply);
            if (read != PollReplyRead::kUnfinished) {
                done = true;
                if (read == PollReplyRead::kCall) {
                    const std::vector<wxString> ids = ParseVotePollIds(address);
                    // Queued before the event is posted, so the handler finds the reply waiting.
                    QueueReply(std::move(reply), ids);
                    wxWebBrowserWinEvent event =
                        MakePageEvent(m_nWindowId, wxWebBrowserWinEvent::kRepliesWaiting);
                    event.SetTexts(ids);
                    m_host.PostToSelf(event);
                }
            }
        }
        if (done) {
            std::lock_guard<std::mutex> guard(m_requestLock);
            // The page may not have changed the head: only the worker removes requests.
            if (!m_requests.empty() && m_requests.front() == address) m_requests.pop_front();
            failures = 0;
        } else {
            ++failures;
            Pause(m_nRetryPauseMs);
        }
    }
    std::lock_guard<std::mutex> guard(m_requestLock);
    m_bLoopRunning = false;
}

// Empties the whole queue on one event, so events that follow may find nothing and simply return.
void PollRequests::HandleRepliesWaiting(const wxWebBrowserWinEvent& event) {
    for (;;) {
        PageReply reply;
        std::vector<wxString> ids;
        {
            // The lock covers only the removal; it is not recursive, so a script or parent call
            // that led back to QueueReply would deadlock if it were still held.
            std::lock_guard<std::mutex> guard(m_replyLock);
            if (m_replies.empty()) return;
            reply = std::move(m_replies.front().first);
            ids = std::move(m_replies.front().second);
            m_replies.pop_front();
        }
        if (reply.empty()) continue;
        if (!PageOnlyReply(reply.front())) {
            // The ids of the reply's own request, whichever event came for it.
            wxWebBrowserWinEvent toParent(event);
            toParent.SetInt(wxWebBrowserWinEvent::kPollReply);
            toParent.SetNumbers({0});
            toParent.SetTexts(ids);
            m_host.PostToParent(toParent);
        }
        const std::vector<wxString> arguments(reply.begin() + 1, reply.end());
        const wxString call = PageReplyCall(reply.front(), arguments);
        if (!call.empty()) m_host.RunScript(call);
    }
}

}  // namespace meetingdesk
