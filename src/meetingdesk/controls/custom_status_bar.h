#pragma once
// The main frame's status bar: the latest session-log line, the extra pane of
// the presenter (the local video's size and rate) and the packet losses, with
// a button that asks the frame for the network information window. It listens
// to the session log window for its lines. GUI thread only.

#include <wx/statusbr.h>

class wxButton;

// Sent to the frame (id of the bar's button) when the user asks for the
// network information.
wxDECLARE_EVENT(EVT_NETWORK_INFO_REQUEST, wxCommandEvent);

class wxCustomStatusBar : public wxStatusBar {
public:
    enum { kTextField = 0, kExtraField = 1, kNetField = 2, kFieldCount = 3, ID_NET_BUTTON = 15110 };

    explicit wxCustomStatusBar(wxWindow* parent);

    // The losses in percent: audio upload, download, upload.
    void SetNetState(int audioUpLoss, int downLoss, int upLoss);
    void ShowExtraPane(bool show);
    // The text of the extra pane, shown while the pane is.
    void SetExtraText(const wxString& text);

    [[nodiscard]] bool IsExtraPaneShown() const { return m_bExtraPane; }
    [[nodiscard]] wxButton* GetNetButton() const { return m_pNetButton; }
    [[nodiscard]] const wxString& GetNetText() const { return m_strNet; }

private:
    void ApplyWidths();
    void PlaceButton();
    void OnSize(wxSizeEvent& event);
    void OnSessionLine(wxCommandEvent& event);
    void OnNetButton(wxCommandEvent& event);

    wxButton* m_pNetButton = nullptr;
    bool m_bExtraPane = false;
    wxString m_strExtra;
    wxString m_strNet;
};
