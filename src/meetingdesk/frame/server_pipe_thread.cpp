#include "server_pipe_thread.h"

#include <fcntl.h>
#include <unistd.h>

#include <wx/event.h>

#include "main_frame.h"
#include "platform/net/command_socket.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./server_pipe_thread";
}  // namespace

wxServerPipeThread::wxServerPipeThread(wxEvtHandler* target,
                                       v7::platform::CommandSocketServer& socket)
    : wxThread(wxTHREAD_JOINABLE), m_pTarget(target), m_socket(socket) {}

wxServerPipeThread::~wxServerPipeThread() {
    StopAndJoin();
    for (int fd : m_stopPipe)
        if (fd >= 0) ::close(fd);
}

bool wxServerPipeThread::Start() {
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) return false;
    if (Create() != wxTHREAD_NO_ERROR || Run() != wxTHREAD_NO_ERROR) return false;
    m_bRunning = true;
    return true;
}

void wxServerPipeThread::StopAndJoin() {
    if (!m_bRunning) return;
    m_bRunning = false;
    const char byte = 1;
    if (::write(m_stopPipe[1], &byte, 1) != 1)
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "%s", "pipe server not told to stop");
    Wait();
}

wxThread::ExitCode wxServerPipeThread::Entry() {
    wxEvtHandler* target = m_pTarget;
    m_socket.Serve(m_stopPipe[0], [target](const std::string& text) {
        auto* event = new wxCommandEvent(wxEVT_SERVER_PIPE_EVT, wxID_ANY);
        // A deep copy: the event crosses to the GUI thread.
        event->SetString(wxString::FromUTF8(text.data(), text.size()).Clone());
        event->SetInt(static_cast<int>(text.size()));
        event->SetEventObject(target);
        wxQueueEvent(target, event);
    });
    return nullptr;
}
