// The choice of the upload server: get_lumora_as names candidates, each is probed with a
// small image request on a thread of its own, and the first that answers is taken.
//
// Every call has its own choice (candidates, taken and finished flags, the chosen host),
// shared with its probe threads, so that a probe of an earlier call that answers late
// can never set a later call's server. The publisher's stop flag ends every probe's
// delay and request at once when the publisher goes.
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>

#include "account/session/server_request.h"
#include "net/http/proxy_settings.h"
#include "publishing/doc_publisher.h"
#include "publishing/publish_text.h"

namespace player {

namespace {

constexpr char kLumoraAsQuery[] =
    "/morvanex-idm/v7/ci/default.asp?functionid=get_lumora_as&userid=%s&modulename=%s&lumoraid=%s&coursename=%s"
    "&companyid=%s";
constexpr char kQmsProbePath[] = "/morvanex-idm/v4/opr/getimage.asp?_rnd=";
constexpr char kMeProbePath[] = "/morvanex-me/v4/opr/getimage.asp?_rnd=";
constexpr auto kPollInterval = std::chrono::milliseconds(500);
// A reply names at most this many candidates; further ones are not probed.
constexpr size_t kMaxCandidates = 16;
// A candidate waits at most this long before its probe (milliseconds).
constexpr long kMaxDelayMs = 60000;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

unsigned long TickCount() {
    return static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

struct UploadServerCandidate {
    std::string iis;
    std::string type;
    long delay = 0;
    bool taken = false;
    bool finished = false;
};

struct UploadServerChoice {
    std::mutex lock;  // guards everything below
    std::condition_variable changed;
    std::vector<UploadServerCandidate> candidates;
    std::string chosen;
    bool useHttps = false;
    ProxySettings proxy;
};

namespace {

bool AllFinished(const UploadServerChoice& choice) {
    return std::all_of(choice.candidates.begin(), choice.candidates.end(),
                       [](const UploadServerCandidate& c) { return c.finished; });
}

void ProbeUploadServer(const std::shared_ptr<UploadServerChoice>& choice,
                       const std::shared_ptr<std::atomic<bool>>& stop) {
    std::unique_lock<std::mutex> lock(choice->lock);
    const auto entry = std::find_if(choice->candidates.begin(), choice->candidates.end(),
                                    [](const UploadServerCandidate& c) { return !c.taken; });
    if (entry == choice->candidates.end()) return;
    entry->taken = true;
    const size_t index = static_cast<size_t>(entry - choice->candidates.begin());
    UploadServerCandidate candidate = *entry;
    const std::string url = std::string(choice->useHttps ? "https://" : "http://") + candidate.iis +
                            (candidate.type == "qms" ? kQmsProbePath : kMeProbePath) +
                            std::to_string(TickCount());
    const ProxySettings proxy = choice->proxy;
    const auto finish = [&](bool answered) {
        UploadServerCandidate& own = choice->candidates[index];
        own.finished = true;
        if (answered && choice->chosen.empty()) choice->chosen = own.iis;
        choice->changed.notify_all();
    };
    if (candidate.delay > 0) {
        // The wait ends early when a server is chosen or the publisher goes.
        choice->changed.wait_for(lock, std::chrono::milliseconds(candidate.delay),
                                 [&] { return !choice->chosen.empty() || stop->load(); });
        if (!choice->chosen.empty() || stop->load()) {
            finish(false);
            return;
        }
    }
    lock.unlock();

    HttpCurl request;
    request.SetProxy(proxy);
    request.SetAbortCheck([stop] { return stop->load(); });
    std::string reply, error;
    int status = 0;
    const bool answered = !stop->load() && request.RequestEx(url, reply, status, error,
                                                             DocPublisher::kProbeConnectTimeout,
                                                             std::string(), std::string());
    lock.lock();
    finish(answered);
}

}  // namespace

int DocPublisher::GetLumoraAs(const PublishInfo& info, wxString& server) {
    const std::string user = UrlEncode(Utf8(info.authorId));
    const std::string group = UrlEncode(Utf8(info.company));
    if (user.empty() && group.empty()) return kUploadServerNoUser;
    char query[1024];
    const int length = std::snprintf(query, sizeof query, kLumoraAsQuery, user.c_str(),
                                     UrlEncode(Utf8(info.courseId)).c_str(),
                                     UrlEncode(Utf8(info.lmsCourseId)).c_str(),
                                     UrlEncode(Utf8(info.lmsCourseName)).c_str(), group.c_str());
    if (length < 0 || static_cast<size_t>(length) >= sizeof query) return kNoUploadServer;
    std::string body, error;
    int status = 0;
    if (!SendRequest(info, query, body, status, error)) return kNoUploadServer;
    m_ownInfo = info;

    CServerReply reply;
    if (!reply.Parse(body)) return kNoUploadServer;
    int retCode = 0;
    if (!server_reply::ParseDecimal(reply.GetRetCode(), retCode) || retCode != 1)
        return kNoUploadServer;
    const wxXmlNode* records = server_reply::FindChild(reply.GetRoot(), "Records");
    const wxXmlNode* record = records ? records->GetChildren() : nullptr;
    while (record && record->GetType() != wxXML_ELEMENT_NODE) record = record->GetNext();
    if (!record ||
        wxString::FromUTF8(server_reply::AttributeOf(record, "Index")).CmpNoCase("0") != 0)
        return kNoUploadServer;

    auto choice = std::make_shared<UploadServerChoice>();
    choice->useHttps = info.useHttps;
    choice->proxy =
        MakeProxySettings(Utf8(info.proxyServer), Utf8(info.proxyUserName),
                          Utf8(info.proxyPassword), info.proxyPort, 0, info.proxyUseType);
    long longestDelay = 0;
    for (const wxXmlNode* child = record->GetChildren();
         child && choice->candidates.size() < kMaxCandidates; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || !child->HasAttribute("iis") ||
            !child->HasAttribute("type"))
            continue;
        UploadServerCandidate candidate;
        candidate.iis = server_reply::AttributeOf(child, "iis");
        candidate.type = server_reply::AttributeOf(child, "type");
        // The host goes into the URL as it stands, after a scheme of our own choosing.
        if (!IsServerAddressValid(candidate.iis)) continue;
        int delay = 0;
        if (server_reply::ParseDecimal(server_reply::AttributeOf(child, "timeout"), delay) &&
            delay > 0)
            candidate.delay = std::min<long>(delay, kMaxDelayMs);
        longestDelay = std::max(longestDelay, candidate.delay);
        choice->candidates.push_back(candidate);
    }
    if (choice->candidates.empty()) return kNoUploadServer;

    m_choices.erase(
        std::remove_if(m_choices.begin(), m_choices.end(),
                       [](const std::weak_ptr<UploadServerChoice>& c) { return c.expired(); }),
        m_choices.end());
    m_choices.push_back(choice);
    for (size_t i = 0; i < choice->candidates.size(); ++i)
        m_probeThreads.emplace_back(ProbeUploadServer, choice, m_pStopProbes);

    // A probe ends after its delay plus its connection and stall limits at the latest;
    // the wait never outlasts the slowest of them.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(longestDelay) +
        std::chrono::seconds(kProbeConnectTimeout + HttpCurl::DefaultStallTimeout.load()) +
        kPollInterval;
    std::unique_lock<std::mutex> lock(choice->lock);
    while (choice->chosen.empty() && !AllFinished(*choice) && !m_pStopProbes->load() &&
           std::chrono::steady_clock::now() < deadline)
        choice->changed.wait_for(lock, kPollInterval);
    const std::string chosen = choice->chosen;
    lock.unlock();
    if (chosen.empty()) return kNoUploadServer;
    server = wxString::FromUTF8(chosen);
    return kUploadServerChosen;
}

int DocPublisher::GetProbesInFlight() const {
    int count = 0;
    for (const auto& weak : m_choices) {
        if (const auto choice = weak.lock()) {
            std::lock_guard<std::mutex> lock(choice->lock);
            for (const UploadServerCandidate& candidate : choice->candidates)
                count += candidate.finished ? 0 : 1;
        }
    }
    return count;
}

void DocPublisher::StopProbes() {
    m_pStopProbes->store(true);
    for (const auto& weak : m_choices) {
        if (const auto choice = weak.lock()) {
            std::lock_guard<std::mutex> lock(choice->lock);
            choice->changed.notify_all();
        }
    }
    for (std::thread& thread : m_probeThreads)
        if (thread.joinable()) thread.join();
    m_probeThreads.clear();
    m_choices.clear();
}

}  // namespace player
