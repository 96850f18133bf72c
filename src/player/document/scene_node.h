// The scenes of a chapter: its Scene elements, and the visitor base of the player's
// scene pictures.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/as_node.h"

namespace player {

class SceneNode : public IAsNode {
public:
    bool LoadFrom(wxXmlNode* element) override;

    std::uint32_t nID = 0;
    wxString strTitle;
    wxString strFile;  // the scene's picture, relative to the work folder
    std::uint32_t nSize = 0;
    std::uint32_t nStartTime = 0;  // milliseconds from the chapter's start
    std::uint32_t nEndTime = 0;
    wxString strKeywords;
    wxString strNotes;
};

class ScenesListNode : public IAsNode {
public:
    // Appends every Scene child; false when one fails or the list is empty afterwards
    // ("Scenes" is reported then, and for a missing element).
    bool LoadFrom(wxXmlNode* element) override;
    // Hands the scenes to a ScenesListNodeVisitor: BeginScenes with their count, then
    // AddScene with each in order. Any other visitor is reported ("Failed to load
    // scenes image list!") and gives false.
    bool Accept(IASInfoVisitor& visitor) override;

    size_t GetCount() const { return m_scenes.size(); }
    const std::vector<SceneNode>& GetScenes() const { return m_scenes; }

private:
    std::vector<SceneNode> m_scenes;
};

// The visitor the scene lists of the player's pages are filled by.
class ScenesListNodeVisitor : public IASInfoVisitor {
public:
    // Gets ready for count scenes; false stops the visit.
    virtual bool BeginScenes(size_t count) = 0;
    virtual void AddScene(const SceneNode& scene) = 0;
    bool Visit(ScenesListNode& scenes) override { return scenes.Accept(*this); }
};

}  // namespace player
