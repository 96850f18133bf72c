// NotesPanel, the "Note" page of a chapter's notebook: the note of the scene being played,
// following the playing time; a double click on the text asks the frame to edit that
// scene's notes.
#pragma once

#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "controls/click_text_control.h"
#include "document/scene_node.h"

namespace player {

class NotesPanel : public wxPanel {
public:
    static constexpr int kPageId = 10113;
    static constexpr int kTextId = 10115;

    NotesPanel() = default;
    NotesPanel(wxWindow* parent, int chapter, wxWindowID id = kPageId, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, int chapter, wxWindowID id = kPageId, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    void Reload();
    void AddText(const wxString& note);
    // Replaces a stored note; shown at once when it is the navigator's current scene.
    void SetSceneText(int index, const wxString& note);
    void OnPlayTime(int ms);

    CClickTextControl* GetText() const { return m_pText; }
    const wxArrayString& GetNotes() const { return m_notes; }
    int GetShownIndex() const { return m_nShownIndex; }
    int GetCurrentSceneId() const { return m_nCurrentSceneId; }

private:
    void CreateControls();
    void ShowNote(const wxString& note);
    void OnTextDoubleClick(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    template <typename Event>
    void OnSkip(Event& event) {
        event.Skip();
    }

    int m_nChapterIndex = -1;
    ScenesListNode m_scenes;
    wxArrayString m_notes;
    int m_nShownIndex = -1;
    int m_nCurrentSceneId = -1;
    CClickTextControl* m_pText = nullptr;
    wxBoxSizer* m_pSizer = nullptr;

    wxDECLARE_DYNAMIC_CLASS(NotesPanel);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace player
