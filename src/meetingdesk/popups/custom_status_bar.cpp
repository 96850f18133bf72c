/*
 * Builds a status bar whose single field is covered by a panel holding an information text, a load
 * and network chart and a row of picture buttons. The text has two sources: ordinary status text,
 * shown in black, and session line events, coloured by their kind. SetNetState feeds the chart and
 * also moves the recording indicator on by one blink step, so the indicator stands still unless it
 * is called. SetRecordState chooses the indicator's frames and tooltip, and the stored state
 * decides whether a click on it travels further.
 */
#include "popups/custom_status_bar.h"

#include <wx/image.h>

#include "popups/bitmap_buttons.h"
#include "popups/chart_panel.h"
#include "popups/session_info_wnd.h"
#include "popups/program_folder.h"

#include <gtk/gtk.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxCustomStatusBar, wxStatusBar);

namespace {

// Frame 0 is idle, 1 and 2 alternate while recording, 3 and 4 while paused, and 5, 7 and 6 are the
// normal, hover and pressed pictures of a finished recording.
constexpr int kRecordFrames = 8;
constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxBORDER_NONE;  // 0x280000

// Shared by every status bar: the indicator blinks at the pace of whichever
// bar is fed.
bool g_bBlinkPhase = true;

// The bar's buttons are exactly as large as their pictures: the toolkit's
// own padding around a picture would push it out of the button, and the last
// one out of the window.
void DropButtonPadding(wxWindow* button) {
    auto* widget = static_cast<GtkWidget*>(button->GetHandle());
    // Without a native widget there is no style context to change.
    if (widget == nullptr) return;
    // The style sheet is parsed once, on the first button, and kept for the life of the process.
    // It is added to each button's own style context, so other buttons of the application keep
    // their padding.
    static GtkCssProvider* const provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            css, "button { padding: 0; margin: 0; border-width: 0; min-width: 0; min-height: 0; }",
            -1, nullptr);
        return css;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Gives an invalid bitmap when the picture is absent, so callers test IsOk. Checking for the file
// first avoids the error wxWidgets would log for a failed load. The name is appended as it is, so
// the folder must already end in a separator.
wxBitmap SkinPicture(const char* name) {
    const wxString path = GetConferenceImageFolder() + name;
    wxBitmap picture;
    if (wxFileExists(path)) picture.LoadFile(path, wxBITMAP_TYPE_PNG);
    return picture;
}

}  // namespace

wxCustomStatusBar::wxCustomStatusBar(wxWindow* parent, wxWindowID id, long style,
                                     const wxString& name) {
    const bool created = Create(parent, id, style, name);
    wxASSERT_MSG(created, "Create(parent, id, style, name)");
    (void)created;
}

void wxCustomStatusBar::SetBlinkPhase(bool phase) { g_bBlinkPhase = phase; }
bool wxCustomStatusBar::GetBlinkPhase() { return g_bBlinkPhase; }

// Kinds 3 and 4 share red; 0 and every unlisted kind are black.
wxColour wxCustomStatusBar::LineColour(int kind) {
    switch (kind) {
        case 1:
            return wxColour(0, 128, 0);
        case 2:
            return wxColour(128, 128, 0);
        case 3:
        case 4:
            return wxColour(255, 0, 0);
        default:
            return wxColour(0, 0, 0);
    }
}

// Needs m_pPanel, the button's parent. The button is one frame of the strip in size: a strip of 96
// by 22 gives a button of 24 by 22. Without a picture the button is still made, at the default
// size, so the layout and its id remain.
wxBitmapButtonEx* wxCustomStatusBar::MakeButton(int id, const char* picture,
                                                const wxString& tooltip) {
    const wxBitmap strip = SkinPicture(picture);
    const wxSize size =
        strip.IsOk() ? wxSize(strip.GetWidth() / 4, strip.GetHeight()) : wxDefaultSize;
    auto* button = new wxBitmapButtonEx(m_pPanel, id, strip, wxDefaultPosition, size,
                                        kImageButtonStyle, wxDefaultValidator, "wxBitmapButtonEx");
    button->SetToolTip(tooltip);
    DropButtonPadding(button);
    return button;
}

bool wxCustomStatusBar::Create(wxWindow* parent, wxWindowID id, long style, const wxString& name) {
    // The pointers are cleared before the base window is created, because methods such as
    // DoUpdateStatusText and PlacePanel test them to tell whether the controls exist. After a
    // failed creation they stay null.
    m_pPanel = nullptr;
    m_pSizer = nullptr;
    m_pLayoutBtn = m_pSessionBtn = m_pPreviewBtn = nullptr;
    m_pInfoText = nullptr;
    m_pChart = nullptr;
    m_pRecordBtn = nullptr;
    m_nRecordState = kRecordIdle;
    m_nRecordFrame = 0;
    if (!wxStatusBar::Create(parent, id, style, name)) {
        wxFAIL_MSG("wxStatusBar::Create(parent, id, style, name)");
        return false;
    }
    SetSize(wxDefaultCoord, wxDefaultCoord, wxDefaultCoord, kHeight);
    // A width of -1 makes the one field stretch over all the space available.
    const int widths[1] = {-1};
    const int styles[1] = {wxSB_NORMAL};
    SetFieldsCount(1, widths);
    SetStatusStyles(1, styles);

    // The indicator's eight frames, white showing the bar through. The frames
    // are cut here and added one by one: the list's own cutting of a masked
    // strip reads past the mask.
    wxImage record;
    const wxString recordPath = GetConferenceImageFolder() + "button/csb_record.png";
    // The width check ensures that the division below yields at least one pixel per frame. A strip
    // 176 wide gives frames of 22.
    if (wxFileExists(recordPath) && record.LoadFile(recordPath, wxBITMAP_TYPE_PNG) &&
        record.GetWidth() >= kRecordFrames) {
        const int width = record.GetWidth() / kRecordFrames;
        // The order matters: InitAlpha turns pixels of the mask colour already set into
        // transparent ones, and without a mask it would make the whole picture opaque. The list is
        // therefore created without masks of its own.
        record.SetMaskColour(255, 255, 255);
        record.InitAlpha();
        m_RecordImages.Create(width, record.GetHeight(), false, kRecordFrames);
        for (int i = 0; i < kRecordFrames; ++i)
            m_RecordImages.Add(
                wxBitmap(record.GetSubImage(wxRect(i * width, 0, width, record.GetHeight()))));
    }

    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel");
    m_pSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pLayoutBtn = MakeButton(ID_LAYOUT_BUTTON, "button/csb_viewsel.png", _("Switch View Layout"));
    m_pSizer->Add(m_pLayoutBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    m_pSizer->Add(0, 0, 0, wxEXPAND | wxLEFT, 20);
    // wxST_NO_AUTORESIZE keeps the label at the width the sizer gives it when the text changes. It
    // is the only item with a proportion, so it takes all the space the others leave.
    m_pInfoText =
        new wxStaticText(m_pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
    m_pSizer->Add(m_pInfoText, 1, wxEXPAND | wxALL, 1);
    m_pChart = new wxChartPanel(m_pPanel, wxID_ANY, wxDefaultPosition, wxSize(160, kHeight),
                                kPanelStyle, "wxChartPanel");
    m_pSizer->Add(m_pChart, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
    m_pSizer->Add(0, 0, 0, wxEXPAND | wxLEFT, 20);
    // Frame 0 also sets the button's size, which suits the later frames because all are cut
    // equally large.
    const wxBitmap idle =
        m_RecordImages.GetImageCount() > 0 ? m_RecordImages.GetBitmap(0) : wxBitmap();
    m_pRecordBtn = new wxBitmapButton(m_pPanel, ID_RECORD_BUTTON, idle, wxDefaultPosition,
                                      idle.IsOk() ? idle.GetSize() : wxDefaultSize, wxBORDER_NONE,
                                      wxDefaultValidator, "button");
    DropButtonPadding(m_pRecordBtn);
    m_pSizer->Add(m_pRecordBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    // The text keeps its old misspelling: translations are looked up by it.
    m_pSessionBtn =
        MakeButton(ID_SESSION_BUTTON, "button/csb_session.png", _("Show Session Infomation"));
    m_pSizer->Add(m_pSessionBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    m_pPreviewBtn =
        MakeButton(ID_PREVIEW_BUTTON, "button/csb_preview.png", _("Show Preview Window"));
    m_pSizer->Add(m_pPreviewBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    m_pPanel->SetSizer(m_pSizer);
    m_pSizer->Fit(m_pPanel);

    Bind(wxEVT_SESSION_INFO_LINE, &wxCustomStatusBar::OnSessionLine, this);
    Bind(wxEVT_SIZE, &wxCustomStatusBar::OnSize, this);
    // Bound to this id alone, so clicks on the other buttons pass by to the parent windows.
    Bind(wxEVT_BUTTON, &wxCustomStatusBar::OnRecordClick, this, ID_RECORD_BUTTON);
    // Size events sent before the handler was bound did not place the panel, so it is done once
    // here.
    PlacePanel();
    return true;
}

// Keeps the base class's width but reports the fixed height, so that layouts ask for the same
// height as Create sets.
wxSize wxCustomStatusBar::DoGetBestSize() const {
    wxSize best = wxStatusBar::DoGetBestSize();
    best.y = kHeight;
    return best;
}

void wxCustomStatusBar::PlacePanel() {
    wxRect field;
    if (m_pPanel == nullptr || !GetFieldRect(0, field)) return;
    // Across the field, but over the bar's whole height: the field's border
    // would clip the chart and the buttons, which are as high as the bar.
    field.y = 0;
    field.height = GetClientSize().y;
    m_pPanel->SetSize(field);
    // Lays the children out at once, even when the panel's size did not change and no size event
    // follows.
    m_pPanel->Layout();
}

// Afterwards the panel keeps its last position and size, since OnSize is the only caller of
// PlacePanel once Create is done.
void wxCustomStatusBar::StopFollowingSize() {
    Unbind(wxEVT_SIZE, &wxCustomStatusBar::OnSize, this);
}

void wxCustomStatusBar::OnSize(wxSizeEvent& event) {
    PlacePanel();
    event.Skip();
}

// True only when the visibility really changed. The sizer skips hidden items, so the new layout
// passes the button's space to the text or takes it back.
bool wxCustomStatusBar::ShowExtraPane(bool show) {
    if (m_pLayoutBtn == nullptr || m_pLayoutBtn->IsShown() == show) return false;
    m_pLayoutBtn->Show(show);
    m_pSizer->Layout();
    return true;
}

// A number outside the list, such as -1, gives an invalid bitmap, which removes that picture:
// passing -1 for hover and pressed leaves the normal frame in every state. The frame number is
// stored even when there is no button.
void wxCustomStatusBar::ShowRecordFrame(int normal, int hover, int pressed) {
    m_nRecordFrame = normal;
    if (m_pRecordBtn == nullptr) return;
    auto frame = [this](int n) {
        return n >= 0 && n < m_RecordImages.GetImageCount() ? m_RecordImages.GetBitmap(n)
                                                            : wxBitmap();
    };
    m_pRecordBtn->SetBitmapLabel(frame(normal));
    m_pRecordBtn->SetBitmapCurrent(frame(hover));
    m_pRecordBtn->SetBitmapPressed(frame(pressed));
}

void wxCustomStatusBar::SetNetState(int audioUploadLoss, int downloadLoss, int uploadLoss) {
    if (m_pChart) m_pChart->Update(audioUploadLoss, downloadLoss, uploadLoss);
    if (m_nRecordState != kRecording && m_nRecordState != kRecordPaused) return;
    // Recording blinks between 1 and 2, a pause between 3 and 4. The phase flips after each step,
    // so a full blink takes two calls; in other states it is left alone.
    const int first = m_nRecordState == kRecording ? 1 : 3;
    ShowRecordFrame(g_bBlinkPhase ? first : first + 1, -1, -1);
    g_bBlinkPhase = !g_bBlinkPhase;
}

void wxCustomStatusBar::SetRecordState(int state, const wxString& tooltip) {
    wxString text;
    switch (state) {
        case kRecordIdle:
            ShowRecordFrame(0, -1, -1);
            break;
        case kRecording:
            ShowRecordFrame(1, -1, -1);
            text = _("Recording");
            break;
        case kRecordPaused:
            ShowRecordFrame(3, -1, -1);
            text = _("Pause Recording");
            break;
        case kRecordComplete:
            ShowRecordFrame(5, 7, 6);
            text = _("Recording Complete");
            break;
        default:
            // An unknown state leaves the stored state, the picture and the tooltip as they were.
            return;
    }
    m_nRecordState = state;
    if (m_pRecordBtn == nullptr) return;
    // A tooltip from the caller replaces the state's own text. Idle has no text of its own, so
    // without one the old tooltip is removed.
    if (!tooltip.empty()) text = tooltip;
    if (text.empty())
        m_pRecordBtn->UnsetToolTip();
    else
        m_pRecordBtn->SetToolTip(text);
}

// The base class runs first; field 0 is then copied to the label, which covers the field. This
// also resets any colour left by a session line. SetLabelText shows an ampersand literally instead
// of taking it as a mnemonic.
void wxCustomStatusBar::DoUpdateStatusText(int number) {
    wxStatusBar::DoUpdateStatusText(number);
    if (number == 0 && m_pInfoText) {
        m_pInfoText->SetForegroundColour(LineColour(0));
        m_pInfoText->SetLabelText(GetStatusText(0));
    }
}

// Left empty so that the base class does not paint the field's text behind the panel; the label
// shows it instead.
void wxCustomStatusBar::DrawFieldText(wxDC& /*dc*/, const wxRect& /*rect*/, int /*field*/,
                                      int /*textHeight*/) {}

// Writes to the label only, so GetStatusText still returns the last ordinary status text. The
// event's integer is the kind that LineColour maps. The event is not skipped and ends here.
void wxCustomStatusBar::OnSessionLine(wxCommandEvent& event) {
    if (m_pInfoText == nullptr) return;
    m_pInfoText->SetForegroundColour(LineColour(event.GetInt()));
    m_pInfoText->SetLabelText(event.GetString());
    m_pInfoText->Refresh();
}

void wxCustomStatusBar::OnRecordClick(wxCommandEvent& event) {
    // Only a finished recording has something to offer; before that the click ends here.
    if (m_nRecordState == kRecordComplete) event.Skip();
}
