#pragma once
// A user of the built meetingdesk on a fresh HOME, for the suites that start
// the program: the documents folder its profile lies in (Documents/Pellinord),
// a runtime folder of the user's alone, and the environment that points there
// and at the suite's screen. The folders go with the object.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "test_temp.h"

extern char** environ;

namespace program_user {

class ProgramUser {
public:
    ProgramUser() = default;
    ~ProgramUser() {
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }
    ProgramUser(const ProgramUser&) = delete;
    ProgramUser& operator=(const ProgramUser&) = delete;

    // Makes the folders under <temporary folder>/v7-md-<name>-XXXXXX and the environment:
    // this process's, with HOME, XDG_RUNTIME_DIR and DISPLAY of the user's
    // own; false when the folders cannot be made.
    bool Make(const std::string& name, const std::string& display) {
        std::string pattern = v7test::RunTempPath("v7-md-" + name + "-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) return false;
        root = pattern;
        home = root + "/home";
        profile = home + "/Documents/Pellinord";
        runtime = root + "/run";
        if (std::system(
                ("mkdir -p '" + profile + "/config' '" + runtime + "' '" + home + "/.config'")
                    .c_str()) != 0)
            return false;
        std::ofstream(home + "/.config/user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
        ::chmod(runtime.c_str(), 0700);
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) == 0 || text.rfind("XDG_", 0) == 0 ||
                text.rfind("DISPLAY=", 0) == 0 || text.rfind("ASAN_OPTIONS=", 0) == 0 ||
                text.rfind("V7_ENGINE_SCENARIO=", 0) == 0)
                continue;
            environment.push_back(text);
        }
        environment.push_back("HOME=" + home);
        environment.push_back("DISPLAY=" + display);
        environment.push_back("XDG_RUNTIME_DIR=" + runtime);
        // The program ends at once at its exit, as it must; a leak check there would only see the
        // toolkit.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        return true;
    }

    // The names in a folder, without the hidden ones.
    static std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.') names.push_back(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The program's logs in the profile, one after the other.
    std::string LogText() const {
        std::string all;
        for (const std::string& name : Files(profile + "/Log"))
            all += ReadAll(profile + "/Log/" + name);
        return all;
    }

    std::string root, home, profile, runtime;
    std::vector<std::string> environment;
};

}  // namespace program_user
