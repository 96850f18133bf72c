#pragma once
// The dialog in which an author chooses school groups of the server: the
// server's groups page by page (optionally filtered by a keyword) on the left,
// the chosen groups on the right.

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

#include "net/http/proxy_settings.h"

class wxBitmapButton;
class wxButton;
class wxListBox;
class wxSearchCtrl;
class wxStaticText;
class wxTextCtrl;
class IAccountPrompts;

// One school group of the server.
struct SchoolGroupEntry {
    wxString ID;
    wxString Name;
};

// Sends one query and hands back the reply text; false with `error` set when
// the request failed. The default goes through HttpCurl.
using SchoolGroupRequestFn = std::function<bool(const std::string& url, const ProxySettings& proxy,
                                                std::string& response, std::string& error)>;
bool SendSchoolGroupRequest(const std::string& url, const ProxySettings& proxy,
                            std::string& response, std::string& error);

class AddSchoolGroup : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(AddSchoolGroup);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_SEARCH_BOX = 10084,
        ID_ADD_ALL_RMS = 10085,
        ID_GROUPS_LIST = 10086,
        ID_CHOOSE = 10087,
        ID_UNCHOOSE = 10088,
        ID_CHOSEN_LIST = 10089,
        ID_PREVIOUS_PAGE = 10090,
        ID_NEXT_PAGE = 10091,
        ID_FIRST_PAGE = 10092,
        ID_LAST_PAGE = 10093,
        ID_GO_TO_PAGE = 10094,
        ID_SEARCH = 10095,
        ID_PAGE_BOX = 10096,
        ID_ADD_ALL = 10097,
        ID_REMOVE_ALL = 10098,
        ID_PAGING_TIMER = 1000,
    };
    static constexpr int kPageSize = 20;

    AddSchoolGroup();
    AddSchoolGroup(wxWindow* parent, wxWindowID id, const wxString& caption,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                wxTAB_TRAVERSAL);
    ~AddSchoolGroup() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                             wxTAB_TRAVERSAL);

    // The proxy of the queries; its kind is ignored (always a plain HTTP proxy).
    void SetProxy(const ProxySettings& proxy);
    // The address the query name is appended to.
    void SetServerUrl(const wxString& url);
    // Whether "Add all RMS groups" is offered.
    void SetFlag(bool showAll);
    std::vector<SchoolGroupEntry> GetSelectedGroups() const { return m_chosenGroups; }

    // Queries one page; true when the reply was taken in.
    bool QueryGroups(int page, int pageSize);
    bool IsSelected(const wxString& id) const;

    // Where replies and boxes come from; tests put their own in place.
    void SetRequestFunction(SchoolGroupRequestFn request) { m_fnRequest = std::move(request); }
    void SetPrompts(IAccountPrompts* prompts) { m_pPrompts = prompts; }

    int GetPageCount() const { return m_nPageCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    int GetTotal() const { return m_nTotal; }
    const wxString& GetServerUrl() const { return m_strServerUrl; }
    const std::vector<SchoolGroupEntry>& GetAvailableGroups() const { return m_availableGroups; }
    wxTimer& GetPagingTimer() { return m_pagingTimer; }
    wxStaticText* GetTotalLabel() const { return m_pTotalLabel; }
    wxStaticText* GetPageCountLabel() const { return m_pPageCountLabel; }

private:
    void Init();
    void CreateControls();
    IAccountPrompts& Prompts() const;
    void ShowPage();
    void Search();
    void GoToPage();
    void MoveRows(wxListBox* from, std::vector<SchoolGroupEntry>& fromGroups, wxListBox* to,
                  std::vector<SchoolGroupEntry>& toGroups, bool all);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnSearch(wxCommandEvent& event);
    void OnAddAllRms(wxCommandEvent& event);
    void OnAddAll(wxCommandEvent& event);
    void OnChoose(wxCommandEvent& event);
    void OnUnchoose(wxCommandEvent& event);
    void OnRemoveAll(wxCommandEvent& event);
    void OnFirstPage(wxCommandEvent& event);
    void OnPreviousPage(wxCommandEvent& event);
    void OnNextPage(wxCommandEvent& event);
    void OnLastPage(wxCommandEvent& event);
    void OnGoToPage(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnPagingTimer(wxTimerEvent& event);

    void OnUpdateAddAll(wxUpdateUIEvent& event);
    void OnUpdateChoose(wxUpdateUIEvent& event);
    void OnUpdateUnchoose(wxUpdateUIEvent& event);
    void OnUpdateRemoveAll(wxUpdateUIEvent& event);
    void OnUpdateFirstPage(wxUpdateUIEvent& event);
    void OnUpdatePreviousPage(wxUpdateUIEvent& event);
    void OnUpdateNextPage(wxUpdateUIEvent& event);
    void OnUpdateLastPage(wxUpdateUIEvent& event);
    void OnUpdateGoToPage(wxUpdateUIEvent& event);
    void OnUpdateOk(wxUpdateUIEvent& event);

    wxSearchCtrl* m_pSearchBox = nullptr;
    wxButton* m_pSearchButton = nullptr;
    wxButton* m_pAddAllRmsButton = nullptr;
    wxListBox* m_pGroupsList = nullptr;
    wxButton* m_pChooseButton = nullptr;
    wxButton* m_pUnchooseButton = nullptr;
    wxListBox* m_pChosenList = nullptr;
    wxBitmapButton* m_pFirstPageButton = nullptr;
    wxBitmapButton* m_pPreviousPageButton = nullptr;
    wxBitmapButton* m_pNextPageButton = nullptr;
    wxBitmapButton* m_pLastPageButton = nullptr;
    wxBitmapButton* m_pGoToPageButton = nullptr;
    wxTextCtrl* m_pPageBox = nullptr;
    wxStaticText* m_pPageCountLabel = nullptr;
    wxStaticText* m_pTotalLabel = nullptr;

    int m_nPageCount = 1;
    int m_nCurrentPage = 1;
    int m_nTotal = 0;
    ProxySettings m_proxy;
    wxString m_strServerUrl;
    bool m_bShowAll = false;
    std::vector<SchoolGroupEntry> m_availableGroups;
    std::vector<SchoolGroupEntry> m_chosenGroups;
    wxTimer m_pagingTimer;

    SchoolGroupRequestFn m_fnRequest;
    IAccountPrompts* m_pPrompts = nullptr;  // not owned; null: GetAccountPrompts()
};
