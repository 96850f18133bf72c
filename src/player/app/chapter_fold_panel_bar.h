#pragma once
// ChapterFoldPanelBar: the chapter pane under the left video pane. A selector at the top
// lists the open recording's chapters and under it stands the chosen chapter's notebook
// (its "Scene", "Title", "Keywords" and "Note" pages), one made for each chapter when it is
// first needed and shown one at a time. The bar follows the user's choice, the playback
// (ChapterChangedEvent, 11013 of the frame) and the navigator's notifications (11000) after
// the chapters changed, and carries the keywords dialog's edits into the pages.
//
// Positions (from 0) index the selector and the panels; IDs are the chapters' ID values.

#include <wx/choice.h>
#include <wx/panel.h>

#include <map>

#include "app/work_item_command_map.h"
#include "document/chapter_node.h"

namespace player {
class PlayerNoteBookPanel;
}

class ChapterFoldPanelBar : public wxPanel {
public:
    // The id under which the navigator tells the bar to rebuild.
    static constexpr int kNavigatorEventId = 11000;
    // The space between the selector and the panels.
    static constexpr int kPanelGap = 10;
    // The outer splitter's sash is set to the first scene row's width, at least this.
    static constexpr int kMinOuterSash = 304;

    // Sets up the members only (creation by class name).
    ChapterFoldPanelBar() = default;
    ChapterFoldPanelBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize,
                        long style = wxTAB_TRAVERSAL | wxBORDER_NONE);
    ~ChapterFoldPanelBar() override;

    // Shows the chapter with that ID; an ID no item carries changes nothing.
    void SelectChapter(int chapterId);
    // Rebuilds after the document changed: the panel of that position only, or all with -1
    // (the panels go, and only the shown chapter's is made again).
    void RefreshChapter(int position);
    void RebuildAll();
    // Makes, loads and shows the panel of one chapter, with its play-time command.
    player::PlayerNoteBookPanel* AddChapterPanel(int position);
    void RemoveChapterPanel(int position);
    void DestroyAllPanels();

    // The keywords dialog's edits for the scene at that position in the chapter at that
    // position; nothing for a chapter without a panel.
    void UpdateSceneKeywords(int position, int scene, const wxString& text);
    void UpdateSceneNotes(int position, int scene, const wxString& text);
    void UpdateSceneTitle(int position, int scene, const wxString& text);

    wxChoice* GetSelector() const { return m_pSelector; }
    const std::map<int, player::PlayerNoteBookPanel*>& GetPanels() const { return m_panels; }
    player::PlayerNoteBookPanel* GetPanel(int position) const;
    WorkItemCommandMap& GetCommandMap() { return m_commands; }
    const player::ChapterNodeList& GetChapterList() const { return m_chapters; }

private:
    void FillSelector();
    void ShowOnly(int position);
    // The outer splitter's sash from the panel's first scene row.
    void FitOuterSash(player::PlayerNoteBookPanel* panel);
    // The selector with more than one chapter; otherwise the one-chapter layout of panel.
    void LayOutForCount(player::PlayerNoteBookPanel* panel);
    void ForgetCommand(int position);
    void OnChapterChosen(wxCommandEvent& event);
    void OnCommandRange(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    player::ChapterNodeList m_chapters;
    WorkItemCommandMap m_commands;
    std::map<int, player::PlayerNoteBookPanel*> m_panels;
    wxChoice* m_pSelector = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ChapterFoldPanelBar);
    wxDECLARE_EVENT_TABLE();
};

// 11013 of the frame: the frame opened a chapter (the event's int is its ID) for playback.
class ChapterChangedEvent : public IWorkItemCommand {
public:
    explicit ChapterChangedEvent(ChapterFoldPanelBar* bar) : m_pBar(bar) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    ChapterFoldPanelBar* m_pBar;  // not owned
};

// 11020 of the frame: an editor changed the chapters; the document counts as changed.
class ChapterEditCommand : public IWorkItemCommand {
public:
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;
};
