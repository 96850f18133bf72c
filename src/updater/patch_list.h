#pragma once
// Fetching patch.xml from the current server and turning it into the dialog's
// lists: CGetPatchThread does it once, beside the dialog, and reports by
// events that the dialog handles on its own thread.

#include <functional>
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
// The number of the success event sent when the manifest has arrived.
inline constexpr int kPatchEventBuilding = 99;

// The server's protocol number for this process: -1 until asked, then the
// answer (0 when there was none). 3 means https.
int GetServerProtocol();
// Asks the server once per process (later calls give the kept answer).
// `configDir` holds the general.ini whose proxy the question uses.
int EnsureServerProtocol(const std::string& server, const std::string& configDir, int timeoutSeconds);
// Back to "not asked"; for tests.
void ResetServerProtocol();

// How the requests are made.
struct PatchRequestOptions {
    int nTimeoutSeconds = 60;          // whole request, connection included
    std::function<bool()> fnAbort;     // true ends a running request at once
    std::string strConfigDir;          // the profile's config folder
};

// One request of patch.xml: scheme (https when the protocol number is 3) +
// server + kPatchListPath, through UpdaterConfig's proxy. True with the reply;
// `code` is the transfer's status either way. `ssl` has no effect: the scheme
// follows the protocol number. A server that is not a host with an optional
// port is not asked at all.
[[nodiscard]] bool FetchPatchList(const std::string& server, bool ssl, int& code, std::string& text,
                                  const PatchRequestOptions& options);

// What the patch-list thread fills for its owner before the final event.
struct PatchListData {
    ProductVersions announced;       // the manifest's level, in every record
    std::vector<PatchFile> all;      // every "file", in manifest order
    PatchSelection selection;        // what SelectFiles chose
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
    int nTimeoutSeconds = 60;   // of every request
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
