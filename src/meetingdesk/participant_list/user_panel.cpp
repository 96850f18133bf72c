/*
 * Builds a report over a search box and decides which list the report shows. Text from the search
 * box, or a new list through SetUserList, ends in OnSearch, which gives the report either the
 * owner's full list or m_SearchResult, filled by DoSearch. m_bFiltered records which of the two is
 * on show, and CurrentList turns it back into a list, so that GetSelected and GetFocused can
 * translate the report's row numbers into ids. Both lists hold plain pointers to participants that
 * are not freed here.
 */
#include "participant_list/user_panel.h"

#include <wx/debug.h>
#include <wx/sizer.h>

#include <algorithm>

#include "participant_list/report_ctrl.h"
#include "participant_list/search_panel.h"
#include "logic/user_collection.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxUserPanel, wxPanel);

namespace {

// The file and line passed on are those of this helper, so the two strings are what tell the call
// sites apart. Execution can go on afterwards, so callers that need a valid pointer skip or return
// themselves.
void Assert(const char* function, const char* condition) {
    wxOnAssert(__FILE__, __LINE__, function, condition, static_cast<const char*>(nullptr));
}

wxString NameOf(const IUser& user) {
    wxString name;
    user.GetDisplayName(name);
    return name;
}

// An empty key matches every candidate. For the key "an", "joanna" matches with `contains`, at
// position 2, but not without it, since its first two letters are "jo".
bool Matches(const wxString& candidate, const wxString& key, bool contains) {
    if (contains) return candidate.find(key) != wxString::npos;
    return candidate.Left(key.length()) == key;
}

}  // namespace

wxUserPanel::wxUserPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name) {
    if (!Create(parent, id, pos, size, style, name))
        Assert("wxUserPanel::wxUserPanel", "Create(parent, id, pos, size, style, name)");
}

wxUserPanel::~wxUserPanel() = default;

bool wxUserPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name) {
    m_pSizer = nullptr;
    m_pReport = nullptr;
    m_pSearch = nullptr;
    m_pUsers = nullptr;
    m_bFiltered = false;
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        Assert("wxUserPanel::Create", "wxPanel::Create(parent, id, pos, size, style, name)");
        return false;
    }
    CreateControls();
    // Goes through OnSearchEvent, which calls the virtual OnSearch, so an override is reached as
    // well.
    Bind(wxEVT_SEARCH_PANEL, &wxUserPanel::OnSearchEvent, this);
    Bind(wxEVT_LEFT_DCLICK, &wxUserPanel::OnDoubleClick, this);
    return true;
}

void wxUserPanel::CreateControls() {
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pReport = new velReportCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_SIMPLE | wxTAB_TRAVERSAL, wxT("velReportCtrl"));
    m_pReport->SetSingleSelection(true);
    // Proportion 1 gives the report all spare height, while the search box, added with 0, keeps
    // its own.
    m_pSizer->Add(m_pReport, 1, wxEXPAND | wxALL, 2);
    m_pSearch = new wxSearchPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_SIMPLE | wxTAB_TRAVERSAL, wxT("wxSearchPanel"));
    m_pSizer->Add(m_pSearch, 0, wxEXPAND | wxALL, 2);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
}

wxSize wxUserPanel::DoGetBestSize() const {
    // Until CreateControls has made the sizer there is nothing to measure, so the panel's own
    // answer is used.
    return m_pSizer != nullptr ? m_pSizer->GetMinSize() : wxPanel::DoGetBestSize();
}

// Must agree with what the report was last given: a row number looked up in the other list would
// yield the id of a different participant.
const std::vector<IUser*>* wxUserPanel::CurrentList() const {
    return m_bFiltered ? &m_SearchResult : m_pUsers;
}

void wxUserPanel::SetUserList(std::vector<IUser*>* list) {
    m_pUsers = list;
    // As if the search box had sent it, so that a handler checking the
    // sender takes it.
    wxCommandEvent event(wxEVT_SEARCH_PANEL, m_pSearch != nullptr ? m_pSearch->GetId() : GetId());
    event.SetEventObject(m_pSearch);
    event.SetString(m_pSearch != nullptr ? m_pSearch->GetValue() : wxString());
    // A direct call, not a posted event: when SetUserList returns, OnSearch has already run on the
    // new list.
    OnSearch(event);
}

void wxUserPanel::OnSearch(wxCommandEvent& event) {
    if (m_pReport == nullptr) return;
    const wxString text = event.GetString();
    if (text.empty()) {
        m_pReport->SetData(m_pUsers);
        m_bFiltered = false;
        return;
    }
    // DoSearch takes a filled list as its candidates. Without this, each change of the text would
    // search only the previous matches, and deleting a letter could never bring a participant
    // back.
    m_SearchResult.clear();
    // No match is still a result: DoSearch returns 0 and the report goes empty. Only -1, nobody to
    // search, takes the other branch.
    if (DoSearch(m_SearchResult, text, true, false) >= 0) {
        m_pReport->SetData(&m_SearchResult);
        m_bFiltered = true;
    } else if (m_pReport->GetData() == &m_SearchResult) {
        // The result the report shows was just emptied: its rows and
        // selection must not outlive it.
        m_pReport->SetData(&m_SearchResult);
    }
}

// `list` is both input and output: if filled, it narrows the search to its entries, and in the end
// it holds the matches. Names and initials are searched separately, then joined and sorted.
int wxUserPanel::DoSearch(std::vector<IUser*>& list, const wxString& text, bool contains,
                          bool caseSensitive) {
    if (m_pUsers == nullptr || m_pUsers->empty()) return -1;
    const wxString key = caseSensitive ? text : text.Lower();
    const std::vector<IUser*> candidates = list.empty() ? *m_pUsers : list;
    std::vector<IUser*> found;
    for (IUser* pUser : candidates) {
        if (pUser == nullptr) {
            Assert("wxUserPanel::DoSearch", "pUser");
            continue;
        }
        const wxString name = caseSensitive ? NameOf(*pUser) : NameOf(*pUser).Lower();
        if (Matches(name, key, contains)) found.push_back(pUser);
    }
    // Copied before `list` is overwritten, so that the initials are searched among the same
    // candidates as the names.
    std::vector<IUser*> byInitials = list;
    ExtraSearchInChinese(byInitials, text, true, false);
    found.insert(found.end(), byInitials.begin(), byInitials.end());

    // Names compared once each, not on every comparison of the sort.
    std::vector<std::pair<wxString, IUser*>> named;
    named.reserve(found.size());
    for (IUser* pUser : found) named.emplace_back(NameOf(*pUser), pUser);
    // A positive compare puts the greater name first, "Bob" before "Ann". It must stay a strict >,
    // since a sort comparison may not place equal names before each other.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) > 0; });
    list.clear();
    for (const auto& entry : named)
        if (list.empty() || list.back() != entry.second) list.push_back(entry.second);
    return static_cast<int>(list.size());
}

int wxUserPanel::ExtraSearchInChinese(std::vector<IUser*>& list, const wxString& text,
                                      bool contains, bool caseSensitive) {
    if (m_pUsers == nullptr || m_pUsers->empty()) return -1;
    const wxString key = caseSensitive ? text : text.Lower();
    // A copy, since `list` is emptied next and refilled while the candidates are walked.
    const std::vector<IUser*> candidates = list.empty() ? *m_pUsers : list;
    list.clear();
    for (IUser* pUser : candidates) {
        if (pUser == nullptr) {
            Assert("wxUserPanel::ExtraSearchInChinese", "pUser");
            continue;
        }
        wxString initials = NameOf(*pUser);
        // A name without any double-byte character is left to the plain name match in DoSearch.
        // Initials "ZS" become "zs" when case is ignored and are then found by "z", "s" or "zs" if
        // `contains` is set.
        if (!ToPinyinInitials(initials)) continue;
        if (!caseSensitive) initials.MakeLower();
        if (Matches(initials, key, contains)) list.push_back(pUser);
    }
    return static_cast<int>(list.size());
}

bool wxUserPanel::SetSelection(int item) {
    return m_pReport != nullptr && m_pReport->SetSelection(item);
}

int wxUserPanel::GetSelected(std::vector<int>& ids) {
    ids.clear();
    if (m_pReport == nullptr) return 0;
    const std::vector<IUser*>* current = CurrentList();
    std::vector<int> rows;
    m_pReport->GetSelections(rows);
    for (const int row : rows) {
        if (row < 0) continue;
        // Rows come from the report and the list from this panel, so the range is checked before
        // indexing. A row past the end or a null entry is reported and left out, which makes the
        // result shorter than the selection.
        const IUser* pUser = current != nullptr && row < static_cast<int>(current->size())
                                 ? (*current)[row]
                                 : nullptr;
        if (pUser == nullptr) {
            Assert("wxUserPanel::GetSelected", "pUser");
            continue;
        }
        ids.push_back(pUser->GetId());
    }
    return static_cast<int>(ids.size());
}

int wxUserPanel::GetFocused() {
    if (m_pReport == nullptr) return -1;
    const int item = m_pReport->GetFocusedRow();
    if (item < 0) return -1;
    const std::vector<IUser*>* current = CurrentList();
    const int size = current != nullptr ? static_cast<int>(current->size()) : 0;
    if (!(item < size)) {
        Assert("wxUserPanel::GetFocused", "(item < (int)curSet.size())");
        return -1;
    }
    const IUser* pUser = (*current)[item];
    if (pUser == nullptr) {
        Assert("wxUserPanel::GetFocused", "pUser");
        return -1;
    }
    return pUser->GetId();
}

// Walks the full list even while a search is on, and compares with case. Of several participants
// with the same name the first in list order wins.
int wxUserPanel::FindUserIdByName(const wxString& name) {
    if (m_pUsers == nullptr) return 0;
    for (const IUser* pUser : *m_pUsers)
        if (pUser != nullptr && NameOf(*pUser) == name) return pUser->GetId();
    return 0;
}

void wxUserPanel::SetShowBlackList(bool show) {
    if (m_pReport != nullptr) m_pReport->SetShowBlackList(show);
}

void wxUserPanel::OnDoubleClick(wxMouseEvent& event) {
    // Mouse events, unlike command events, do not climb to the parent by themselves in wxWidgets,
    // so this one is handed over.
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(event);
}
