/*
 * Lays out a three-field status bar and keeps a button at the right end of the last field.
 * ApplyWidths sets the field widths and PlaceButton then follows them, so the button is placed
 * again after a resize or a change of the extra pane. Session lines arrive as events and go to the
 * first field; a click on the button is passed to the parent as a request.
 */
#include "controls/custom_status_bar.h"

#include <wx/button.h>

#include "session_info_wnd.h"

wxDEFINE_EVENT(EVT_NETWORK_INFO_REQUEST, wxCommandEvent);

namespace {
constexpr int kExtraWidth = 160;
constexpr int kNetWidth = 220;
constexpr int kButtonWidth = 40;
}  // namespace

wxCustomStatusBar::wxCustomStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE) {
    SetFieldsCount(kFieldCount);
    ApplyWidths();
    m_pNetButton = new wxButton(this, ID_NET_BUTTON, _("Net"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_pNetButton->SetToolTip(_("Network Information"));
    Bind(wxEVT_SIZE, &wxCustomStatusBar::OnSize, this);
    Bind(wxEVT_SESSION_INFO_LINE, &wxCustomStatusBar::OnSessionLine, this);
    m_pNetButton->Bind(wxEVT_BUTTON, &wxCustomStatusBar::OnNetButton, this);
    SetNetState(0, 0, 0);
    PlaceButton();
}

void wxCustomStatusBar::ApplyWidths() {
    // In the order of the field enum. -1 takes the width the fixed fields leave; 0 collapses the
    // extra pane without renumbering the fields.
    const int widths[kFieldCount] = {-1, m_bExtraPane ? kExtraWidth : 0, kNetWidth};
    SetStatusWidths(kFieldCount, widths);
}

void wxCustomStatusBar::PlaceButton() {
    wxRect field;
    if (m_pNetButton == nullptr || !GetFieldRect(kNetField, field)) return;
    // GetRight is the last pixel inside, hence the + 1: a field from 700 to 919 puts the button at
    // 880 to 919.
    m_pNetButton->SetSize(field.GetRight() - kButtonWidth + 1, field.y, kButtonWidth, field.height);
}

void wxCustomStatusBar::SetNetState(int audioUpLoss, int downLoss, int upLoss) {
    m_strNet = wxString::Format(_("Loss A:%d%% D:%d%% U:%d%%"), audioUpLoss, downLoss, upLoss);
    SetStatusText(m_strNet, kNetField);
}

void wxCustomStatusBar::ShowExtraPane(bool show) {
    m_bExtraPane = show;
    ApplyWidths();
    SetStatusText(show ? m_strExtra : wxString(), kExtraField);
    PlaceButton();
}

void wxCustomStatusBar::SetExtraText(const wxString& text) {
    // Kept even while the pane is hidden, so ShowExtraPane can bring it back.
    m_strExtra = text;
    if (m_bExtraPane) SetStatusText(text, kExtraField);
}

void wxCustomStatusBar::OnSize(wxSizeEvent& event) {
    PlaceButton();
    // Lets the base class handle the new size as well.
    event.Skip();
}

void wxCustomStatusBar::OnSessionLine(wxCommandEvent& event) { SetStatusText(event.GetString(), kTextField); }

void wxCustomStatusBar::OnNetButton(wxCommandEvent& /*event*/) {
    wxCommandEvent request(EVT_NETWORK_INFO_REQUEST, ID_NET_BUTTON);
    request.SetEventObject(this);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(request);
}
