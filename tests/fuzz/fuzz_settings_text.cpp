// The settings program's readings of outside text: any command line gives a
// start page the dialog lists, and a folder text settles in the dialog's form
// by the second save at the latest (a "./" text is taken as it is written the
// first time, so its doubled separators go only when it is saved again).

#include "folder_paths.h"
#include "fuzz_support.h"
#include "settings_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [commandLine, folder] = v7fuzz::SplitAtNul(v7fuzz::Text(data, size));

    const SettingsCommandLine read = ReadSettingsCommandLine(commandLine);
    if (!read.bHeadless) {
        size_t listed = 0;
        for (PageKind kind : PageOrder()) listed += PageIsListed(kind, read.mode) ? 1 : 0;
        V7_FUZZ_CHECK(read.mode.nStartPage >= 0);
        V7_FUZZ_CHECK(listed == 0 || static_cast<size_t>(read.mode.nStartPage) < listed);
    }

    const std::string twice =
        NormalizeFolderPathIn(NormalizeFolderPathIn(folder, "/opt/pellinord"), "/opt/pellinord");
    V7_FUZZ_CHECK(NormalizeFolderPathIn(twice, "/opt/pellinord") == twice);
    return 0;
}
