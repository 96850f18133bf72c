#include "program_folder.h"

#include <wx/filename.h>

#include <mutex>
#include <string>

#include "v7_common/program_dir.h"

namespace {

std::mutex g_mutex;           // guards the two texts below
std::string g_strProgramDir;  // the program folder the cached answer is for
wxString g_strProgramFolder;  // the cached answer

wxString WorkOut(const std::string& programDir) {
    wxFileName parent = wxFileName::DirName(wxString::FromUTF8(programDir));
    if (parent.GetDirCount() > 0) {
        parent.RemoveLastDir();
        const wxString mini = parent.GetPath() + "/quorlith_Mini";
        if (wxFileName::DirExists(mini)) return mini;
    }
    return wxString::FromUTF8(programDir);
}

}  // namespace

wxString GetProgramFolder() {
    const std::string programDir = v7::common::GetProgramDir();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_strProgramFolder.empty() || programDir != g_strProgramDir) {
        g_strProgramDir = programDir;
        g_strProgramFolder = WorkOut(programDir);
    }
    return g_strProgramFolder;
}

wxString GetConferenceImageFolder() { return GetProgramFolder() + "/skin/images/conference/"; }
