#pragma once
// What the main frame's conference life needs beside the frame: the links of
// the invitation, the argument vectors of the companion programs, the
// transport rule after the settings program, and the hooks through which the
// invitation-mail dialog, the message boxes and the companion programs are
// reached. Each hook left empty falls back to the real thing: the programs
// run from the program folder, the mail dialog and the boxes are shown.

#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class wxWindow;

namespace meetingdesk {
class CSessionConfig;
}

enum class RecordAction { kStart, kPause, kResume, kStop };

// What the server's invitation-mail dialog is opened with
// (dialogs/mail_view.h).
struct InviteMailInfo;

// A companion program's run: the exit code, or nothing when it could not be
// started or was stopped at its time limit.
using ProgramRun = std::function<std::optional<int>(const std::vector<std::string>& argv,
                                                    const std::string* secret)>;

struct FrameLifecycleHooks {
    // The server's invitation-mail dialog, modal. Empty: MailViewRunner.
    std::function<void(wxWindow* parent, const InviteMailInfo& info)> runInviteMail;
    // Runs a program and waits for it. Empty: the program folder's program
    // is run for real. secret (may be null) goes on an inherited pipe.
    ProgramRun runAndWait;
    // Starts a program without waiting. Empty: started detached.
    std::function<bool(const std::vector<std::string>& argv)> startDetached;
    // A message box (text, caption, style) and its answer (wxYES, wxNO,
    // wxCANCEL, wxOK). Empty: wxMessageBox.
    std::function<int(wxWindow* parent, const wxString& text, const wxString& caption, long style)>
        messageBox;
    // The last step of the exit has run (the frame is about to be destroyed).
    std::function<void()> exited;
};

namespace frame_lifecycle {

// Names of the companion programs in the program folder.
inline constexpr char kSettingsProgram[] = "settings";
inline constexpr char kDeviceTester[] = "devprobe";
inline constexpr char kInviter[] = "wennicaster";
inline constexpr char kTestDriver[] = "VelSimulator";
// The variable that names the inherited descriptor of Wennicaster's access code.
inline constexpr char kAccessCodeVariable[] = "V7_ACCESS_CODE_FD";
// Wennicaster's exit codes.
inline constexpr int kInviteDone = 2;
inline constexpr int kInviteOutlookNotRunning = 5;

// "http[s]://<Server>/morvanex-idm/v4/opr/confclient.asp?author=...&MiniVersion=0".
wxString ConferenceLink(const meetingdesk::CSessionConfig& session);
// The same without the client id and the version key.
wxString InvitationLink(const meetingdesk::CSessionConfig& session);
// Wennicaster's eleven arguments after its path: the two flags, then the
// nine texts in order, each one argument whatever it holds. The access code
// (the fifth text) is left empty when it travels off the command line.
std::vector<std::string> WennicasterArguments(const std::string& path, bool accessCodeGiven,
                                              bool ssl, const std::vector<wxString>& texts,
                                              bool accessCodeOnArgv);
// The test driver's one argument.
std::string TestDriverArgument(const meetingdesk::CSessionConfig& session,
                               const wxString& logServer, int logPort);
// The log server the conference parameters named, else the built-in address
// and port 8080.
void LogServerOrDefault(wxString* host, int* port);
inline constexpr char kDefaultLogServer[] = "127.0.0.1";
inline constexpr int kDefaultLogServerPort = 8080;
// After the settings program: whether the transport in use (0 UDP, 1 TCP,
// 2 HTTP; anything else none yet) must be left for the switches now on.
bool TransportNeedsRestart(bool udp, bool tcp, bool http, int transport);

}  // namespace frame_lifecycle
