// The scenes of a chapter: its Scene elements, and the visitor that turns them into the
// scene page's thumbnails.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/as_node.h"

class wxImageList;

namespace player {

class wxOwnerDrawListCtrl;

class SceneNode : public IAsNode {
public:
    bool LoadFrom(wxXmlNode* element) override;

    std::uint32_t nID = 0;
    wxString strTitle;
    wxString strFile;  // the scene's picture, relative to the work folder
    std::uint32_t nSize = 0;
    std::uint32_t nStartTime = 0;  // milliseconds from the chapter's start
    std::uint32_t nEndTime = 0;    // its last millisecond; the next scene starts after it
    wxString strKeywords;
    wxString strNotes;

    // The scene's length in whole seconds as the pages show it, rounded to the nearest
    // second: a scene of 0 to 4999 ms lasts 5 s, not 4; 0 when it ends before it starts.
    int DurationSeconds() const;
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
    // For an editor that changes the scenes' texts before it writes them back.
    std::vector<SceneNode>& GetScenes() { return m_scenes; }

private:
    std::vector<SceneNode> m_scenes;
};

// The visitor that fills the scene page's list: a thumbnail of 240 x 180 for every scene
// whose picture can be read from the work folder, with its start time, its duration and its
// title. Built for one reload; the image list it fills belongs to the page.
class ScenesListNodeVisitor : public IASInfoVisitor {
public:
    static constexpr int kThumbnailWidth = 240;
    static constexpr int kThumbnailHeight = 180;

    // Without a list: BeginScenes refuses.
    ScenesListNodeVisitor() = default;
    // Fills list with thumbnails kept in images (made on first use, emptied on the next);
    // the pictures are read from the open document's work folder.
    ScenesListNodeVisitor(wxOwnerDrawListCtrl* list, std::unique_ptr<wxImageList>& images);
    ~ScenesListNodeVisitor() override;

    // Gets the image list ready for count scenes and hands it to the list; false without
    // a list, which stops the visit.
    virtual bool BeginScenes(size_t count);
    // Adds a row for the scene unless its picture is missing or unreadable.
    virtual void AddScene(const SceneNode& scene);
    // The scenes' accept, then the list lays itself out for its size.
    bool Visit(ScenesListNode& scenes) override;

    // For each row added, the position of its scene in the list visited.
    const std::vector<int>& GetRowScenes() const { return m_rowScenes; }

private:
    wxOwnerDrawListCtrl* m_pList = nullptr;             // not owned
    std::unique_ptr<wxImageList>* m_pImages = nullptr;  // the page's
    wxString m_strWorkDir;                              // with a trailing separator
    int m_nSceneIndex = 0;
    std::vector<int> m_rowScenes;
};

}  // namespace player
