/*
 * Answers product questions from version.ini. Each question goes through OpenVersionIni, which
 * returns a configuration or null and reports through its state argument whether the file was
 * missing or unreadable. No result is kept between calls, so an edited file counts at the next
 * question.
 */
#include "app/product_facts.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <memory>

#include "util/lms_session.h"
#include "v7_common/program_dir.h"

namespace {

enum class FileState { kMissing, kUnreadable, kRead };

// version.ini as a configuration, or why there is none.
std::unique_ptr<wxFileConfig> OpenVersionIni(FileState& state) {
    const wxString path = wxString::FromUTF8(VersionIniPath());
    if (!wxFileName::FileExists(path)) {
        state = FileState::kMissing;
        return nullptr;
    }
    wxLogNull quiet;  // an unreadable file is answered below, not in a log window
    wxFileInputStream stream(path);
    if (!stream.IsOk()) {
        state = FileState::kUnreadable;
        return nullptr;
    }
    auto config = std::make_unique<wxFileConfig>(stream, wxConvAuto());
    state = FileState::kRead;
    return config;
}

}  // namespace

std::string VersionIniPath() { return v7::common::GetProgramDir() + "/config/version.ini"; }

bool IsNetworkPublishAvailable() {
    FileState state;
    std::unique_ptr<wxFileConfig> config = OpenVersionIni(state);
    if (!config) return true;
    wxString provider;
    // A missing key gives the empty default, which differs from "zel", so publishing stays
    // offered.
    config->Read("/conference/provider", &provider, wxString());
    return provider != "zel";
}

bool IsLmsPublishAvailable() {
    FileState state;
    std::unique_ptr<wxFileConfig> config = OpenVersionIni(state);
    // The null configuration alone cannot tell a missing file from an unreadable one; only the
    // state can, and the two are answered differently here.
    if (state == FileState::kUnreadable) return false;
    return IsLmsSession();
}

bool ReadProductVersion(wxString& version, wxString& load, wxString& patch) {
    FileState state;
    std::unique_ptr<wxFileConfig> config = OpenVersionIni(state);
    if (!config) return false;
    // The reads stop at the first failure: without Load, version is already filled and patch is
    // left untouched.
    return config->Read("/lumora/Version", &version) && config->Read("/lumora/Load", &load) &&
           config->Read("/lumora/Patch", &patch);
}

bool VersionIniHasScheduler() {
    FileState state;
    std::unique_ptr<wxFileConfig> config = OpenVersionIni(state);
    return config && config->HasGroup("/scheduler");
}
