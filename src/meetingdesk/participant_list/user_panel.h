#pragma once
// The participant list with search: a report list over a search box. Its
// owner hands it the full list; while the search field holds text the list
// shows only the participants whose names, or the pinyin initials of their
// Chinese names, contain it. Selection and focus are answered by participant
// id, whichever list is shown. GUI thread only.

#include <wx/panel.h>

#include <vector>

class IUser;
class velReportCtrl;
class wxBoxSizer;
class wxSearchPanel;

class wxUserPanel : public wxPanel {
public:
    wxUserPanel() = default;
    wxUserPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = wxT("wxUserPanel"));
    ~wxUserPanel() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = wxT("wxUserPanel"));

    // The full list, the caller's; it must outlive its use here, and the
    // owner hands it in again whenever it changes. The current search text
    // is applied to it.
    virtual void SetUserList(std::vector<IUser*>* list);
    virtual bool SetSelection(int item);
    // The ids of the selected participants in selection order; their number.
    virtual int GetSelected(std::vector<int>& ids);
    // The id of the focused participant, -1 for none.
    virtual int GetFocused();
    // The first participant of the full list with exactly this name; 0 for none.
    virtual int FindUserIdByName(const wxString& name);
    // The participants of `list` (the full list when `list` is empty) whose
    // Chinese names' initials hold the text; -1 without participants.
    virtual int ExtraSearchInChinese(std::vector<IUser*>& list, const wxString& text, bool contains,
                                     bool caseSensitive);
    // Name and initials matches, in descending name order, each once; -1
    // without participants.
    virtual int DoSearch(std::vector<IUser*>& list, const wxString& text, bool contains,
                         bool caseSensitive);

    void SetShowBlackList(bool show);

    velReportCtrl* GetReport() const { return m_pReport; }
    wxSearchPanel* GetSearch() const { return m_pSearch; }
    bool IsFiltered() const { return m_bFiltered; }
    const std::vector<IUser*>* GetUserList() const { return m_pUsers; }

protected:
    wxSize DoGetBestSize() const override;
    // The search text changed (or the list was handed in again).
    virtual void OnSearch(wxCommandEvent& event);
    // The list the report shows.
    const std::vector<IUser*>* CurrentList() const;

    wxBoxSizer* m_pSizer = nullptr;
    velReportCtrl* m_pReport = nullptr;
    wxSearchPanel* m_pSearch = nullptr;
    std::vector<IUser*>* m_pUsers = nullptr;
    std::vector<IUser*> m_SearchResult;
    bool m_bFiltered = false;

private:
    void CreateControls();
    void OnSearchEvent(wxCommandEvent& event) { OnSearch(event); }
    void OnDoubleClick(wxMouseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(wxUserPanel);
};
