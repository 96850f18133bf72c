#include "document/pl7_info_profile.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <optional>

#include "document/info_xml.h"
#include "document/remove_dir_traverser.h"
#include "document/work_dir.h"

namespace player {

PL7InfoProfile* PL7InfoProfile::GetInstance() {
    static PL7InfoProfile instance;
    return &instance;
}

PL7InfoProfile::~PL7InfoProfile() { Unload(); }

bool PL7InfoProfile::Load(const wxString& path) {
    if (!wxFileName::FileExists(path)) {
        wxLogError(_("The file '%s' does not exist."), path);
        return false;
    }
    Unload();
    m_strInfoPath = path;
    // No flags: text nodes of white space alone are dropped.
    if (!m_document.Load(path, "UTF-8", wxXMLDOC_NONE)) {
        Unload();
        return false;
    }
    return IsLoaded();
}

wxXmlNode* PL7InfoProfile::FindNode(const wxString& path) const { return FindElementByPath(m_document, path); }

bool PL7InfoProfile::Save() {
    if (!IsLoaded() || m_strInfoPath.empty()) return false;
    return m_document.Save(m_strInfoPath, 2);
}

bool PL7InfoProfile::SaveIfLoaded() { return IsLoaded() ? Save() : true; }

void PL7InfoProfile::Unload() {
    if (IsLoaded()) delete m_document.DetachRoot();
}

wxString PL7InfoProfile::GetWorkDir() {
    if (m_strWorkDir.empty()) m_strWorkDir = MakeWorkDirName();
    return m_strWorkDir;
}

void PL7InfoProfile::RemoveWorkDir() {
    if (m_strWorkDir.empty()) return;
    const std::optional<wxString> folder = WorkDirToRemove(m_strWorkDir);
    if (folder) RemoveFolderTree(*folder);
}

void PL7InfoProfile::Close() {
    RemoveWorkDir();
    m_strWorkDir.clear();
    m_strFilePath.clear();
}

}  // namespace player
