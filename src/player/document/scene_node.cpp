/*
 * Fills scenes from the children of their XML elements, hands the finished list to a visitor and
 * derives a scene's length in seconds from its two times.
 */
#include "document/scene_node.h"

#include <wx/intl.h>
#include <wx/log.h>

#include "document/node_reading.h"

namespace player {

using detail::ReadRequiredNumber;
using detail::ReadRequiredText;
using detail::ReportMissingNode;

bool SceneNode::LoadFrom(wxXmlNode* element) {
    m_pElement = element;
    if (!element) {
        ReportMissingNode("Scene");
        return false;
    }
    wxXmlNode* first = element->GetChildren();
    // The chain stops at the first missing child, so one report is made and the fields after it
    // are not read. A number that is present but unreadable becomes 0 and does not fail the scene.
    return ReadRequiredNumber(first, "ID", "Scene/ID", nID) &&
           ReadRequiredText(first, "Title", "Scene/Title", strTitle) &&
           ReadRequiredText(first, "File", "Scene/File", strFile) &&
           ReadRequiredNumber(first, "Size", "Scene/Size", nSize) &&
           ReadRequiredNumber(first, "StartTime", "Scene/StartTime", nStartTime) &&
           ReadRequiredNumber(first, "EndTime", "Scene/EndTime", nEndTime) &&
           ReadRequiredText(first, "Keywords", "Scene/Keywords", strKeywords) &&
           ReadRequiredText(first, "Notes", "Scene/Notes", strNotes);
}

bool ScenesListNode::LoadFrom(wxXmlNode* element) {
    if (!element) {
        ReportMissingNode("Scenes");
        return false;
    }
    m_pElement = element;
    // One scene that fails makes the whole list fail.
    if (!detail::LoadNodes(element->GetChildren(), "Scene", m_scenes,
                           detail::FailedChild::StopsTheList)) {
        return false;
    }
    if (m_scenes.empty()) {
        ReportMissingNode("Scenes");
        return false;
    }
    return true;
}

bool ScenesListNode::Accept(IASInfoVisitor& visitor) {
    auto* scenesVisitor = dynamic_cast<ScenesListNodeVisitor*>(&visitor);
    if (!scenesVisitor) {
        wxLogError(_("Failed to load scenes image list!"));
        return false;
    }
    // The visitor learns the count before the first scene and may decline here.
    if (!scenesVisitor->BeginScenes(m_scenes.size())) return false;
    for (const SceneNode& scene : m_scenes) scenesVisitor->AddScene(scene);
    return true;
}

int SceneNode::DurationSeconds() const {
    // The unsigned subtraction below would wrap to a huge length.
    if (nEndTime < nStartTime) return 0;
    // Rounds to the nearest second: 1499 ms gives 1999 / 1000 = 1, 1500 ms gives 2.
    return static_cast<int>((std::uint64_t(nEndTime) - nStartTime + 500) / 1000);
}

}  // namespace player
