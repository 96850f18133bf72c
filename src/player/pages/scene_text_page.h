// SceneTextPage: what the "Keywords" and "Note" pages of a chapter's notebook share. Each
// shows one text of the scene being played (the keywords or the notes), follows the playing
// time, takes an edited text for one scene, and asks the frame to edit the played scene's
// text when the user double-clicks it.
#pragma once

#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "controls/click_text_control.h"
#include "document/scene_node.h"

namespace player {

class SceneTextPage : public wxPanel {
public:
    // The id both pages have; each handles the double clicks of its own text.
    static constexpr int kPageId = 10113;

    void Reload();
    void AddText(const wxString& text);
    // Replaces a stored text; shown at once when it is the navigator's current scene.
    // Nothing for a position outside the texts.
    void SetSceneText(int index, const wxString& text);
    // The first scene holding ms (StartTime <= ms < EndTime) other than the one shown
    // becomes the shown one; nothing changes when there is none.
    void OnPlayTime(int ms);

    CClickTextControl* GetText() const { return m_pText; }
    const wxArrayString& GetTexts() const { return m_texts; }
    int GetShownIndex() const { return m_nShownIndex; }
    int GetCurrentSceneId() const { return m_nCurrentSceneId; }
    int GetChapterIndex() const { return m_nChapterIndex; }

protected:
    SceneTextPage() = default;
    bool CreatePage(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                    const wxSize& size, long style, int textId);

private:
    // The scene's text this page shows.
    virtual const wxString& SceneText(const SceneNode& scene) const = 0;
    // The frame's menu item that edits that text.
    virtual int EditCommandId() const = 0;

    void ShowText(const wxString& text);
    void OnTextDoubleClick(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    template <typename Event>
    void OnSkip(Event& event) {
        event.Skip();
    }

    int m_nChapterIndex = -1;
    ScenesListNode m_scenes;
    wxArrayString m_texts;
    int m_nShownIndex = -1;
    int m_nCurrentSceneId = -1;
    CClickTextControl* m_pText = nullptr;
    wxBoxSizer* m_pSizer = nullptr;

    wxDECLARE_ABSTRACT_CLASS(SceneTextPage);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace player
