// KeywordsPanel, the "Keywords" page of a chapter's notebook: the keywords of the scene being
// played, following the playing time; a double click on the text asks the frame to edit
// that scene's keywords.
#pragma once

#include "pages/scene_text_page.h"

namespace player {

class KeywordsPanel : public SceneTextPage {
public:
    static constexpr int kTextId = 10114;

    KeywordsPanel() = default;
    KeywordsPanel(wxWindow* parent, int chapter, wxWindowID id = kPageId,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, int chapter, wxWindowID id = kPageId,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTAB_TRAVERSAL);

    const wxArrayString& GetKeywords() const { return GetTexts(); }

private:
    const wxString& SceneText(const SceneNode& scene) const override { return scene.strKeywords; }
    int EditCommandId() const override;

    wxDECLARE_DYNAMIC_CLASS(KeywordsPanel);
};

}  // namespace player
