#pragma once
// The conference client's diagnostic log: one file a day in the profile's Log
// folder, both the user's alone (0700, 0600). The write calls only format a
// line and queue it, from any thread; the engine appends the queued lines to
// the file once a second on the GUI thread, and once more at exit.
//
// Formats are narrow UTF-8 printf formats checked by the compiler. Text from
// outside (paths, names, server replies) is always an argument of "%s", never
// the format itself.

#include <wx/string.h>

#include <cstddef>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#if defined(__GNUC__)
#define HX_PRINTF_FORMAT(formatIndex, firstArg) \
    __attribute__((format(printf, formatIndex, firstArg)))
#else
#define HX_PRINTF_FORMAT(formatIndex, firstArg)
#endif

class wxTimer;

class HxLogEngine {
public:
    // Day files ("YYYY-MM-DD.txt", regular files directly in the folder) the
    // folder keeps; nothing else in it is counted or removed.
    static constexpr size_t kKeptFiles = 15;
    // How often the crash path tries the queue's lock (a millisecond apart).
    static constexpr int kCrashLockAttempts = 50;
    // The line that opens every start's share of the day's file.
    static const char* const kSeparator;

    // The process's engine, in the profile's Log folder, created on first use.
    // Called on the GUI thread while the application runs, it also starts the
    // one-second flush timer.
    static HxLogEngine& Instance();

    // An engine over a folder of the caller's (the tests'), for the day of
    // `now`. Trims the folder to the newest kept files (or creates it) and
    // queues the separator; it starts no timer.
    HxLogEngine(const std::string& folder, const std::tm& now);
    ~HxLogEngine();  // flushes every queued line
    HxLogEngine(const HxLogEngine&) = delete;
    HxLogEngine& operator=(const HxLogEngine&) = delete;

    // Queues one finished line (without its line end).
    void Append(const std::string& line);
    // Appends up to `count` queued lines to the day's file (-1: all of them),
    // each ended by CR LF. The file is not touched while no line waits; lines
    // of a flush whose file cannot be opened are dropped.
    void Flush(int count = -1);

    // The crash path: `line` after the queued lines when the queue's lock can
    // be had at once, else straight to the file without it (the crashing
    // thread may hold it). Never waits for the lock.
    void WriteCrashLine(const std::string& line);

    [[nodiscard]] const std::string& GetFilePath() const { return m_strFilePath; }
    [[nodiscard]] size_t GetQueuedCount() const;
    // The queue's lock, which Append and Flush hold for a moment; the tests
    // hold it to play a thread that crashed inside them.
    std::mutex& GetQueueMutex() { return m_queueMutex; }

    // The one-second flush timer on the GUI thread's event loop.
    void StartTimer();
    void StopTimer();

private:
    void FlushInOrder(int count);  // under m_flushMutex

    std::string m_strFilePath;          // fixed at creation
    std::mutex m_flushMutex;            // one flush at a time, taken before m_queueMutex
    mutable std::mutex m_queueMutex;    // guards m_lines
    std::deque<std::string> m_lines;    // oldest first
    std::unique_ptr<wxTimer> m_pTimer;  // GUI thread only
};

// The session tag that every line carries once the conference parameters name
// the session; empty until then. Safe from any thread.
void HxLogSetSessionTag(const std::string& tag);
[[nodiscard]] std::string HxLogGetSessionTag();

// The log server that the conference parameters name (host and port); empty
// and 0 until they are read. Start-up logs it in the first line. Safe from any
// thread.
void HxLogSetServer(const std::string& host, int port);
[[nodiscard]] std::string HxLogGetServerHost();
[[nodiscard]] int HxLogGetServerPort();

// One line as the file holds it: "file(line)[h:m:s][tid]:", then the tag and
// ";" when there is a tag, then the text.
[[nodiscard]] std::string HxLogFormatLine(const char* sourceFile, int sourceLine,
                                          const std::tm& time, long threadId,
                                          const std::string& tag, const std::string& text);

// The level is a category for the reader of the code; it is neither filtered
// on nor written:
constexpr int kHxLogDetail =
    1;  // start line, CPU usage, login time, custom commands, XML load errors
constexpr int kHxLogConnection = 2;  // connection and server-choice steps
constexpr int kHxLogAction = 3;  // conference actions: layouts, rights, devices, recording, sharing
constexpr int kHxLogFailure = 4;         // failed server requests and replies
constexpr int kHxLogExit = 5;            // exit reasons, the texts "Exit2:" to "Exit19:"
constexpr int kHxLogChannelLost = 1000;  // the control channel was lost: the client leaves
constexpr int kHxLogNewSession = 1001;   // the engine moves the client into a new session
constexpr int kHxLogUserLeft = 1002;     // the user left the conference
constexpr int kHxLogHostEnded = 1003;    // the host ended the conference for everyone
// The lines go through the one log call (platform/log.h) as the module
// kHxLogModule, at the level kHxLogFailure -> Error, kHxLogDetail -> Debug,
// any other -> Info; the process's engine is the process's log sink.
constexpr char kHxLogModule[] = "meetingdesk";
// The application's choice when it starts: from then on the libraries' lines
// (every other line of the one log call) land in the day's file too, as
// "module: text" after the source place kHxLogLibrarySource(kHxLogLibraryLine).
// Until then, and in the models' tests, they go to standard error.
void HxLogTakeLibraryLines(bool take = true);
constexpr char kHxLogLibrarySource[] = "./meetingdesk";
constexpr int kHxLogLibraryLine = 45;

// A null or empty format writes nothing.
void HxLogWrite(int level, const char* sourceFile, int sourceLine, const char* format, ...)
    HX_PRINTF_FORMAT(4, 5);
// As HxLogWrite, with the formatted text cut to kHxLogWriteALimit bytes (on a
// character boundary).
void HxLogWriteA(int level, const char* sourceFile, int sourceLine, const char* format, ...)
    HX_PRINTF_FORMAT(4, 5);
constexpr size_t kHxLogWriteALimit = 2047;
// A finished text, written as it stands.
void HxLogWriteText(int level, const char* sourceFile, int sourceLine, const wxString& text);
void HxLogWriteLine(int level, const char* sourceFile, int sourceLine, const std::string& text);
// Writes every queued line now (before exit).
void HxLogFlush();
// The last line of a crash, with the queued lines when their lock is free
// (HxLogEngine::WriteCrashLine).
void HxLogWriteCrash(const char* sourceFile, int sourceLine, const char* text);
// The first line of a start: the log server and the user.
bool HxLogInit(const char* serverAddress, int port, const char* userName);
