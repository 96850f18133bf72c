/*
 * Reduces Chinese text to the first pinyin letters of its characters, and provides a small search
 * field with an icon. The conversion encodes text as GBK bytes, then looks up each two-byte
 * character in the ordered first-level ranges, next in the second-level lookup, and last in the
 * GBK tables. The panel doesn't call the conversion itself: it passes each text change on as
 * wxEVT_SEARCH_PANEL, leaving the matching to whoever handles that event.
 */
#include "participant_list/search_panel.h"

#include <wx/dcclient.h>
#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/ansi_code_page.h"
#include "logic/client_utils.h"
#include "logic/pinyin_tables.h"
#include "popups/program_folder.h"

wxDEFINE_EVENT(wxEVT_SEARCH_PANEL, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxSearchPanel, wxPanel);

namespace {

// Simplified Chinese: GB2312 and its extension GBK.
constexpr unsigned kChineseCodePage = 936;

// Both ends are inclusive. The entries must stay sorted and free of overlaps, because
// GetLevel1Initial searches them by halving.
struct Level1Range {
    unsigned from;
    unsigned to;
    char letter;
};

// The GB2312 first-level characters are ordered by pinyin: one range of
// row-column codes per initial.
constexpr Level1Range kLevel1[] = {
    {1601, 1636, 'a'}, {1637, 1832, 'b'}, {1833, 2077, 'c'}, {2078, 2273, 'd'}, {2274, 2301, 'e'},
    {2302, 2432, 'f'}, {2433, 2593, 'g'}, {2594, 2786, 'h'}, {2787, 3105, 'j'}, {3106, 3211, 'k'},
    {3212, 3471, 'l'}, {3472, 3634, 'm'}, {3635, 3721, 'n'}, {3722, 3729, 'o'}, {3730, 3857, 'p'},
    {3858, 4026, 'q'}, {4027, 4085, 'r'}, {4086, 4389, 's'}, {4390, 4557, 't'}, {4558, 4683, 'w'},
    {4684, 4924, 'x'}, {4925, 5248, 'y'}, {5249, 5589, 'z'},
};

}  // namespace

// For code 2500 the search tries 'm', 'f' and 'j' before settling on 'g', whose range is 2433 to
// 2593. Codes outside the table give '?', which callers treat as "not found".
char GetLevel1Initial(unsigned code) {
    int low = 0;
    int high = static_cast<int>(std::size(kLevel1)) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (code < kLevel1[middle].from)
            high = middle - 1;
        else if (code > kLevel1[middle].to)
            low = middle + 1;
        else
            return kLevel1[middle].letter;
    }
    return '?';
}

// Each offset makes the first cell of an area index 0: 0x81 0x40 gives 129 * 191 + 64 - 24703 = 0.
// The factors are the trail values per lead byte: 191, 97 and 94. Lead bytes 0xAA to 0xAF with a
// high trail come out negative and are refused. `out` is written only on success.
bool GetGbkInitial(unsigned char lead, unsigned char trail, char& out) {
    const char* table = nullptr;
    int length = 0;
    int index = -1;
    if (lead >= 0x81 && lead <= 0xA0) {
        table = pinyin_tables::kGbkArea3;
        length = pinyin_tables::kGbkArea3Count;
        index = lead * 191 + trail - 24703;
    } else if (lead >= 0xAA && lead <= 0xFE) {
        if (trail < 0xA1) {
            table = pinyin_tables::kGbkArea4;
            length = pinyin_tables::kGbkArea4Count;
            index = lead * 97 + trail - 16554;
        } else {
            table = pinyin_tables::kGb2312Area;
            length = pinyin_tables::kGb2312AreaCount;
            index = lead * 94 + trail - 16705;
        }
    }
    if (table == nullptr || index < 0 || index >= length) return false;
    out = table[index];
    return true;
}

// Returns whether a two-byte character was met, not whether all were resolved; `out` is set either
// way. The bytes 'A', 0xB0, 0xA1 become "Aa".
bool AnsiBytesToInitials(std::string_view bytes, wxString& out) {
    wxString initials;
    bool found = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            initials += static_cast<wxChar>(lead);
            continue;
        }
        found = true;
        if (i + 1 >= bytes.size()) {
            // A lead byte without its trail: nothing more to read.
            initials += wxT('?');
            break;
        }
        const auto trail = static_cast<unsigned char>(bytes[++i]);
        // Row and column are the bytes less 0xA0, joined as decimal digits: 0xB0 0xA1 gives 17600
        // + 161 - 16160 = 1601. Lead bytes below 0xA0 make the result negative, and the 16-bit
        // cast wraps it far above the table, so the first lookup fails.
        const auto code = static_cast<unsigned>(static_cast<uint16_t>(lead * 100 + trail - 16160));
        char letter = GetLevel1Initial(code);
        if (letter == '?') {
            char level2 = 0;
            char gbk = 0;
            if (GetPinyinInitial(static_cast<int>(code), &level2))
                letter = level2;
            else if (GetGbkInitial(lead, trail, gbk))
                letter = gbk;
        }
        initials += static_cast<wxChar>(letter);
    }
    out = initials;
    return found;
}

// Replaces the text only on success. It returns false and leaves the text alone when it cannot be
// encoded or holds no two-byte character.
bool ToPinyinInitials(wxString& text) {
    // iconv rather than the C library's locale: setting the process's locale
    // here would race with every other thread that formats or converts text.
    const std::optional<std::string> bytes =
        v7::platform::EncodeAnsi(text.utf8_string(), kChineseCodePage);
    if (!bytes) return false;
    wxString initials;
    if (!AnsiBytesToInitials(*bytes, initials)) return false;
    text = initials;
    return true;
}

wxSearchPanel::wxSearchPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
    Create(parent, id, pos, size, style, name);
}

wxSearchPanel::~wxSearchPanel() {
    // The base class destroys the child windows after this body, so the field still exists here,
    // and unbinding stops it from calling into a half-destroyed panel.
    if (m_pText != nullptr) m_pText->Unbind(wxEVT_TEXT, &wxSearchPanel::OnText, this);
}

bool wxSearchPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        wxOnAssert(__FILE__, __LINE__, "wxSearchPanel::Create",
                   "wxPanel::Create(parent, id, pos, size, style, name)",
                   static_cast<const char*>(nullptr));
        return false;
    }
    CreateControls();
    // Has to follow CreateControls, which makes the field.
    m_pText->Bind(wxEVT_TEXT, &wxSearchPanel::OnText, this);
    return true;
}

void wxSearchPanel::CreateControls() {
    const wxString file = GetConferenceImageFolder() + wxT("icon/searchcb.png");
    wxBitmap icon;
    if (wxFileName::FileExists(file)) icon.LoadFile(file, wxBITMAP_TYPE_PNG);
    // A missing picture counts as zero size, so the measurements below then depend on the text
    // alone.
    const wxSize iconSize = icon.IsOk() ? icon.GetSize() : wxSize(0, 0);
    {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        const wxSize text = dc.GetTextExtent(wxT("agfhHK"));
        m_nBestWidth = text.x + iconSize.x;
        m_nBestHeight = std::max(text.y, iconSize.y);
    }
    m_pSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pIcon = new wxStaticBitmap(this, wxID_ANY, icon, wxDefaultPosition, iconSize, wxBORDER_NONE,
                                 wxT("staticBitmap"));
    m_pSizer->Add(m_pIcon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    m_pText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 15),
                             wxBORDER_NONE, wxDefaultValidator, wxT("text"));
    // The proportion of 1 gives the field all spare width, while the icon's 0 keeps it at its own
    // size.
    m_pSizer->Add(m_pText, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
}

wxString wxSearchPanel::GetValue() const {
    return m_pText != nullptr ? m_pText->GetValue() : wxString();
}

// The field's own event isn't skipped, so it ends here and outer windows see just the panel's
// event, carrying the panel's id and the field's whole current text.
void wxSearchPanel::OnText(wxCommandEvent& event) {
    wxCommandEvent search(wxEVT_SEARCH_PANEL, GetId());
    search.SetEventObject(this);
    search.SetString(event.GetString());
    GetEventHandler()->ProcessEvent(search);
}
