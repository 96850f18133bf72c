#include "pages/keywords_panel.h"

#include "util/player_ids.h"

namespace player {

wxIMPLEMENT_DYNAMIC_CLASS(KeywordsPanel, SceneTextPage);

KeywordsPanel::KeywordsPanel(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style) {
    Create(parent, chapter, id, pos, size, style);
}

bool KeywordsPanel::Create(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style) {
    return CreatePage(parent, chapter, id, pos, size, style, kTextId);
}

int KeywordsPanel::EditCommandId() const { return ID_MENU_EDIT_KEYWORDS; }

}  // namespace player
