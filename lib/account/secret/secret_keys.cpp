/*
 * Supplies the two secret keys, starting from the built-in pair and replacing each one that the
 * ini file validly sets. LoadSecretKeys reads its file anew on every call, while GetSecretKeys
 * loads once and shares that result with the whole process.
 */
#include "account/secret/secret_keys.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <mutex>

#include "platform/core/debug_trace.h"
#include "v7_common/program_dir.h"

namespace {

constexpr char kDefaultPasswordKey[] = "Qv7#pLx$2z";
constexpr char kDefaultCipherKey[] = "7A2C90E4F1B8D605";
constexpr size_t kCipherKeyLength = 16;

}  // namespace

SecretKeys DefaultSecretKeys() { return SecretKeys{kDefaultPasswordKey, kDefaultCipherKey}; }

SecretKeys LoadSecretKeys(const std::string& iniPath) {
    SecretKeys keys = DefaultSecretKeys();
    const wxString path = wxString::FromUTF8(iniPath);
    if (iniPath.empty() || !wxFileName::FileExists(path)) {
        return keys;
    }
    // Silences wxWidgets' own log messages until the function returns, so a failed open is
    // reported only by the trace line below.
    wxLogNull noLog;
    wxFileInputStream input(path);
    if (!input.IsOk()) {
        v7::platform::DebugTrace("security.ini cannot be read; the standard keys stay");
        return keys;
    }
    wxFileConfig ini(input);
    // Without this, wxFileConfig would replace a "$NAME" inside a key by an environment variable
    // and change the key.
    ini.SetExpandEnvVars(false);
    wxString value;
    if (ini.Read("/Keys/PasswordKey", &value) && !value.empty()) {
        keys.strPasswordKey = value.utf8_string();
    }
    if (ini.Read("/Keys/CipherKey", &value) && !value.empty()) {
        const std::string cipherKey = value.utf8_string();
        // The length is counted in UTF-8 bytes, and each key is judged alone: a refused CipherKey
        // leaves a PasswordKey already read in place.
        if (cipherKey.size() == kCipherKeyLength) {
            keys.strCipherKey = cipherKey;
        } else {
            v7::platform::DebugTrace(
                "security.ini: CipherKey needs 16 characters; the standard key stays");
        }
    }
    return keys;
}

const SecretKeys& GetSecretKeys() {
    static std::once_flag s_once;
    static SecretKeys s_keys;
    // Threads that arrive during the first call wait for it to finish. Later changes to the file
    // or to the program folder have no effect on the running process.
    std::call_once(s_once, [] {
        const std::string dir = v7::common::GetProgramDir();
        s_keys = dir.empty() ? DefaultSecretKeys() : LoadSecretKeys(dir + "/config/security.ini");
    });
    return s_keys;
}
