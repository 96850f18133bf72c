// NotesPanel, the "Note" page of a chapter's notebook: the note of the scene being played,
// following the playing time; a double click on the text asks the frame to edit that
// scene's notes.
#pragma once

#include "pages/scene_text_page.h"

namespace player {

class NotesPanel : public SceneTextPage {
public:
    static constexpr int kTextId = 10115;

    NotesPanel() = default;
    NotesPanel(wxWindow* parent, int chapter, wxWindowID id = kPageId,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, int chapter, wxWindowID id = kPageId,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTAB_TRAVERSAL);

    const wxArrayString& GetNotes() const { return GetTexts(); }

private:
    const wxString& SceneText(const SceneNode& scene) const override { return scene.strNotes; }
    int EditCommandId() const override;

    wxDECLARE_DYNAMIC_CLASS(NotesPanel);
};

}  // namespace player
