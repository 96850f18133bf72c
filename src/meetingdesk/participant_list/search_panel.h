#pragma once
// The search box under the participant list: a search icon and a borderless
// text field. Every change of the text goes up to the parents at once as a
// wxEVT_SEARCH_PANEL command event whose string is the whole text. Beside it,
// the pinyin initials that let a Chinese name be found by the first letters
// of its syllables. GUI thread only.

#include <wx/panel.h>

#include <string_view>

class wxBoxSizer;
class wxStaticBitmap;
class wxTextCtrl;

wxDECLARE_EVENT(wxEVT_SEARCH_PANEL, wxCommandEvent);

// Replaces every Chinese character of `text` (as GB2312/GBK, code page 936)
// by the initial of its pinyin, "?" where no table knows it; other characters
// stay. True when at least one double-byte character was met; false, `text`
// unchanged, when there was none or the text has no form in the code page.
// Safe on any thread: the process's locale is never touched.
bool ToPinyinInitials(wxString& text);

// The same over bytes already in code page 936: `out` gets the initials; true
// when a double-byte character was met. A lead byte without a trail byte at
// the end gives "?" and ends the walk.
bool AnsiBytesToInitials(std::string_view bytes, wxString& out);

// The initial of a GB2312 first-level character by its row-column code
// (1601-5589, ordered by pinyin); '?' for any other code.
char GetLevel1Initial(unsigned code);

// The initial of a GBK double-byte character, a space for a code point that is
// no Chinese character; false for a lead or trail byte outside the tables.
bool GetGbkInitial(unsigned char lead, unsigned char trail, char& out);

class wxSearchPanel : public wxPanel {
public:
    wxSearchPanel() = default;
    wxSearchPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize,
                  long style = wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
                  const wxString& name = wxT("wxSearchPanel"));
    ~wxSearchPanel() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
                const wxString& name = wxT("wxSearchPanel"));

    wxString GetValue() const;
    wxTextCtrl* GetTextCtrl() const { return m_pText; }

protected:
    wxSize DoGetBestSize() const override { return wxSize(m_nBestWidth, m_nBestHeight); }

private:
    void CreateControls();
    void OnText(wxCommandEvent& event);

    wxBoxSizer* m_pSizer = nullptr;
    wxStaticBitmap* m_pIcon = nullptr;
    wxTextCtrl* m_pText = nullptr;
    int m_nBestWidth = 0;
    int m_nBestHeight = 0;

    wxDECLARE_DYNAMIC_CLASS(wxSearchPanel);
};
