#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "controls/owner_draw_list.h"
#include "document/pl7_info_profile.h"
#include "document/scene_node.h"
#include "document/work_dir.h"
#include "util/player_helpers.h"

namespace player {

ScenesListNodeVisitor::ScenesListNodeVisitor(wxOwnerDrawListCtrl* list,
                                             std::unique_ptr<wxImageList>& images)
    : m_pList(list),
      m_pImages(&images),
      m_strWorkDir(PL7InfoProfile::GetInstance()->GetWorkDir() + wxFILE_SEP_PATH) {}

ScenesListNodeVisitor::~ScenesListNodeVisitor() = default;

bool ScenesListNodeVisitor::BeginScenes(size_t count) {
    m_nSceneIndex = 0;
    m_rowScenes.clear();
    if (!m_pImages) return false;
    if (*m_pImages) {
        (*m_pImages)->RemoveAll();
    } else {
        *m_pImages = std::make_unique<wxImageList>(kThumbnailWidth, kThumbnailHeight, true,
                                                   static_cast<int>(count));
    }
    if (!m_pList) return false;
    m_pList->SetImageList(m_pImages->get());
    return true;
}

void ScenesListNodeVisitor::AddScene(const SceneNode& scene) {
    const int index = m_nSceneIndex++;
    if (!m_pList || !m_pImages || !*m_pImages || scene.strFile.empty()) return;
    // A picture the description places outside the work folder counts as missing.
    const std::optional<wxString> path = ResolveInWorkDir(m_strWorkDir, scene.strFile);
    if (!path || !wxFileExists(*path)) return;
    wxImage picture;
    {
        wxLogNull quiet;  // an unreadable picture leaves the scene out, as a missing one does
        if (!picture.LoadFile(*path, wxBITMAP_TYPE_ANY) || !picture.IsOk()) return;
    }
    (*m_pImages)
        ->Add(wxBitmap(picture.Scale(kThumbnailWidth, kThumbnailHeight, wxIMAGE_QUALITY_NORMAL)));

    const int duration = scene.DurationSeconds();
    wxArrayString texts;
    texts.Add(FormatPlayTime(int(scene.nStartTime / 1000)));
    texts.Add(wxString::Format(_("Duration: %s"), FormatPlayTime(duration) + " "));
    texts.Add(scene.strTitle);
    m_rowScenes.push_back(index);
    m_pList->AddScene(texts);
}

bool ScenesListNodeVisitor::Visit(ScenesListNode& scenes) {
    const bool visited = scenes.Accept(*this);
    if (m_pList) m_pList->LayOutList();
    return visited;
}

}  // namespace player
