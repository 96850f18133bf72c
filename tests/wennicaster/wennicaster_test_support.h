#pragma once
// Helpers of the Wennicaster tests: temporary folders, whole files, the fake
// calendar client's record and running a program with an environment of our own.

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wtest {

// A folder below the temporary folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_strPath; }
    std::string operator/(const std::string& name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};

// Writes the bytes, making missing parent folders; returns the path.
std::string WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
unsigned ModeOf(const std::string& path);  // permission bits, 0 when missing

// The UTF-16 little-endian bytes of UTF-8 text, with the mark in front when asked.
std::string Utf16Le(const std::string& utf8, bool withMark);

// What a shell command prints on standard output.
std::string Shell(const std::string& command);
// The same text through the system's iconv program: `iconv -f from -t to`.
std::string IconvCommand(const std::string& bytes, const std::string& from, const std::string& to);

// One call of the fake calendar client.
struct FakeCall {
    long nMs = 0;
    std::string strCall;
    std::string strArgument;  // unescaped
    std::string strResult;
};
std::vector<FakeCall> ReadFakeRecord(const std::string& path);
// The arguments of the calls of that name, in order.
std::vector<std::string> ArgumentsOf(const std::vector<FakeCall>& calls, const std::string& call);

struct ProgramRun {
    int nExitCode = -1;  // -1: it did not end normally within the limit
    long nElapsedMs = 0;
};
// Runs the program with exactly this environment; variables of the test's own
// environment that the sanitizers read are passed on as well.
ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env, int timeoutSeconds = 60);
// The same with `secret` written into a pipe whose read end the program gets
// as descriptor 3; `whileRunning` is called with its process id once it is
// started, before it is waited for.
ProgramRun RunProgramWithPipe(const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& env,
                              const std::string& secret,
                              const std::function<void(pid_t)>& whileRunning,
                              int timeoutSeconds = 60);

}  // namespace wtest
