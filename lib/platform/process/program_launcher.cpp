#include "program_launcher.h"

#include "child_program.h"

namespace v7::platform {

bool CProgramLauncher::Start(const std::vector<std::string>& argv) {
    // A bare name would be looked up in PATH; only a path names the program.
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return false;
    return StartProgramDetached(argv);
}

}  // namespace v7::platform
