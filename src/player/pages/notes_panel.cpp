#include "pages/notes_panel.h"

#include "util/player_ids.h"

namespace player {

wxIMPLEMENT_DYNAMIC_CLASS(NotesPanel, SceneTextPage);

NotesPanel::NotesPanel(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                       const wxSize& size, long style) {
    Create(parent, chapter, id, pos, size, style);
}

bool NotesPanel::Create(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                        const wxSize& size, long style) {
    return CreatePage(parent, chapter, id, pos, size, style, kTextId);
}

int NotesPanel::EditCommandId() const { return ID_MENU_EDIT_NOTES; }

}  // namespace player
