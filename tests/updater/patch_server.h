#pragma once
// The stand-in server's account and update services for the updater tests:
// the protocol answer, the patch tree and its manifest, and the profile and
// program folders that the updater reads around them.

#include <gtest/gtest.h>

#include <string>

#include "net/http/http_curl.h"
#include "patch_file.h"
#include "patch_list.h"
#include "test_paths.h"
#include "test_server.h"
#include "updater_config.h"
#include "updater_config_test_access.h"
#include "updater_test_support.h"

namespace updater_test {

// POSTs `json` to one of the server's setup pages.
inline bool PostSetup(v7test::TestServer& server, const std::string& page,
                      const std::string& json) {
    HttpCurl curl;
    curl.SetProxyUseType(0);
    std::string response;
    std::string error;
    int status = 0;
    return curl.Post(server.Url(page), json, response, status, error) && status == 200;
}

// The answer of get_protocol_type: a number, or "none" for a reply without one.
inline bool SetProtocolAnswer(v7test::TestServer& server, const std::string& answer) {
    if (answer == "none")
        return PostSetup(server, "/__account/setup",
                         R"({"malformed": {"get_protocol_type": "no_retcode"}})");
    return PostSetup(server, "/__account/setup", "{\"protocol_type\": " + answer + "}");
}

// See v7server/services/patch.py for the keys.
inline bool SetPatch(v7test::TestServer& server, const std::string& json) {
    return PostSetup(server, "/__patch/setup", json);
}

// The test key pair of the signed lists (tests/updater/data): the program
// folder gets the public key as an installation would, and the server signs
// with the private one (never a key inside the programs).
inline std::string UpdateSigningKeyPath() {
    return v7test::TestDataDir() + "/update_signing_key.pem";
}
inline void InstallUpdateKey(const std::string& programDir) {
    WriteFile(programDir + "/config/update_key.pem",
              ReadFile(v7test::TestDataDir() + "/update_key.pem"));
}
// A patch setup (a JSON object) whose manifest the server signs with the test key.
inline std::string Signed(const std::string& setup) {
    return "{\"sign\": " + v7test::TestServer::Quote(UpdateSigningKeyPath()) + ", " +
           setup.substr(setup.find('{') + 1);
}

// "127.0.0.1:<port>", the server as a user would type it.
inline std::string HostOf(const v7test::TestServer& server) {
    return "127.0.0.1:" + std::to_string(server.Port());
}

// A profile with general.ini (no proxy) and server.ini, a program folder with
// version.ini, and the updater's record reset to them.
class CUpdaterFolders {
public:
    CUpdaterFolders() {
        WriteFile(ConfigDir() + "/general.ini", "[Proxy]\r\nProxyUseType=0\r\n");
        WriteFile(ServerFile(), "[Servers]\r\nCount=0\r\nDefault=0\r\n");
        UpdaterConfigTestAccess::Reset();
        ServerProtocolTestAccess::Forget();
        UpdaterConfig::Instance().LoadProxy(ConfigDir() + "/general.ini");
    }
    ~CUpdaterFolders() {
        UpdaterConfigTestAccess::Reset();
        ServerProtocolTestAccess::Forget();
    }

    std::string ProfileDir() const { return m_profile.Path(); }
    std::string ConfigDir() const { return m_profile.Path() + "/config"; }
    std::string ServerFile() const { return ConfigDir() + "/server.ini"; }
    std::string ProgramDir() const { return m_program.Path(); }
    std::string VersionsFile() const { return m_program.Path() + "/config/version.ini"; }

    // The server as the configured default of server.ini.
    void Configure(const std::string& server) {
        WriteFile(ServerFile(), "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=" + server +
                                    "\r\nName=Test\r\n");
        UpdaterConfig::Instance().LoadServers(ServerFile());
    }
    // One installed product: the group of version.ini without its slash.
    void Install(const std::string& group, const std::string& version, const std::string& load,
                 const std::string& patch) {
        m_strVersions += "[" + group + "]\r\nVersion=" + version + "\r\nLoad=" + load +
                         "\r\nPatch=" + patch + "\r\n";
        WriteFile(VersionsFile(), m_strVersions);
        for (int index = 0; index < kProductCount; ++index) {
            UpdaterConfig::Instance().LoadProducts(VersionsFile(), index);
        }
    }
    PatchListSettings Settings(int timeoutSeconds = 10) const {
        return PatchListSettings{ProgramDir(), ServerFile(), ConfigDir(), timeoutSeconds, {}};
    }

private:
    CTempDir m_profile;
    CTempDir m_program;
    std::string m_strVersions;
};

}  // namespace updater_test
