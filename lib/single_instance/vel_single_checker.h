#pragma once
// The checker behind IVelSingleChecker and the first copy's side of the
// conversation: a wxServer on the instance's socket that accepts the topic
// "only-one" and, on its execute request, brings the application's top window
// to the front.

#include <wx/ipc.h>
#include <wx/snglinst.h>

#include <memory>
#include <string>

#include "single_instance/single_checker.h"

class CCheckerConnection : public wxConnection {
public:
    // The data is not looked at: any execute request from this user is a poke.
    bool OnExecute(const wxString& topic, const void* data, size_t size,
                   wxIPCFormat format) override;
    // The server owns its connection; the toolkit's default would delete it here.
    bool OnDisconnect() override { return true; }
};

class CCheckerServer : public wxServer {
public:
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;

private:
    std::unique_ptr<CCheckerConnection> m_pConnection;  // the current one, null when none
};

class CVelSingleChecker : public IVelSingleChecker {
public:
    explicit CVelSingleChecker(std::string name) : m_strName(std::move(name)) {}
    ~CVelSingleChecker() override;

    bool Check(wxApp* application, bool silent) override;

private:
    void Release();

    std::string m_strName;
    std::unique_ptr<wxSingleInstanceChecker> m_pChecker;  // null when none
    std::unique_ptr<CCheckerServer> m_pServer;            // null when none
};
