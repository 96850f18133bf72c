#pragma once
// The command socket's server thread: it waits (poll) on the socket and on a
// stop descriptor, reads whole messages and posts each one to the frame as a
// wxEVT_SERVER_PIPE_EVT event (id -1, the text as its string). It only reads
// and posts; the frame dispatches and replies on the GUI thread. Stop ends
// and joins it within moments, whatever the client does.

#include <wx/thread.h>

class wxEvtHandler;
namespace v7::platform {
class CommandSocketServer;
}

class wxServerPipeThread : public wxThread {
public:
    // The socket must be open and outlive the thread; the target is where
    // the messages are posted (the frame).
    wxServerPipeThread(wxEvtHandler* target, v7::platform::CommandSocketServer& socket);
    ~wxServerPipeThread() override;
    wxServerPipeThread(const wxServerPipeThread&) = delete;
    wxServerPipeThread& operator=(const wxServerPipeThread&) = delete;

    // Creates and runs the thread; false when it cannot.
    bool Start();
    // Ends the thread and waits for it (nothing is posted afterwards).
    void StopAndJoin();

protected:
    ExitCode Entry() override;

private:
    wxEvtHandler* m_pTarget;
    v7::platform::CommandSocketServer& m_socket;
    int m_stopPipe[2] = {-1, -1};
    bool m_bRunning = false;
};
