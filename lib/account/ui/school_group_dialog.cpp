#include "account/ui/school_group_dialog.h"

#include "account/session/login_session.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include <algorithm>

#include "account/session/server_request.h"
#include "account/ui/login_dialog_services.h"
#include "account/ui/school_group_dialog_icons.h"
#include "net/http/http_curl.h"

namespace {

constexpr char kReplyRoot[] = "Morvanex";
constexpr int kFirstQueryDelayMs = 250;
constexpr int kStepBackDelayMs = 1;

std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// The leading decimal digits of a text; false when it starts with none.
bool LeadingNumber(const wxString& text, int& value) {
    long long number = 0;
    size_t digits = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c.GetValue() - '0');
        if (number > 1000000000) break;  // far beyond any page count
        ++digits;
    }
    if (digits == 0) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool SendSchoolGroupRequest(const std::string& url, const ProxySettings& proxy,
                            std::string& response, std::string& error) {
    HttpCurl curl;
    curl.SetProxy(proxy);
    // A server that accepts and then says nothing ends the query as a failure.
    curl.SetTimeout(CLoginSession::kDefaultRequestTimeout);
    int status = 0;
    return curl.Request(url, response, status, error);
}

wxIMPLEMENT_DYNAMIC_CLASS(AddSchoolGroup, wxDialog);

wxBEGIN_EVENT_TABLE(AddSchoolGroup, wxDialog)
    EVT_INIT_DIALOG(AddSchoolGroup::OnInitDialog)
    EVT_SEARCHCTRL_SEARCH_BTN(ID_SEARCH_BOX, AddSchoolGroup::OnSearch)
    EVT_TEXT_ENTER(ID_SEARCH_BOX, AddSchoolGroup::OnSearch)
    EVT_BUTTON(ID_SEARCH, AddSchoolGroup::OnSearch)
    EVT_BUTTON(ID_ADD_ALL_RMS, AddSchoolGroup::OnAddAllRms)
    EVT_BUTTON(ID_ADD_ALL, AddSchoolGroup::OnAddAll)
    EVT_BUTTON(ID_CHOOSE, AddSchoolGroup::OnChoose)
    EVT_BUTTON(ID_UNCHOOSE, AddSchoolGroup::OnUnchoose)
    EVT_BUTTON(ID_REMOVE_ALL, AddSchoolGroup::OnRemoveAll)
    EVT_BUTTON(ID_FIRST_PAGE, AddSchoolGroup::OnFirstPage)
    EVT_BUTTON(ID_PREVIOUS_PAGE, AddSchoolGroup::OnPreviousPage)
    EVT_BUTTON(ID_NEXT_PAGE, AddSchoolGroup::OnNextPage)
    EVT_BUTTON(ID_LAST_PAGE, AddSchoolGroup::OnLastPage)
    EVT_BUTTON(ID_GO_TO_PAGE, AddSchoolGroup::OnGoToPage)
    EVT_TEXT_ENTER(ID_PAGE_BOX, AddSchoolGroup::OnGoToPage)
    EVT_BUTTON(wxID_CANCEL, AddSchoolGroup::OnCancel)
    EVT_TIMER(ID_PAGING_TIMER, AddSchoolGroup::OnPagingTimer)
    EVT_UPDATE_UI(ID_ADD_ALL, AddSchoolGroup::OnUpdateAddAll)
    EVT_UPDATE_UI(ID_CHOOSE, AddSchoolGroup::OnUpdateChoose)
    EVT_UPDATE_UI(ID_UNCHOOSE, AddSchoolGroup::OnUpdateUnchoose)
    EVT_UPDATE_UI(ID_REMOVE_ALL, AddSchoolGroup::OnUpdateRemoveAll)
    EVT_UPDATE_UI(ID_FIRST_PAGE, AddSchoolGroup::OnUpdateFirstPage)
    EVT_UPDATE_UI(ID_PREVIOUS_PAGE, AddSchoolGroup::OnUpdatePreviousPage)
    EVT_UPDATE_UI(ID_NEXT_PAGE, AddSchoolGroup::OnUpdateNextPage)
    EVT_UPDATE_UI(ID_LAST_PAGE, AddSchoolGroup::OnUpdateLastPage)
    EVT_UPDATE_UI(ID_GO_TO_PAGE, AddSchoolGroup::OnUpdateGoToPage)
    EVT_UPDATE_UI(ID_PAGE_BOX, AddSchoolGroup::OnUpdateGoToPage)
    EVT_UPDATE_UI(wxID_OK, AddSchoolGroup::OnUpdateOk)
wxEND_EVENT_TABLE()

AddSchoolGroup::AddSchoolGroup() { Init(); }

AddSchoolGroup::AddSchoolGroup(wxWindow* parent, wxWindowID id, const wxString& caption,
                               const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

AddSchoolGroup::~AddSchoolGroup() { m_pagingTimer.Stop(); }

void AddSchoolGroup::Init() { m_fnRequest = SendSchoolGroupRequest; }

bool AddSchoolGroup::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                            const wxPoint& pos, const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) {
        return false;
    }
    CreateControls();
    if (GetSizer()) {
        GetSizer()->SetSizeHints(this);  // the fitted size is also the minimum
    }
    Centre(wxBOTH);
    m_pagingTimer.SetOwner(this, ID_PAGING_TIMER);
    m_pagingTimer.StartOnce(kFirstQueryDelayMs);
    return true;
}

void AddSchoolGroup::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // Search row.
    auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(searchRow, 0, wxEXPAND | wxALL, 5);
    m_pSearchBox = new wxSearchCtrl(this, ID_SEARCH_BOX, wxEmptyString, wxDefaultPosition,
                                    wxSize(250, -1), wxTE_PROCESS_ENTER);
    searchRow->Add(m_pSearchBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pSearchButton = new wxButton(this, ID_SEARCH, wxGetTranslation("Search"));
    searchRow->Add(m_pSearchButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    searchRow->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pAddAllRmsButton = new wxButton(this, ID_ADD_ALL_RMS, wxGetTranslation("Add all RMS groups"));
    searchRow->Add(m_pAddAllRmsButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // List row.
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(listRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    m_pGroupsList = new wxListBox(this, ID_GROUPS_LIST, wxDefaultPosition, wxSize(250, 290), 0,
                                  nullptr, wxLB_EXTENDED);
    listRow->Add(m_pGroupsList, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, 5);
    auto* buttonColumn = new wxBoxSizer(wxVERTICAL);
    listRow->Add(buttonColumn, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
    buttonColumn->Add(new wxButton(this, ID_ADD_ALL, wxGetTranslation("Add all")), 0,
                      wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_pChooseButton = new wxButton(this, ID_CHOOSE, "->>");
    buttonColumn->Add(m_pChooseButton, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, 5);
    m_pUnchooseButton = new wxButton(this, ID_UNCHOOSE, "<<-");
    buttonColumn->Add(m_pUnchooseButton, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, 5);
    buttonColumn->Add(new wxButton(this, ID_REMOVE_ALL, wxGetTranslation("Remove all")), 0,
                      wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_pChosenList = new wxListBox(this, ID_CHOSEN_LIST, wxDefaultPosition, wxSize(250, 290), 0,
                                  nullptr, wxLB_EXTENDED);
    listRow->Add(m_pChosenList, 0, wxLEFT | wxRIGHT | wxTOP, 5);

    // Page row.
    const wxBitmap strip = CreatePageButtonStrip();
    auto makePageButton = [&](int id, int column) {
        auto* button = new wxBitmapButton(this, id, PageButtonFrame(strip, column, kStateNormal));
        button->SetBitmapCurrent(PageButtonFrame(strip, column, kStateHover));
        button->SetBitmapPressed(PageButtonFrame(strip, column, kStatePressed));
        button->SetBitmapDisabled(PageButtonFrame(strip, column, kStateDisabled));
        button->SetBitmapFocus(PageButtonFrame(strip, column, kStateFocused));
        return button;
    };
    auto* pageRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(pageRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 0);
    m_pFirstPageButton = makePageButton(ID_FIRST_PAGE, kPageFirst);
    pageRow->Add(m_pFirstPageButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    m_pPreviousPageButton = makePageButton(ID_PREVIOUS_PAGE, kPagePrevious);
    pageRow->Add(m_pPreviousPageButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_pNextPageButton = makePageButton(ID_NEXT_PAGE, kPageNext);
    pageRow->Add(m_pNextPageButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_pLastPageButton = makePageButton(ID_LAST_PAGE, kPageLast);
    pageRow->Add(m_pLastPageButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_pGoToPageButton = makePageButton(ID_GO_TO_PAGE, kPageGo);
    pageRow->Add(m_pGoToPageButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 5);
    pageRow->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Page")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pPageBox = new wxTextCtrl(this, ID_PAGE_BOX, wxString::Format("%d", m_nCurrentPage),
                                wxDefaultPosition, wxSize(25, 20), wxTE_RIGHT | wxTE_PROCESS_ENTER);
    pageRow->Add(m_pPageBox, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
    pageRow->Add(new wxStaticText(this, wxID_STATIC, "/"), 0,
                 wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
    m_pPageCountLabel = new wxStaticText(this, wxID_STATIC, wxString::Format("%d", m_nPageCount));
    pageRow->Add(m_pPageCountLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 5);
    pageRow->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Page(s)")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 5);
    m_pTotalLabel = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    pageRow->Add(m_pTotalLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // OK and Cancel.
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

IAccountPrompts& AddSchoolGroup::Prompts() const {
    return m_pPrompts ? *m_pPrompts : GetAccountPrompts();
}

void AddSchoolGroup::SetProxy(const ProxySettings& proxy) {
    m_proxy = proxy;
    m_proxy.nKind = 0;
}

void AddSchoolGroup::SetServerUrl(const wxString& url) { m_strServerUrl = url; }

void AddSchoolGroup::SetFlag(bool showAll) { m_bShowAll = showAll; }

bool AddSchoolGroup::IsSelected(const wxString& id) const {
    return std::any_of(m_chosenGroups.begin(), m_chosenGroups.end(),
                       [&](const SchoolGroupEntry& group) { return group.ID.CmpNoCase(id) == 0; });
}

bool AddSchoolGroup::QueryGroups(int page, int pageSize) {
    if (m_strServerUrl.empty()) {
        return false;
    }
    const wxString keyword = m_pSearchBox->GetValue();
    // In 64 bits: a page near the end of two billion groups lies beyond 32.
    const long long start = static_cast<long long>(page - 1) * pageSize;
    if (!m_strServerUrl.EndsWith("/")) {
        m_strServerUrl += "/";
    }
    std::string url = ToUtf8(m_strServerUrl) +
                      "get_school_group.php?startpos=" + std::to_string(start) +
                      "&recordcount=" + std::to_string(pageSize);
    if (!keyword.empty()) {
        url += "&keyword=" + HttpCurl::UrlEncode(ToUtf8(keyword));
    }

    std::string response;
    std::string error;
    bool sent;
    {
        auto busy = Prompts().BeginBusy(this, wxGetTranslation("Getting groups..."));
        sent = m_fnRequest(url, m_proxy, response, error);
    }
    if (!sent) {
        Prompts().ShowError(this, wxGetTranslation("Can't connect to server."));
        return false;
    }

    const wxString failed = wxGetTranslation("Communicate with server failed.");
    std::string diagnostic;
    std::unique_ptr<wxXmlDocument> document = LoadReplyDocument(response, diagnostic);
    if (!document || server_reply::NameOf(document->GetRoot()) != kReplyRoot) {
        Prompts().ShowError(this, failed);
        return false;
    }
    const wxXmlNode* root = document->GetRoot();
    // A reply without RetCode "1" is a failure, wherever RetCode stands; only
    // then is the page replaced, so that the list and its groups stay in step.
    if (server_reply::TextOf(server_reply::FindChild(root, "RetCode")) != "1") {
        Prompts().ShowError(this, failed);
        return false;
    }
    m_pGroupsList->Clear();
    m_availableGroups.clear();

    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (!server_reply::IsElement(child, "SchoolGroups")) {
            continue;
        }
        int total = 0;
        if (!server_reply::ParseDecimal(server_reply::AttributeOf(child, "total", "0"), total)) {
            Prompts().ShowError(this, failed);
            return false;
        }
        m_nTotal = total;
        m_pTotalLabel->SetLabel(wxString::Format(wxGetTranslation("Total: %d group(s)"), m_nTotal));
        if (m_nTotal <= 0) {
            m_nPageCount = 1;
            m_nCurrentPage = 1;
            m_pPageCountLabel->SetLabel("1");
            Layout();
            return true;
        }
        if (page > 1 && start >= m_nTotal) {
            // The page lies beyond the last group: step back and ask again.
            m_nCurrentPage = page - 1;
            m_pagingTimer.StartOnce(kStepBackDelayMs);
            return true;
        }
        for (const wxXmlNode* item = child->GetChildren(); item; item = item->GetNext()) {
            if (!server_reply::IsElement(item, "SchoolGroup")) {
                continue;
            }
            SchoolGroupEntry group{FromUtf8(server_reply::AttributeOf(item, "ID")),
                                   FromUtf8(server_reply::AttributeOf(item, "Name"))};
            if (!group.ID.empty() && !group.Name.empty() && !IsSelected(group.ID)) {
                m_availableGroups.push_back(group);
            }
        }
    }

    // A server total near 2^31 must not overflow on the way to the page count.
    m_nPageCount =
        pageSize < 1
            ? 1
            : static_cast<int>((static_cast<long long>(m_nTotal) + pageSize - 1) / pageSize);
    if (m_nPageCount < 1) {
        m_nPageCount = 1;
    }
    m_pPageCountLabel->SetLabel(wxString::Format("%d", m_nPageCount));
    for (const SchoolGroupEntry& group : m_availableGroups) {
        m_pGroupsList->Append(group.Name);
    }
    Layout();
    return true;
}

void AddSchoolGroup::ShowPage() {
    m_pPageBox->ChangeValue(wxString::Format("%d", m_nCurrentPage));
    QueryGroups(m_nCurrentPage, kPageSize);
}

void AddSchoolGroup::Search() {
    m_nCurrentPage = 1;
    m_pPageBox->ChangeValue("1");
    QueryGroups(1, kPageSize);
}

void AddSchoolGroup::GoToPage() {
    int number = m_nCurrentPage;
    if (LeadingNumber(m_pPageBox->GetValue(), number) && number >= 1 && number <= m_nPageCount) {
        m_nCurrentPage = number;
    }
    ShowPage();
}

void AddSchoolGroup::MoveRows(wxListBox* from, std::vector<SchoolGroupEntry>& fromGroups,
                              wxListBox* to, std::vector<SchoolGroupEntry>& toGroups, bool all) {
    std::vector<int> rows;
    if (all) {
        for (unsigned i = 0; i < from->GetCount(); ++i) rows.push_back(static_cast<int>(i));
    } else {
        wxArrayInt selections;
        from->GetSelections(selections);
        rows.assign(selections.begin(), selections.end());
        std::sort(rows.begin(), rows.end());
    }
    for (int row : rows) {
        if (row < 0 || static_cast<size_t>(row) >= fromGroups.size()) continue;
        toGroups.push_back(fromGroups[row]);
        to->Append(fromGroups[row].Name);
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || static_cast<size_t>(*it) >= fromGroups.size()) continue;
        from->Delete(static_cast<unsigned>(*it));
        fromGroups.erase(fromGroups.begin() + *it);
    }
}

void AddSchoolGroup::OnInitDialog(wxInitDialogEvent& event) {
    if (!m_bShowAll) {
        m_pAddAllRmsButton->Hide();
        Layout();
    }
    event.Skip();
}

void AddSchoolGroup::OnSearch(wxCommandEvent&) { Search(); }

void AddSchoolGroup::OnAddAllRms(wxCommandEvent&) {
    m_availableGroups.clear();
    m_pGroupsList->Clear();
    m_chosenGroups.clear();
    m_pChosenList->Clear();
    m_nCurrentPage = 1;
    m_pSearchBox->ChangeValue(wxEmptyString);
    QueryGroups(1, 0);
    if (!m_availableGroups.empty()) {
        MoveRows(m_pGroupsList, m_availableGroups, m_pChosenList, m_chosenGroups, true);
    }
}

void AddSchoolGroup::OnAddAll(wxCommandEvent&) {
    MoveRows(m_pGroupsList, m_availableGroups, m_pChosenList, m_chosenGroups, true);
}

void AddSchoolGroup::OnChoose(wxCommandEvent&) {
    MoveRows(m_pGroupsList, m_availableGroups, m_pChosenList, m_chosenGroups, false);
}

void AddSchoolGroup::OnUnchoose(wxCommandEvent&) {
    MoveRows(m_pChosenList, m_chosenGroups, m_pGroupsList, m_availableGroups, false);
}

void AddSchoolGroup::OnRemoveAll(wxCommandEvent&) {
    MoveRows(m_pChosenList, m_chosenGroups, m_pGroupsList, m_availableGroups, true);
}

void AddSchoolGroup::OnFirstPage(wxCommandEvent&) {
    m_nCurrentPage = 1;
    ShowPage();
}

void AddSchoolGroup::OnPreviousPage(wxCommandEvent&) {
    if (m_nCurrentPage > 1) --m_nCurrentPage;
    ShowPage();
}

void AddSchoolGroup::OnNextPage(wxCommandEvent&) {
    if (m_nCurrentPage < m_nPageCount) ++m_nCurrentPage;
    ShowPage();
}

void AddSchoolGroup::OnLastPage(wxCommandEvent&) {
    m_nCurrentPage = m_nPageCount;
    ShowPage();
}

void AddSchoolGroup::OnGoToPage(wxCommandEvent&) { GoToPage(); }

void AddSchoolGroup::OnCancel(wxCommandEvent&) {
    m_chosenGroups.clear();
    m_pChosenList->Clear();
    EndDialog(wxID_CANCEL);
}

void AddSchoolGroup::OnPagingTimer(wxTimerEvent&) {
    m_pagingTimer.Stop();
    ShowPage();
}

void AddSchoolGroup::OnUpdateAddAll(wxUpdateUIEvent& event) {
    event.Enable(m_pGroupsList->GetCount() > 0);
}

void AddSchoolGroup::OnUpdateChoose(wxUpdateUIEvent& event) {
    wxArrayInt selections;
    event.Enable(m_pGroupsList->GetSelections(selections) > 0);
}

void AddSchoolGroup::OnUpdateUnchoose(wxUpdateUIEvent& event) {
    wxArrayInt selections;
    event.Enable(m_pChosenList->GetSelections(selections) > 0);
}

void AddSchoolGroup::OnUpdateRemoveAll(wxUpdateUIEvent& event) {
    event.Enable(m_pChosenList->GetCount() > 0);
}

void AddSchoolGroup::OnUpdateFirstPage(wxUpdateUIEvent& event) {
    event.Enable(m_nCurrentPage != 1);
}

void AddSchoolGroup::OnUpdatePreviousPage(wxUpdateUIEvent& event) {
    event.Enable(m_nCurrentPage >= 2);
}

void AddSchoolGroup::OnUpdateNextPage(wxUpdateUIEvent& event) {
    event.Enable(m_nCurrentPage < m_nPageCount);
}

void AddSchoolGroup::OnUpdateLastPage(wxUpdateUIEvent& event) {
    event.Enable(m_nCurrentPage != m_nPageCount);
}

void AddSchoolGroup::OnUpdateGoToPage(wxUpdateUIEvent& event) { event.Enable(m_nPageCount != 1); }

void AddSchoolGroup::OnUpdateOk(wxUpdateUIEvent& event) { event.Enable(!m_chosenGroups.empty()); }
