#pragma once
// What the engine is handed before it connects: the transports to try, in the
// order they are tried, and the fixed-size start record with the conference
// parameters. The values are gathered once on the GUI thread into a plain
// record, so that the connection thread never reads the configuration files.

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

#include "conference_engine/engine_records.h"

struct ConnectionSettings {
    // Conference parameters, group Room.
    std::u16string sessionId;
    std::u16string clientId;
    std::u16string clientDisplayName;
    std::u16string hostId;
    std::u16string server;
    std::u16string hostStream;
    std::u16string myStream;
    int port = 0;
    // Set by the stream-server choice; empty until then.
    std::u16string chooseMainAsGateway;
    std::u16string hostIIS;
    // Group Properties.
    int startMode = 0;
    bool moderator = false;
    bool autoClearToc = true;
    int confMode = 1;
    int avMode = 0;
    bool allowAllRecord = false;
    int maxUser = 0;
    int maxSpeaker = 0;
    int maxSpeed = 0;
    int retryTimes = 0;
    int rotationSource = 0;
    int videoRotationMode = 1;
    int videoQuality = 0;
    int videoMaxBps = 0;
    bool ssl = false;
    // General settings (general.ini).
    bool useUdp = true;
    bool useTcp = true;
    bool useHttp = true;
    bool saveLastConType = true;
    int lastConType = -1;
    std::u16string tagName;
    int lastView = 4;
    std::u16string proxyServer;
    int proxyPort = 0;
    std::u16string proxyUserName;
    std::u16string proxyPassword;  // already unscrambled; never logged
    // From the conference state: the login value of the last login header and
    // the engine layout number of the configured view (0 when none).
    uint32_t loginValue = 0;
    int layoutNumber = 0;
};

// The capture size of a quality tier, width in the high half: 0 640x480,
// 1 800x600, 2 960x720, 3 1280x720, 4 1920x1080, any other 640x480.
uint32_t StartCaptureSize(int videoQuality);

// Gathers the settings from the configuration holder (the conference
// parameters and the general settings as last read) and the conference state
// (GUI thread). False with a message for
// the user when the conference parameters lack what a connection needs or
// hold a value out of range; nothing is changed then.
bool ReadConnectionSettings(ConnectionSettings* settings, wxString* error);

// What the stream-server step leaves in the configuration holder, taken into
// the run's settings on the connection thread: SessionID, HostStream,
// MyStream, HostIIS, ChooseMainASGateway and the proxy account (the frame
// writes it only while the thread waits for it).
void ReadStreamStepResults(ConnectionSettings* settings);

// Writes text into a fixed area of count UTF-16 units, cut to fit and always
// terminated.
void CopyToFixedArea(char16_t* area, size_t count, const std::u16string& text);

// The proxy fields of a candidate; user name and password only when not empty.
void SetCandidateProxy(ConnectionCandidate* candidate, const std::u16string& server,
                       const std::u16string& userName, const std::u16string& password, int port);

// The transports in the order the engine tries them.
std::vector<ConnectionCandidate> BuildConnectionCandidates(const ConnectionSettings& settings);

// The start record; everything not carried by the settings is zero.
void BuildConferenceStartParams(const ConnectionSettings& settings, ConferenceStartParams* record);
