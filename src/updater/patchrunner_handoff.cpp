/*
 * Builds the argument vector that passes the updater's own file to patchrunner, with its manifest
 * times, size and digest. Nothing is started here.
 */
#include "patchrunner_handoff.h"

#include <ctime>

// Milliseconds are rounded down to whole seconds, before 1970 too: -1 becomes second -1, not 0,
// and with the eight hours added gives 1970-01-01_07:59:59.
std::string HandOffTime(const PatchTime& time) {
    if (!time.bValid) return std::string();
    // The instant back to the server's zone, whatever this machine's zone is.
    const std::time_t seconds =
        static_cast<std::time_t>((time.nMillis - (time.nMillis % 1000 + 1000) % 1000) / 1000) +
        8 * 3600;
    std::tm parts{};
    if (::gmtime_r(&seconds, &parts) == nullptr) return std::string();
    char text[32];
    const size_t length = std::strftime(text, sizeof(text), "%Y-%m-%d_%H:%M:%S", &parts);
    return std::string(text, length);
}

std::vector<std::string> PatchrunnerArguments(const std::string& programDir,
                                              const std::string& ownFileName,
                                              const PatchFile& own) {
    // The modification time serves as the access time too. A time that could not be read leaves
    // its option without a value.
    const std::string modified = HandOffTime(own.lastModification);
    std::vector<std::string> argv = {programDir + "/" + kPatchrunnerName,
                                     "-n" + ownFileName,
                                     "-ct" + HandOffTime(own.creation),
                                     "-mt" + modified,
                                     "-at" + modified,
                                     "-sz" + std::to_string(own.nSize)};
    if (!own.strSha256.empty()) argv.push_back("-sha256" + own.strSha256);
    argv.push_back("-donotrestart");
    argv.push_back("-donotkilllumora");
    return argv;
}
