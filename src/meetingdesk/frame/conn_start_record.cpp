/*
 * Turns the stored session and general configuration into the values one connection runs on, and
 * those values into fixed-size records. ReadConnectionSettings gathers and checks them, and
 * StartConnect passes the result to the connection thread. ReadStreamStepResults later overwrites
 * the fields that can change while connecting, so it has to run before the records are built if
 * they are to carry the new values. BuildConnectionCandidates and BuildConferenceStartParams work
 * from the settings alone and touch no shared configuration. Text passes through ToU16 on the way
 * in and CopyToFixedArea on the way out.
 */
#include "conn_start_record.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstring>

#include "account/secret/text_scrambler.h"
#include "logic/core/conf_config.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"

namespace {

// Stands in for a port of 0 or below in the start record; the UDP candidate keeps the configured
// number instead.
constexpr int kDefaultEnginePort = 7350;
// The largest count a connection limit may carry; a larger one is a broken file.
constexpr long kMaxCount = 1000000;

// The records hold UTF-16, while wchar_t is 32 bits wide on this platform, so a code point above
// 0xFFFF is split into a surrogate pair. U+1F600 leaves v = 0xF600 and gives 0xD83D, 0xDE00.
std::u16string ToU16(const wxString& text) {
    const std::wstring wide = text.ToStdWstring();
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        const auto code = static_cast<uint32_t>(c);
        if (code > 0xFFFF) {
            const uint32_t v = code - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

}  // namespace

// Packs width into the high 16 bits and height into the low 16: quality 3 gives 1280x720, or
// 0x050002D0. The quality arrives here without a range check in ReadConnectionSettings, so a value
// outside 0 to 4 falls back to 640x480 rather than indexing past the table.
uint32_t StartCaptureSize(int videoQuality) {
    static const uint32_t kSizes[] = {
        (640u << 16) | 480u,  (800u << 16) | 600u,   (960u << 16) | 720u,
        (1280u << 16) | 720u, (1920u << 16) | 1080u,
    };
    if (videoQuality < 0 || videoQuality > 4) return kSizes[0];
    return kSizes[videoQuality];
}

// count is in char16_t units, not bytes. One unit is kept for the terminating zero, so "Hello" in
// an area of 4 becomes "Hel" plus zero. The whole tail is zeroed, so a shorter text leaves nothing
// of a longer one behind.
void CopyToFixedArea(char16_t* area, size_t count, const std::u16string& text) {
    if (area == nullptr || count == 0) return;
    const size_t n = std::min(text.size(), count - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), area);
    std::fill(area + n, area + count, u'\0');
}

// Works on a local copy and assigns it at the very end: on failure the caller's settings and the
// current view stay as they were. error may be null; a null settings returns false without a text.
bool ReadConnectionSettings(ConnectionSettings* settings, wxString* error) {
    using meetingdesk::CSessionConfig;
    if (settings == nullptr) return false;
    meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
    const CSessionConfig& session = holder->GetSession();
    auto fail = [error](const wxString& text) {
        if (error) *error = text;
        return false;
    };
    if (!session.IsOpen()) return fail(_("The conference parameters could not be read."));

    ConnectionSettings out;
    auto text = [&session](const char* key) {
        wxString value;
        session.ReadString(wxString::FromUTF8(key), &value, wxString());
        value.Trim(true).Trim(false);
        return ToU16(value);
    };
    // Numbers out of their range mean a damaged file: nothing is sent then.
    bool rangeOk = true;
    wxString badKey;
    // A bad value does not stop the reading; the default stands in and the first offending key is
    // kept for the message. With Port 70000 and MaxUser -1 the report names /Room/Port. The bounds
    // passed below all fit an int, so the cast loses nothing.
    auto number = [&](const char* key, long def, long low, long high) {
        long value = def;
        session.ReadLong(wxString::FromUTF8(key), &value, def);
        if (value < low || value > high) {
            if (rangeOk) badKey = wxString::FromUTF8(key);
            rangeOk = false;
            return static_cast<int>(def);
        }
        return static_cast<int>(value);
    };
    auto flag = [&session](const char* key, bool def) {
        bool value = def;
        session.ReadBool(wxString::FromUTF8(key), &value, def);
        return value;
    };

    // The room's ids as they stand: a restart order replaces session and host.
    auto trimmed = [](wxString value) { return ToU16(value.Trim(true).Trim(false)); };
    out.sessionId = trimmed(session.GetSessionID());
    out.clientId = trimmed(session.GetClientID());
    out.clientDisplayName = ToU16(session.GetClientDisplayName());
    out.hostId = trimmed(session.GetHostID());
    out.server = text("/Room/Server");
    out.hostStream = text("/Room/HostStream");
    out.myStream = text("/Room/MyStream");
    out.port = number("/Room/Port", 0, -1, 65535);
    // A port at or below 0 means the engine's default.
    out.ssl = session.GetSSL() == 1;
    out.startMode = number("/Properties/StartMode", 0, 0, 1000);
    out.moderator = flag("/Properties/Moderator", false);
    out.autoClearToc = true;
    out.confMode = session.GetConfMode();
    out.avMode = number("/Properties/AVMode", 0, 0, 65535);
    out.allowAllRecord = flag("/Properties/AllowAllRecord", false);
    out.maxUser = number("/Properties/MaxUser", 0, 0, kMaxCount);
    out.maxSpeaker = number("/Properties/MaxSpeaker", 0, 0, kMaxCount);
    out.maxSpeed = session.GetMaxSpeed();
    out.retryTimes = number("/Properties/RetryTimes", 0, 0, 65535);
    out.rotationSource = number("/Properties/rotation_source", 0, 0, 65535);
    // The login header's value, once one came, wins over the file's.
    if (session.GetRotationSource() != 0) out.rotationSource = session.GetRotationSource();
    out.videoRotationMode = session.GetVideoRotationMode();
    out.videoQuality = session.GetVideoQuality();
    out.videoMaxBps = session.GetVideoMaxBps();

    // Missing ids are reported ahead of range errors, so a file with both faults names the missing
    // id.
    if (out.sessionId.empty())
        return fail(_("The conference parameters name no conference (SessionID)."));
    if (out.clientId.empty())
        return fail(_("The conference parameters name no participant (ClientID)."));
    if (!rangeOk)
        return fail(wxString::Format(_("The conference parameter %s is out of range."), badKey));
    // ConfMode comes from a getter and not through number(), so it needs its own check; 0, 1, 3
    // and 4 pass.
    if (out.confMode < 0 || out.confMode > 4 || out.confMode == 2)
        return fail(
            wxString::Format(_("The conference parameter %s is out of range."), "ConfMode"));

    // General settings as start-up (or the last reload) read them.
    const meetingdesk::CGeneralConfig& general = holder->GetGeneral();
    out.useUdp = general.GetUseUDP();
    out.useTcp = general.GetUseTCP();
    out.useHttp = general.GetUseHTTP();
    out.saveLastConType = general.GetSaveLastConType();
    // General settings out of range are pulled to the nearest bound instead of refusing the
    // connection, unlike the session's numbers. -1 matches none of the types that
    // BuildConnectionCandidates moves to the front.
    out.lastConType = std::clamp(general.GetLastConType(), -1, 1000);
    out.lastView = general.GetLastView();
    out.tagName = ToU16(general.GetNameTag());
    // A copy, because Trim edits the string in place and the stored setting must keep its text.
    wxString proxy = general.GetProxyServer();
    out.proxyServer = ToU16(proxy.Trim(true).Trim(false));
    out.proxyPort = std::clamp(general.GetProxyPort(), 0, 65535);
    out.proxyUserName = ToU16(general.GetProxyUserName());
    const wxString& scrambled = general.GetProxyPassword();
    if (!scrambled.empty())
        out.proxyPassword = ToU16(wxString::FromUTF8(UnscramblePassword(scrambled.utf8_string())));

    ConfStateHolder* state = ConfStateHolder::Instance();
    out.loginValue = static_cast<uint32_t>(state->m_nLoginValue);
    // The view id is an offset from the configured view: lastView 2 gives 10302. The same id
    // selects the layout number and becomes the current view.
    const int viewId = 10300 + out.lastView;
    out.layoutNumber = ConfUIModelMediator::Instance()->MapLayout(viewId);
    // The configured view becomes the current one before the engine starts.
    state->SetViewId(viewId);
    *settings = std::move(out);
    return true;
}

// The server area is rewritten even for an empty text, but an empty user name or password leaves
// its area untouched. A new candidate must therefore be zeroed beforehand.
void SetCandidateProxy(ConnectionCandidate* candidate, const std::u16string& server,
                       const std::u16string& userName, const std::u16string& password, int port) {
    if (candidate == nullptr) return;
    CopyToFixedArea(candidate->proxyServer, std::size(candidate->proxyServer), server);
    candidate->proxyPort = port;
    if (!userName.empty())
        CopyToFixedArea(candidate->proxyUserName, std::size(candidate->proxyUserName), userName);
    if (!password.empty())
        CopyToFixedArea(candidate->proxyPassword, std::size(candidate->proxyPassword), password);
}

// The order of the list is the result: UDP, TCP, HTTP, with the last used type moved to the front.
// With all three on, no proxy, saveLastConType set and lastConType 2 it reads HTTP 80, HTTP 443,
// UDP, UDP, TCP 443, TCP 80. With no transport enabled the list is empty.
std::vector<ConnectionCandidate> BuildConnectionCandidates(const ConnectionSettings& settings) {
    const bool proxy = !settings.proxyServer.empty();
    auto make = [&](int kind, int port, bool viaProxy) {
        ConnectionCandidate candidate;
        std::memset(&candidate, 0, sizeof(candidate));
        // Kind 8 replaces the transport's own kind, so behind a proxy TCP and HTTP candidates
        // differ by port alone.
        candidate.kind = viaProxy ? 8 : kind;
        CopyToFixedArea(candidate.streamServer, std::size(candidate.streamServer),
                        settings.myStream);
        candidate.port = port;
        if (viaProxy)
            SetCandidateProxy(&candidate, settings.proxyServer, settings.proxyUserName,
                              settings.proxyPassword, settings.proxyPort);
        return candidate;
    };
    std::vector<ConnectionCandidate> list;
    auto front = [&list](const ConnectionCandidate& c) { list.insert(list.begin(), c); };
    auto back = [&list](const ConnectionCandidate& c) { list.push_back(c); };

    if (settings.useUdp) {
        // The port as configured: 0 stays 0 here.
        const ConnectionCandidate udp = make(0, settings.port, false);
        // UDP is entered twice and never goes through the proxy.
        for (int i = 0; i < 2; ++i) {
            if (settings.lastConType == 0)
                front(udp);
            else
                back(udp);
        }
    }
    if (settings.useTcp) {
        const ConnectionCandidate a = make(1, 443, proxy);
        const ConnectionCandidate b = make(1, 80, proxy);
        // Each front() call puts its candidate before the previous one, so the preferred pair ends
        // up as 80, 443, while the appended pair is 443, 80. The HTTP block below orders its pair
        // the same way.
        if (settings.lastConType == 1 && settings.saveLastConType) {
            front(a);
            front(b);
        } else {
            back(a);
            back(b);
        }
    }
    if (settings.useHttp) {
        const ConnectionCandidate c = make(2, 80, proxy);
        const ConnectionCandidate d = make(2, 443, proxy);
        if (settings.lastConType == 2 && settings.saveLastConType) {
            front(d);
            front(c);
        } else {
            back(d);
            back(c);
        }
    }
    return list;
}

// Zeroing first gives defined contents to whatever is not assigned below. The 16-bit casts of
// confMode, avMode and retryTimes lose nothing for settings that passed ReadConnectionSettings,
// which limits them to 65535 or less.
void BuildConferenceStartParams(const ConnectionSettings& s, ConferenceStartParams* record) {
    if (record == nullptr) return;
    std::memset(record, 0, sizeof(*record));
    CopyToFixedArea(record->sessionId, std::size(record->sessionId), s.sessionId);
    // Start mode 0 makes the participant moderator whatever the flag says; in other modes the flag
    // decides.
    record->moderator = s.startMode == 0 ? 1 : (s.moderator ? 1 : 0);
    // A name tag takes the place of the display name. Client id "42" with the name "Anna" is sent
    // as "42||Anna".
    const std::u16string shown = s.tagName.empty() ? s.clientDisplayName : s.tagName;
    CopyToFixedArea(record->clientName, std::size(record->clientName), s.clientId + u"||" + shown);
    CopyToFixedArea(record->hostStream, std::size(record->hostStream), s.hostStream);
    CopyToFixedArea(record->myStream, std::size(record->myStream), s.myStream);
    record->port = s.port > 0 ? s.port : kDefaultEnginePort;
    record->autoClearToc = s.autoClearToc ? 1 : 0;
    record->confMode = static_cast<uint16_t>(s.confMode);
    record->avMode = static_cast<uint16_t>(s.avMode);
    record->allowAllRecord = s.allowAllRecord ? 1 : 0;
    record->maxUser = s.maxUser;
    record->maxSpeaker = s.maxSpeaker;
    record->maxSpeed = s.maxSpeed;
    // The host id ends, with its zero, before the gateway area.
    CopyToFixedArea(record->hostId, std::size(record->hostId), s.hostId);
    // ReadConnectionSettings does not fill chooseMainAsGateway; it comes from
    // ReadStreamStepResults. While it is empty the text is composed: server "conf" and host stream
    // "s1" give "conf*s1|".
    const std::u16string gateway = s.chooseMainAsGateway.empty()
                                       ? s.server + u"*" + s.hostStream + u"|"
                                       : s.chooseMainAsGateway;
    CopyToFixedArea(record->chooseMainAsGateway, std::size(record->chooseMainAsGateway), gateway);
    record->retryTimes = static_cast<uint16_t>(s.retryTimes);
    record->rotationSource = static_cast<uint16_t>(s.rotationSource);
    record->videoRotationMode = static_cast<uint16_t>(s.videoRotationMode);
    record->captureSize = StartCaptureSize(s.videoQuality);
    record->videoMaxBps = static_cast<uint16_t>(s.videoMaxBps);
    record->loginValue = s.loginValue;
    record->layout = static_cast<uint16_t>(s.layoutNumber);
}

// Updates an existing settings object, which must not be null, and leaves fields it does not name
// at their earlier values. The proxy is read again because its credentials may be asked for and
// stored while the connection is under way. Nothing is refused here; the port is clamped as in the
// first read.
void ReadStreamStepResults(ConnectionSettings* settings) {
    meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
    const meetingdesk::CSessionConfig& session = holder->GetSession();
    auto trimmed = [](wxString value) { return ToU16(value.Trim(true).Trim(false)); };
    settings->sessionId = trimmed(session.GetSessionID());
    settings->hostStream = trimmed(session.GetHostStream());
    settings->myStream = trimmed(session.GetMyStream());
    settings->hostIIS = ToU16(session.GetHostIIS());
    settings->chooseMainAsGateway = ToU16(session.GetChooseMainASGateway());
    const meetingdesk::CGeneralConfig& general = holder->GetGeneral();
    settings->proxyServer = trimmed(general.GetProxyServer());
    settings->proxyPort = std::clamp(general.GetProxyPort(), 0, 65535);
    settings->proxyUserName = ToU16(general.GetProxyUserName());
    const wxString& scrambled = general.GetProxyPassword();
    // The object is reused, so without this a password removed from the general settings would
    // survive from the first read.
    settings->proxyPassword.clear();
    if (!scrambled.empty())
        settings->proxyPassword =
            ToU16(wxString::FromUTF8(UnscramblePassword(scrambled.utf8_string())));
}
