/*
 * Starts a viewer program as a child process, follows it to its end and reads what it traces.
 * Start gives the child a home folder beside its output file and stores the process id that
 * WaitForExit, Running and Kill work on. Whichever of these three reaps the child sets the id back
 * to -1, and the destructor kills a child still held. WaitForTraceLine polls a log file by path,
 * while PageText and InstallViewer prepare the page and the program to run.
 */
#include "viewer_process.h"

#include "v7_common/published_viewer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include "test_paths.h"

extern char** environ;

namespace sorbity_test {

std::string PageText(const std::string& title) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<script>document.title = \"" +
           title + "\";</script>\n</head><body style=\"background: " + std::string(kPageColour) +
           "\"><h1>" + title + "</h1></body></html>\n";
}

ViewerProcess::~ViewerProcess() { Kill(); }

bool ViewerProcess::Start(const std::string& display, const std::string& program,
                          const std::vector<std::string>& args, const std::string& cwd,
                          const std::string& outputPath, std::string& error) {
    // No documents folder is named in this home: the profile lies in the home itself.
    const std::string home = outputPath + ".home";
    std::error_code made;
    std::filesystem::create_directories(home, made);
    m_strTrace = home + "/Pellinord/Log/sorbity.log";
    // Lines left by an earlier run with the same output path could otherwise satisfy a wait for
    // this run's trace.
    std::filesystem::remove(m_strTrace, made);  // a run's trace only
    std::vector<std::string> envStore;
    // Inherited values are dropped before the new ones are added, so no name appears twice. With
    // an empty display the child gets no DISPLAY at all.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "HOME=", 5) != 0 &&
            std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) {
            envStore.emplace_back(*e);
        }
    }
    envStore.push_back("HOME=" + home);
    envStore.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    if (!display.empty()) envStore.push_back("DISPLAY=" + display);
    envStore.push_back("NO_AT_BRIDGE=1");
    // Pointers are taken only once envStore is complete, as its growth could move the strings.
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The actions run in order: a relative outputPath is opened before the folder changes, so it
    // counts from the caller's folder.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    const int rc =
        posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        m_pid = -1;
        error = "cannot start " + program + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

bool ViewerProcess::WaitForExit(int timeoutMs, int& status) {
    if (m_pid <= 0) return false;
    const bool ended =
        WaitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeoutMs);
    // After a timeout the id stays, so the caller can wait again or kill.
    if (ended) m_pid = -1;
    return ended;
}

bool ViewerProcess::Running() {
    int status = 0;
    if (m_pid <= 0) return false;
    // This reaps an ended child and drops its status; a later WaitForExit then returns false.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

void ViewerProcess::Kill() {
    // Passing -1 to kill would signal every process the user may signal.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

bool InstallViewer(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The file that local publishing copies, from where the build put it.
    const std::string viewer = v7test::ProgramDir() + "/" + v7::common::kPublishedViewerFolder +
                               "/" + v7::common::kPublishedViewerName;
    return std::filesystem::copy_file(viewer, path,
                                      std::filesystem::copy_options::overwrite_existing, ec) &&
           !ec;
}

bool WaitForTraceLine(const std::string& tracePath, const std::string& text, int timeoutMs) {
    return WaitFor(
        [&] {
            // Reopened on each poll, so the log may appear late and is searched from its start.
            std::ifstream trace(tracePath);
            std::string line;
            while (std::getline(trace, line)) {
                if (line.find(text) != std::string::npos) return true;
            }
            return false;
        },
        timeoutMs);
}

}  // namespace sorbity_test
