#pragma once
// The built viewer, copied into a program folder of the test's own under the
// name a published folder gives it, and started there as the shell starts it.

#include "child_process.h"
#include "x_screen.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace sorbity_test {

using v7test::WaitFor;
using v7test::WindowGeometry;

// One line of a program's trace file that holds `text`, within `timeoutMs`.
bool WaitForTraceLine(const std::string& tracePath, const std::string& text, int timeoutMs);

// A small page that names itself through document.title once it runs, on a
// background of kPageColour.
std::string PageText(const std::string& title);
inline constexpr const char* kPageColour = "#D8893A";

class ViewerProcess {
public:
    ViewerProcess() = default;
    ~ViewerProcess();
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;

    // Starts `program` on the display ":N" (without any when empty), in the
    // folder `cwd` (the test's own when empty), on a home folder of its own
    // beside `outputPath`; its standard output and error go to `outputPath`.
    [[nodiscard]] bool Start(const std::string& display, const std::string& program,
                             const std::vector<std::string>& args, const std::string& cwd,
                             const std::string& outputPath, std::string& error);
    // Where the viewer writes its trace: the log of its profile.
    [[nodiscard]] const std::string& TracePath() const { return m_strTrace; }
    // True once the program has ended within `timeoutMs`; `status` as waitpid tells it.
    [[nodiscard]] bool WaitForExit(int timeoutMs, int& status);
    [[nodiscard]] bool Running();
    // Ends it at once when it still runs.
    void Kill();

private:
    pid_t m_pid = -1;
    std::string m_strTrace;
};

// Copies the viewer from the program folder's cdr folder to `path`, as
// local publishing does, ready to run.
[[nodiscard]] bool InstallViewer(const std::string& path);

}  // namespace sorbity_test
