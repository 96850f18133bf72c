#pragma once
// The updater's process-wide record: the configured server and proxy, the
// installed product versions, and the server given on the command line or at
// the prompt. The worker threads of the update read it; every member is
// guarded by the record's own lock.

#include <mutex>
#include <string>
#include <vector>

#include "product_version.h"

class UpdaterConfig {
public:
    // The one record, made on first use (threads may race for it).
    static UpdaterConfig& Instance();

    // Group /Proxy of general.ini or schedule.ini; false when the path is empty,
    // names no file or the file cannot be read. The stored password is
    // unscrambled and held in memory only.
    bool LoadProxy(const std::string& path, bool fromSchedule = false);
    // The default server of server.ini (/Servers "Default" naming an existing
    // /Server<n>), or /Server of schedule.ini, with its "SSL". Every server the
    // file lists with "SSL" set is kept as one reached over https only. True
    // when a server was read.
    bool LoadServers(const std::string& path, bool fromSchedule = false);
    // Version, Load and Patch of product `index` from version.ini; nothing
    // happens when the path is empty or names no file.
    void LoadProducts(const std::string& path, int index);
    // Writes Version, Load and Patch of product `index` from `records` into an
    // existing version.ini, keeping everything else; false when the file is
    // missing or cannot be written (it then stays as it was).
    bool SaveProduct(const std::string& path, const ProductVersions& records, int index) const;

    // The given server, its SSL choice and whether SaveServers may store it.
    void SetServer(const std::string& server, bool ssl, bool save);
    // Stores the given server in server.ini (or /Server of schedule.ini) when
    // the save flag is set and a server is given. Servers the file lists stay;
    // the given one is added after them, or its entry updated, and becomes the
    // default. False when the file is missing or cannot be written.
    bool SaveServers(const std::string& path, bool toSchedule = false) const;

    // The given server when there is one, else the configured server's address,
    // as typed or stored (leading blanks of a typed server included).
    std::string GetCurrentServer() const;
    // The current server without the blanks around it: the host (and port)
    // that requests are addressed to.
    std::string GetRequestServer() const;
    // https for every request: the SSL choice is yes, or the current server is
    // one the configuration keeps on https (whatever the command line or the
    // prompt said of its SSL).
    bool UseSsl() const;

    std::string GetServerName() const;
    std::string GetServerAddress() const;
    std::string GetGivenServer() const;
    int GetSslChoice() const;  // -1 not set, 0 no, 1 yes
    bool GetSaveGivenServer() const;
    std::string GetProxyServer() const;
    int GetProxyPort() const;
    std::string GetProxyUser() const;
    std::string GetProxyPassword() const;
    int GetProxyUseType() const;
    ProductVersions GetProducts() const;

private:
    friend struct UpdaterConfigTestAccess;

    UpdaterConfig() = default;
    // Back to the state of a new process.
    void Reset();
    // Whether the file keeps `server` on https; the lock is held.
    bool IsHttpsServer(const std::string& server) const;

    mutable std::mutex m_mutex;  // guards every member below
    std::string m_strServerName;
    std::string m_strServerAddress;
    bool m_bStoredSsl = false;
    std::vector<std::string> m_httpsServers;  // lower case, without blanks around
    std::string m_strProxyServer;
    int m_nProxyPort = 0;
    std::string m_strProxyUser;
    std::string m_strProxyPassword;  // never traced
    int m_nProxyUseType = 1;
    ProductVersions m_products;
    std::string m_strGivenServer;
    int m_nSslChoice = -1;
    bool m_bSaveGivenServer = false;
};
