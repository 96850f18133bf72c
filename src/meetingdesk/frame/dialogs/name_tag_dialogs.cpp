/*
 * Provides a dialog that renames a participant, a dialog that picks the name label's colours, and
 * the panel that previews those colours. Both dialogs follow one path: Create makes the window,
 * BuildControls fills it, the handlers are bound, and OnButton acts on the id it gets and then
 * closes by way of Dismiss. Nothing takes effect before Ok: the rename goes to the participant
 * list, the colours to the configuration and the frame. Until then, changes in the colour dialog
 * reach only the preview, which repaints after each setter.
 */
#include "frame/dialogs/name_tag_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "logic/core/conf_config.h"
#include "logic/frame_presentation.h"
#include "logic/participant_list_model.h"
#include "popups/program_folder.h"

namespace {

const wxColour kWindowBackground(240, 240, 240);
constexpr long kDialogStyle =
    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxTAB_TRAVERSAL;
constexpr int kBoardCells = 8;
constexpr int kLabelPoints = 16;

// Red in the low byte, then green, then blue.
int PackRgb(const wxColour& colour) {
    // For example, red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    return colour.Red() | (colour.Green() << 8) | (colour.Blue() << 16);
}

// Blends a channel with another value; a share from 0 to 1 keeps the result within a byte. The
// fraction is cut off: channel 200 at share 128/255 gives 227 against 255 and 100 against 0.
unsigned char Mix(unsigned char channel, double share, int other) {
    return static_cast<unsigned char>(channel * share + other * (1.0 - share));
}

}  // namespace

// ---- wxNameSimplePanel -----------------------------------------------------------------

wxNameSimplePanel::wxNameSimplePanel(wxWindow* parent) {
    // A constructor cannot return a failure, so a failed Create is reported as a wx assertion.
    if (!Create(parent))
        wxFAIL_COND_MSG_AT("Create(parent)", "", __FILE__, __LINE__,
                           "wxNameSimplePanel::wxNameSimplePanel");
}

bool wxNameSimplePanel::Create(wxWindow* parent) {
    // The fields are set before the window exists, so that the first paint finds usable values:
    // red on opaque white, without text.
    m_textColour = wxColour(255, 0, 0);
    m_backColour = wxColour(255, 255, 255);
    m_nAlpha = 255;
    m_strLabel.clear();
    if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                         "wxNameSimplePanel")) {
        wxFAIL_COND_MSG_AT(
            "wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE)",
            "", __FILE__, __LINE__, "wxNameSimplePanel::Create");
        return false;
    }
    // The paint handler covers the whole client area, so the system need not erase it first.
    // Together with the empty erase handler and the buffered drawing in OnPaint this prevents
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_PAINT, &wxNameSimplePanel::OnPaint, this);
    return true;
}

void wxNameSimplePanel::SetLabel(const wxString& text) {
    m_strLabel = text;
    Refresh();
}

// An invalid colour leaves the current one in place, so a caller can change one of the two by
// passing wxNullColour for the other.
void wxNameSimplePanel::SetColours(const wxColour& fore, const wxColour& back) {
    if (fore.IsOk()) m_textColour = fore;
    if (back.IsOk()) m_backColour = back;
    Refresh();
}

// Expects 0 (transparent) to 255 (opaque). Render narrows the value to a byte, so 256 would draw
// like 0.
void wxNameSimplePanel::SetAlpha(int alpha) {
    m_nAlpha = alpha;
    Refresh();
}

// Changes a copy of the panel's font; the panel's own font stays as it is. Measuring and drawing
// both come here, so they agree.
wxFont wxNameSimplePanel::LabelFont() const {
    wxFont font = GetFont();
    font.SetPointSize(kLabelPoints);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

wxSize wxNameSimplePanel::DoGetBestSize() const {
    int width = 0, height = 0;
    const wxFont font = LabelFont();
    // Room for eight wide letters plus a margin, whatever the label is. The font is passed in
    // because the panel's own font is not the one Render draws with.
    GetTextExtent("WWWWWWWW", &width, &height, nullptr, nullptr, &font);
    return wxSize(width + 10, height + 10);
}

// Shows transparency as a chequered board: the back colour is blended towards black in one half of
// the cells and towards white in the other. At alpha 255 both blends equal the back colour and the
// board vanishes; at 0 it is plain black and white.
void wxNameSimplePanel::DrawBackground(wxDC& dc, const wxRect& rect, unsigned char alpha) {
    // Without the transparent pen, every cell would get an outline.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // The cells may not reach the edges, so the whole rectangle is filled first.
    dc.DrawRectangle(rect);
    const double share = alpha / 255.0;
    const wxColour dark(Mix(m_backColour.Red(), share, 0), Mix(m_backColour.Green(), share, 0),
                        Mix(m_backColour.Blue(), share, 0));
    const wxColour light(Mix(m_backColour.Red(), share, 255), Mix(m_backColour.Green(), share, 255),
                         Mix(m_backColour.Blue(), share, 255));
    const int cellWidth = rect.width / kBoardCells;
    const int cellHeight = rect.height / kBoardCells;
    // Centres the board by sharing out what the division leaves over: a width of 100 gives cells
    // of 12, which cover 96, so the board starts 2 pixels in.
    const int left = rect.x + (rect.width % kBoardCells) / 2;
    const int top = rect.y + (rect.height % kBoardCells) / 2;
    for (int row = 0; row < kBoardCells; ++row) {
        for (int column = 0; column < kBoardCells; ++column) {
            // Row and column of equal parity take the dark blend, so the top left cell is dark.
            dc.SetBrush(wxBrush(row % 2 == column % 2 ? dark : light));
            dc.DrawRectangle(left + column * cellWidth, top + row * cellHeight, cellWidth,
                             cellHeight);
        }
    }
}

void wxNameSimplePanel::Render(wxDC& dc, const wxRect& rect) {
    DrawBackground(dc, rect, static_cast<unsigned char>(m_nAlpha));
    if (m_strLabel.empty()) return;
    dc.SetFont(LabelFont());
    dc.SetTextForeground(m_textColour);
    // Keeps the board visible around the letters instead of a filled box behind the text.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize text = dc.GetTextExtent(m_strLabel);
    // Centred by its measured size. Text wider than the panel gets a negative offset and is cut at
    // both sides.
    dc.DrawText(m_strLabel, rect.x + (rect.width - text.x) / 2,
                rect.y + (rect.height - text.y) / 2);
}

void wxNameSimplePanel::OnPaint(wxPaintEvent& /*event*/) {
    wxBufferedPaintDC dc(this);
    Render(dc, GetClientRect());
}

// ---- wxFMNameTagChange -----------------------------------------------------------------

wxFMNameTagChange::wxFMNameTagChange(int userId, IViewPresentation* presentation, wxWindow* parent,
                                     const wxString& name) {
    if (!Create(userId, presentation, parent, name))
        wxFAIL_COND_MSG_AT("Create(nUserId, pPresentation, parent, name)", "", __FILE__, __LINE__,
                           "wxFMNameTagChange::wxFMNameTagChange");
}

bool wxFMNameTagChange::Create(int userId, IViewPresentation* presentation, wxWindow* parent,
                               const wxString& name) {
    m_pPresentation = presentation;
    m_nUserId = userId;
    if (!wxFakeDialog::Create(parent, wxID_ANY, _("Information"), wxDefaultPosition, wxDefaultSize,
                              kDialogStyle, "wxFMNameTagChange")) {
        wxFAIL_COND_MSG_AT("wxFakeDialog::Create(parent, wxID_ANY, \"Information\", ...)", "",
                           __FILE__, __LINE__, "wxFMNameTagChange::Create");
        return false;
    }
    BuildControls();
    Centre(wxBOTH);
    // Bound before the name goes in, so that Ok follows the rules from the start.
    Bind(wxEVT_CHECKBOX, &wxFMNameTagChange::OnButton, this, ID_NAME_TAG_ALWAYS);
    // Binds the whole id range from Ok to Cancel, so the id of Ok must not be the larger one.
    Bind(wxEVT_BUTTON, &wxFMNameTagChange::OnButton, this, ID_NAME_TAG_OK, ID_NAME_TAG_CANCEL);
    Bind(wxEVT_TEXT, &wxFMNameTagChange::OnNameChanged, this, ID_NAME_TAG_NAME);
    Show(true);
    // SetValue sends a text event, so OnNameChanged runs at once: with an empty name the dialog
    // opens with Ok disabled.
    m_pName->SetValue(name);
    return true;
}

void wxFMNameTagChange::BuildControls() {
    SetBackgroundColour(kWindowBackground);
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pAlways = new wxCheckBox(this, ID_NAME_TAG_ALWAYS, _("Always use this display name"));
    // Starts ticked, which matches the enabled name field; OnButton keeps the two in step
    // afterwards.
    m_pAlways->SetValue(true);
    m_pSizer->Add(m_pAlways, 0, wxALIGN_CENTER | wxALL, 17);

    m_pNameRow = new wxBoxSizer(wxHORIZONTAL);
    m_pNameLabel = new wxStaticText(this, wxID_ANY, _("Display name: "));
    m_pNameRow->Add(m_pNameLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 17);
    m_pName = new wxTextCtrl(this, ID_NAME_TAG_NAME);
    m_pName->SetMaxLength(kMaxDisplayNameLength);
    m_pNameRow->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL | wxALL, 15);
    m_pSizer->Add(m_pNameRow, 0, wxEXPAND);

    m_pSizer->AddSpacer(10);
    m_pButtonRow = new wxBoxSizer(wxHORIZONTAL);
    m_pOk = new wxButton(this, ID_NAME_TAG_OK, _("Ok"));
    m_pCancel = new wxButton(this, ID_NAME_TAG_CANCEL, _("Cancel"));
    m_pButtonRow->Add(m_pOk, 0, wxALL, 5);
    m_pButtonRow->Add(m_pCancel, 0, wxALL, 5);
    m_pSizer->Add(m_pButtonRow, 0, wxALIGN_RIGHT);
    SetSizerAndFit(m_pSizer);
    // Being the default button and having the focus, Ok lets Enter accept the name as it was
    // passed in.
    m_pOk->SetDefault();
    m_pOk->SetFocus();
}

void wxFMNameTagChange::OnNameChanged(wxCommandEvent& /*event*/) {
    m_pOk->Enable(!m_pName->GetValue().empty());
}

void wxFMNameTagChange::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_NAME_TAG_ALWAYS: {
            const bool ticked = m_pAlways->GetValue();
            m_pNameLabel->Enable(ticked);
            m_pName->Enable(ticked);
            // A ticked box needs a name. Without the tick Ok is available even when the field is
            // empty, because it then asks for the original name and the field is not used.
            m_pOk->Enable(!ticked || !m_pName->GetValue().empty());
            return;
        }
        case ID_NAME_TAG_OK: {
            // The cast gives null for a null presentation and for one that is not a participant
            // list. In both cases Ok renames nobody and only closes the dialog.
            auto* list = dynamic_cast<ParticipantListPresentation*>(m_pPresentation);
            wxString name = m_pName->GetValue();
            if (name.empty() && m_pPresentation != nullptr &&
                m_nUserId == m_pPresentation->GetSelfId())
                name = meetingdesk::ConfigHolder::Instance()->GetSession().GetClientDisplayName();
            // The field's enabled state stands in for the tick, since the checkbox case above sets
            // it from there.
            if (m_pName->IsEnabled()) {
                if (list != nullptr && !name.empty()) list->SetUserName(m_nUserId, name);
            } else if (list != nullptr) {
                // The original name comes back.
                list->SetUserName(m_nUserId, wxString());
            }
            Dismiss();
            return;
        }
        // Takes in Cancel and closes without a change.
        default:
            Dismiss();
            return;
    }
}

// ---- wxFMNameTagClrSel -----------------------------------------------------------------

wxFMNameTagClrSel::wxFMNameTagClrSel(FramePresentation* presentation, wxWindow* parent,
                                     const wxColour& fore, const wxColour& back, int backAlpha) {
    if (!Create(presentation, parent, fore, back, backAlpha))
        wxFAIL_COND_MSG_AT("Create(FP, parent, fore, back, backAlpha)", "", __FILE__, __LINE__,
                           "wxFMNameTagClrSel::wxFMNameTagClrSel");
}

bool wxFMNameTagClrSel::Create(FramePresentation* presentation, wxWindow* parent,
                               const wxColour& fore, const wxColour& back, int backAlpha) {
    m_pPresentation = presentation;
    if (!wxFakeDialog::Create(parent, wxID_ANY, _("Information"), wxDefaultPosition, wxDefaultSize,
                              kDialogStyle, "wxFMNameTagClrSel")) {
        wxFAIL_COND_MSG_AT("wxFakeDialog::Create(parent, wxID_ANY, \"Information\", ...)", "",
                           __FILE__, __LINE__, "wxFMNameTagClrSel::Create");
        return false;
    }
    // The handlers are bound only later, so BuildControls itself has to bring the checkbox, the
    // enabled states and the preview in line with the values passed in.
    BuildControls(fore, back, backAlpha);
    Centre(wxBOTH);
    Show(true);
    Bind(wxEVT_CHECKBOX, &wxFMNameTagClrSel::OnButton, this, ID_NAME_TAG_TRANSPARENT);
    Bind(wxEVT_BUTTON, &wxFMNameTagClrSel::OnButton, this, ID_NAME_TAG_OK, ID_NAME_TAG_CANCEL);
    Bind(wxEVT_COLOURPICKER_CHANGED, &wxFMNameTagClrSel::OnColourChanged, this, ID_NAME_TAG_FORE,
         ID_NAME_TAG_BACK);
    return true;
}

void wxFMNameTagClrSel::BuildControls(const wxColour& fore, const wxColour& back, int backAlpha) {
    SetBackgroundColour(kWindowBackground);
    m_pSizer = new wxBoxSizer(wxVERTICAL);

    m_pHeading = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap palette;
    const wxString file = GetConferenceImageFolder() + "icon/palette.png";
    // Looking for the file first avoids the error wx logs when it is asked to load a missing one.
    // Without a usable image the heading holds just the prompt.
    if (wxFileName::FileExists(file)) palette.LoadFile(file, wxBITMAP_TYPE_PNG);
    if (palette.IsOk()) {
        m_pPalette = new wxStaticBitmap(this, wxID_ANY, palette);
        m_pPalette->SetBackgroundColour(kWindowBackground);
        m_pHeading->Add(m_pPalette, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    m_pPrompt = new wxStaticText(this, wxID_ANY,
                                 _("Please select foreground and ackground color for name label"));
    m_pPrompt->SetBackgroundColour(kWindowBackground);
    m_pHeading->Add(m_pPrompt, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pHeading->AddStretchSpacer();
    m_pSizer->Add(m_pHeading, 0, wxEXPAND | wxALL, 5);

    m_pBody = new wxBoxSizer(wxHORIZONTAL);
    m_pGrid = new wxFlexGridSizer(2, 5, 5);
    // The second column takes the extra width, so the two pickers widen with the dialog.
    m_pGrid->AddGrowableCol(1);
    m_pForeLabel = new wxStaticText(this, wxID_ANY, _("Foreground color: "));
    m_pFore = new wxColourPickerCtrl(this, ID_NAME_TAG_FORE, fore);
    m_pGrid->Add(m_pForeLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_pGrid->Add(m_pFore, 0, wxEXPAND);
    m_pBackLabel = new wxStaticText(this, wxID_ANY, _("Background color: "));
    m_pBack = new wxColourPickerCtrl(this, ID_NAME_TAG_BACK, back);
    // A backAlpha of 0 means a transparent background, for which the colour has no use; the same
    // test ticks the box below.
    m_pBackLabel->Enable(backAlpha != 0);
    m_pBack->Enable(backAlpha != 0);
    m_pGrid->Add(m_pBackLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_pGrid->Add(m_pBack, 0, wxEXPAND);
    // Fills the first cell of the third row, so that the checkbox lands in the second column under
    // the pickers.
    m_pGrid->AddSpacer(1);
    m_pTransparent = new wxCheckBox(this, ID_NAME_TAG_TRANSPARENT, _("Background Transparent"));
    m_pTransparent->SetValue(backAlpha == 0);
    m_pGrid->Add(m_pTransparent, 0, wxALIGN_CENTER_VERTICAL);
    m_pBody->Add(m_pGrid, 1, wxEXPAND | wxALL, 10);

    m_pSampleBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Sample"));
    // The preview is a child of the static box, not of the dialog, as wx advises for controls that
    // a static box surrounds.
    m_pSample = new wxNameSimplePanel(m_pSampleBox->GetStaticBox());
    m_pSample->SetColours(fore, back);
    // The preview takes the alpha exactly as given, for instance 128, until the checkbox is used;
    // from then on it is 0 or 255.
    m_pSample->SetAlpha(backAlpha);
    m_pSample->SetLabel(_("My Name"));
    m_pSampleBox->Add(m_pSample, 1, wxEXPAND | wxALL, 5);
    m_pBody->Add(m_pSampleBox, 0, wxEXPAND | wxALL, 10);
    m_pSizer->Add(m_pBody, 1, wxEXPAND);

    m_pButtonRow = new wxBoxSizer(wxHORIZONTAL);
    m_pOk = new wxButton(this, ID_NAME_TAG_OK, _("Ok"));
    m_pCancel = new wxButton(this, ID_NAME_TAG_CANCEL, _("Cancel"));
    m_pButtonRow->Add(m_pOk, 0, wxALL, 5);
    m_pButtonRow->Add(m_pCancel, 0, wxALL, 5);
    m_pSizer->Add(m_pButtonRow, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizerAndFit(m_pSizer);
    m_pOk->SetDefault();
    m_pOk->SetFocus();
}

// Serves both pickers. The null colour leaves the other half of the preview alone, because
// SetColours skips invalid colours.
void wxFMNameTagClrSel::OnColourChanged(wxColourPickerEvent& event) {
    if (event.GetId() == ID_NAME_TAG_FORE)
        m_pSample->SetColours(event.GetColour(), wxNullColour);
    else
        m_pSample->SetColours(wxNullColour, event.GetColour());
}

void wxFMNameTagClrSel::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_NAME_TAG_TRANSPARENT: {
            const bool transparent = m_pTransparent->GetValue();
            m_pBackLabel->Enable(!transparent);
            // Disabling does not clear the picker: its colour is there again when the tick is
            // removed.
            m_pBack->Enable(!transparent);
            m_pSample->SetAlpha(transparent ? 0 : 255);
            return;
        }
        case ID_NAME_TAG_OK: {
            // Without a presentation nothing is stored either; the dialog just closes.
            if (m_pPresentation != nullptr) {
                const wxColour text = m_pFore->GetColour();
                const wxColour back = m_pBack->GetColour();
                const bool transparent = m_pTransparent->GetValue();
                // The background colour is saved even when it is transparent, and only the alpha
                // tells the two apart. It is 0 or 255 here, so an in-between alpha given to Create
                // ends up as 255.
                meetingdesk::ConfigHolder::Instance()->GetGeneral().SetNameTagColours(
                    text, back, transparent ? 0 : 255);
                // The same values go to the frame right after they are stored, with the colours
                // packed into integers.
                m_pPresentation->ShowNameTag(1, PackRgb(text), PackRgb(back),
                                             transparent ? 0 : 255);
            }
            Dismiss();
            return;
        }
        // Cancel goes through the member function and not straight to Dismiss, so that the frame
        // hears of it.
        default:
            Cancel();
            return;
    }
}

void wxFMNameTagClrSel::Cancel() {
    // The frame's name-label item loses its tick.
    wxCommandEvent cancelled(wxEVT_MENU, kNameTagMenuCommand);
    cancelled.SetInt(kNameTagCancelled);
    cancelled.SetEventObject(this);
    // ProcessEvent returns only after the handlers have run, so they finish while this dialog, the
    // event's source, is still up. Dismiss therefore comes last.
    GetEventHandler()->ProcessEvent(cancelled);
    Dismiss();
}

// Closing the window counts as a cancel and sends the same event as the button.
void wxFMNameTagClrSel::OnCloseWindow() { Cancel(); }
