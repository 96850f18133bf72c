#pragma once
// ChapterDialog: the "Edit Chapters" dialog. It lists the open recording's chapters with
// their durations and offers four tools: append the chapters of another recording
// (merge), remove the selected chapter, and move the selected chapter up or down.
// Removing and merging change the document at once; moves are collected in the list and
// written when the user presses OK, as the order the list shows. After every change the
// main frame is told (11020), the navigator reloads and the frame's chapter cursor and
// jump menu follow.
//
// The merge unpacks the other recording into a work folder of its own: info.xml at
// once, the rest on a joinable thread that reports 11001 events to this dialog while an
// application-modal progress dialog shows them. The dialog stops and joins that thread
// before it goes, and a merge that never reached the document model removes its folder.

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <vector>

#include "document/pl7_info_profile.h"

class IPlaybackEngine;
class LumoraPlayerFrame;
class PlayerPrompts;
class wxAuiToolBar;
class wxListBox;
class wxProgressDialog;

class ExtractZyphFilesThread;

class ChapterDialog : public wxDialog {
public:
    enum ControlId : int {
        ID_DIALOG = 10090,
        ID_TOOLBAR = 10091,
        ID_TOOL_ADD = 10092,
        ID_TOOL_REMOVE = 10093,
        ID_TOOL_MOVE_UP = 10094,
        ID_LIST = 10095,
        ID_TOOL_MOVE_DOWN = 10096,
        ID_OK_BUTTON = 5100,
        ID_CANCEL_BUTTON = 5101,
    };
    static constexpr long kStyle =
        wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;
    // The extraction's progress and end.
    static constexpr int kExtractEventId = 11001;
    // The tools' pictures: a strip of four, 24 pixels each.
    static constexpr int kToolPicture = 24;

    // How the frame runs the dialog: ShowModal unless a test gives its own way.
    using Runner = std::function<int(ChapterDialog&)>;
    static void SetRunner(Runner runner);
    static int Run(ChapterDialog& dialog);

    ChapterDialog() = default;
    ChapterDialog(wxWindow* parent, IPlaybackEngine* engine, wxWindowID id = ID_DIALOG,
                  const wxString& caption = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxSize(400, 400), long style = kStyle);
    ~ChapterDialog() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);

    void CreateControls();
    void FillChapterList();

    // The merge's steps.
    bool ChooseMergeFile();
    bool ShowAnalysingProgress();
    void CloseProgress();
    bool ExtractInfoXml();
    bool StartExtraction();
    bool LoadMergedInfo();
    bool DeleteSelectedChapter();

    wxListBox* GetChapterList() const { return m_pChapterList; }
    wxAuiToolBar* GetToolBar() const { return m_pToolBar; }
    wxProgressDialog* GetProgressDialog() const { return m_pProgress; }
    const wxString& GetMergeSource() const { return m_strMergeSource; }
    const wxString& GetMergeWorkDir() const { return m_strMergeWorkDir; }
    void SetMergeWorkDir(const wxString& folder) { m_strMergeWorkDir = folder; }
    bool IsOrderChanged() const { return m_bOrderChanged; }
    // The chapter IDs in the order the list shows them.
    std::vector<wxString> ListedIds() const;
    // Stops the extraction thread (between entries) and joins it; nothing without one.
    void StopExtraction();
    bool IsExtracting() const;

private:
    LumoraPlayerFrame* Frame() const;
    PlayerPrompts& Prompts() const;
    void EnableTool(int id, bool enable);
    void SwapItems(int first, int second);
    // After a change of the document's chapters: 11020 to the frame, the navigator, the
    // frame's chapter cursor and jump menu, the list.
    void NotifyChapterChange();
    // The merge work folder goes when no merge will take it over any more.
    void DropMergeWorkDir();

    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);
    void OnSelect(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCommandRange(wxCommandEvent& event);

    wxProgressDialog* m_pProgress = nullptr;
    wxListBox* m_pChapterList = nullptr;
    wxString m_strMergeSource;
    wxString m_strMergeWorkDir;
    player::PL7InfoProfile m_mergedInfo;
    IPlaybackEngine* m_pEngine = nullptr;
    wxAuiToolBar* m_pToolBar = nullptr;
    bool m_bOrderChanged = false;
    std::unique_ptr<ExtractZyphFilesThread> m_pThread;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(ChapterDialog);
};
