#pragma once
// Fetching patch.xml from the current server and turning it into the dialog's
// lists: CGetPatchThread does it once, beside the dialog, and reports by
// events that the dialog handles on its own thread. A list is taken only when
// no one on the way can have changed what it installs: a program folder with
// the update key takes only a validly signed list, and what any other list
// may install follows how it came (see patch_trust.h).

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "patch_file.h"
#include "patch_selection.h"
#include "product_version.h"
#include "updater_thread.h"

// The number of the final failure event when the reply is not readable XML,
// and when its root is not "filelist".
inline constexpr int kPatchEventNotXml = 1;
inline constexpr int kPatchEventWrongRoot = 2;
// The final failure event when the program folder holds the update key and
// the list's signature is missing or wrong (or the key cannot be read).
inline constexpr int kPatchEventBadSignature = 3;
// The final failure event when the list would install a file that a list of
// its trust may not (PatchListData::strRefusal says which and why).
inline constexpr int kPatchEventUntrustedFile = 4;
// The number of the success event sent when the manifest has arrived.
inline constexpr int kPatchEventBuilding = 99;

// What the process knows of the server's protocol.
struct ServerProtocol {
    int nType = -1;             // -1 until asked, then the answer (0 when there was none)
    bool bRefused = false;      // the answer would lower the scheme to http: nothing is fetched
    bool bAlwaysHttps = false;  // the SSL choice: every request goes over https

private:
    friend struct ServerProtocolTestAccess;

    // The process's answer back to "not asked", as in a new run of the program.
    static void Forget();
};

// The server's protocol number for this process: -1 until asked, then the
// answer (0 when there was none). 3 means https.
int GetServerProtocol();
ServerProtocol GetServerProtocolState();

// How the requests are made.
struct PatchRequestOptions {
    int nTimeoutSeconds = 60;       // whole request, connection included
    std::function<bool()> fnAbort;  // true ends a running request at once
    std::string strConfigDir;       // the profile's config folder (the protocol memory)
    // When set, every request of the check ends by then: a server that never
    // answers holds the check no longer than one time limit, whatever the
    // number of requests.
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

// Asks the server once per process (later calls give the kept answer), over
// https with `ssl` or when the server answered over https before (see
// account/session/protocol_question.h), through UpdaterConfig's proxy.
ServerProtocol EnsureServerProtocol(const std::string& server, bool ssl,
                                    const PatchRequestOptions& options);

// What a successful fetch came over.
struct PatchFetch {
    std::string strUrl;  // the list's address
    bool bHttps = false;
};

// One request of patch.xml: scheme (https with `ssl`, the SSL choice, or when
// the protocol number is 3) + server + kPatchListPath, through UpdaterConfig's
// proxy. True with the reply; `code` is the transfer's status either way. A
// server that is not a host with an optional port is not asked at all, nor one
// whose protocol answer was refused.
[[nodiscard]] bool FetchPatchList(const std::string& server, bool ssl, int& code, std::string& text,
                                  const PatchRequestOptions& options, PatchFetch* fetch = nullptr);
// One GET of `url` with the options' limits and UpdaterConfig's proxy.
[[nodiscard]] bool FetchUpdateText(const std::string& url, std::size_t limit, int& code,
                                   std::string& text, const PatchRequestOptions& options);

// What the patch-list thread fills for its owner before the final event.
struct PatchListData {
    ProductVersions announced;   // the manifest's level, in every record
    std::vector<PatchFile> all;  // every "file", in manifest order
    PatchSelection selection;    // what SelectFiles chose
    std::string strRefusal;      // why the list was refused, for kPatchEventUntrustedFile
};

// The dialog as the thread sees it.
class IPatchListOwner {
public:
    virtual ~IPatchListOwner() = default;
    // The stop flag, read under the owner's state lock.
    virtual bool IsStopping() = 0;
    // Queues a CGetPatchEvent to the owner; never calls into its windows.
    virtual void QueuePatchEvent(bool success, int number) = 0;
    // Under the state lock: queues the event unless the owner is stopping.
    virtual void QueueFinalPatchEvent(bool success, int number) = 0;
    // Filled by the thread; the owner reads it only after the final event.
    virtual PatchListData& GetPatchListData() = 0;
};

struct PatchListSettings {
    std::string strProgramDir;  // where the installed files are
    std::string strServerFile;  // the profile's server.ini
    std::string strConfigDir;   // the profile's config folder
    int nTimeoutSeconds = 60;   // of every request, and of the whole check
    std::string strPatchDir;    // the profile's patch folder; empty: nothing is cleared
};

class CGetPatchThread : public CUpdaterThread {
public:
    CGetPatchThread(IPatchListOwner& owner, PatchListSettings settings);
    ~CGetPatchThread() override;

protected:
    void Entry() override;

private:
    IPatchListOwner& m_owner;
    const PatchListSettings m_settings;
};
