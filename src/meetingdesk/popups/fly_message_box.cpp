/*
 * Builds the message box and the presenter question from plain sizers and answers them through
 * BtnsOP. A button click reaches OnButton, which lets BtnsOP store the id in a shared integer and
 * dismiss the box. A countdown at zero sends the same button event, so automatic and manual
 * answers take one path. A modal caller waits in a nested event loop and reads the integer
 * afterwards, when the box itself may already be deleted.
 */
#include "fly_message_box.h"

#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/panel.h>

#include "log_engine.h"
#include "program_folder.h"

namespace {

const wxColour kWindowBackground(240, 240, 240);

// The window needs its final size beforehand: 400x200 in a 1920x1040 client area at the origin
// lands at 760,420. The point only picks the display.
void CentreOnDisplayOf(wxWindow* window, const wxPoint& pos) {
    int index = wxDisplay::GetFromPoint(pos);
    // A point on no display gives -1, which the cast to unsigned below would turn into a huge
    // index.
    if (index == wxNOT_FOUND) index = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    const wxSize size = window->GetSize();
    window->Move(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
}

}  // namespace

wxFMMsgDlg::wxFMMsgDlg() = default;

// Create also shows the box, so it may already have been refused when the constructor returns;
// WasRefused tells.
wxFMMsgDlg::wxFMMsgDlg(wxWindow* parent, const wxString& message, const wxString& title, long style,
                       const wxPoint& pos) {
    const bool created = Create(parent, message, title, style, pos);
    wxASSERT_MSG(created, "Create(parent, message, title, style, pos)");
    (void)created;
}

// Forgets the controls without deleting them, as their parent windows own them. BuildControls
// depends on a null m_pIcon and a zero count.
void wxFMMsgDlg::Clear() {
    m_pOuterSizer = nullptr;
    m_pPanel = nullptr;
    m_pRowSizer = nullptr;
    m_pIcon = nullptr;
    m_pAnimation = nullptr;
    m_pIconBitmap = nullptr;
    m_pMessage = nullptr;
    m_pButtonSizer = nullptr;
    m_pYes = m_pNo = m_pOk = m_pCancel = nullptr;
    m_iButtonCount = 0;
    *m_pResult = 0;
}

// The first match wins, so question beats warning and warning beats error; a style with no icon
// bit gets the information art.
wxString wxFMMsgDlg::IconArtFor(long style) {
    if (style & wxICON_QUESTION) return wxART_QUESTION;
    if (style & wxICON_WARNING) return wxART_WARNING;
    if (style & wxICON_ERROR) return wxART_ERROR;
    return wxART_INFORMATION;
}

bool wxFMMsgDlg::Create(wxWindow* parent, const wxString& message, const wxString& title,
                        long style, const wxPoint& pos) {
    Clear();
    if (!wxFakeDialog::Create(
            parent, wxID_ANY, title, pos, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxTAB_TRAVERSAL,
            "wxFMMsgDlg")) {
        wxFAIL_MSG(
            "wxFakeDialog::Create(parent, wxID_ANY, title, pos, wxDefaultSize, style, \"wxFMMsgDlg\")");
        return false;
    }
    // Must come before the centring, which uses the size that BuildControls fits.
    BuildControls(message, style);
    // With a parent, this centring overrides `pos`; without one, `pos` still selects the display.
    if (parent) {
        Centre(wxBOTH);
    } else {
        CentreOnDisplayOf(this, pos);
    }
    Bind(wxEVT_BUTTON, &wxFMMsgDlg::OnButton, this, ID_FLY_YES, ID_FLY_CANCEL);
    // The result is not passed on: a refused box also makes Create return true.
    Show(true);
    return true;
}

void wxFMMsgDlg::BuildControls(const wxString& message, long style) {
    SetBackgroundColour(kWindowBackground);
    m_pOuterSizer = new wxBoxSizer(wxVERTICAL);
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxTAB_TRAVERSAL);
    m_pPanel->SetBackgroundColour(*wxWHITE);
    m_pRowSizer = new wxBoxSizer(wxHORIZONTAL);

    // The busy bit takes precedence, and the icon bits are then not looked at.
    if (style & wxFM_BUSY) {
        m_pAnimation = new wxAnimationCtrl(m_pPanel, wxID_ANY, wxNullAnimation, wxDefaultPosition,
                                           wxSize(32, 32));
        m_pAnimation->SetBackgroundColour(*wxWHITE);
        const wxString file = GetConferenceImageFolder() + "icon/wait.gif";
        if (wxFileName::FileExists(file)) m_pAnimation->LoadFile(file, wxANIMATION_TYPE_ANY);
        m_pIcon = m_pAnimation;
    } else {
        const wxBitmap bitmap =
            wxArtProvider::GetBitmap(IconArtFor(style), wxART_MESSAGE_BOX, wxSize(32, 32));
        if (bitmap.IsOk()) {
            m_pIconBitmap =
                new wxStaticBitmap(m_pPanel, wxID_ANY, bitmap, wxDefaultPosition, wxSize(32, 32));
            m_pIconBitmap->SetBackgroundColour(*wxWHITE);
            m_pIcon = m_pIconBitmap;
        }
    }
    // Null when the art provider had no bitmap; the row then starts with the message.
    if (m_pIcon) m_pRowSizer->Add(m_pIcon, 0, wxALIGN_CENTER | wxLEFT, 15);

    m_pMessage = new wxStaticText(m_pPanel, wxID_ANY, message);
    m_pMessage->SetBackgroundColour(*wxWHITE);
    m_pRowSizer->Add(m_pMessage, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    m_pPanel->SetSizer(m_pRowSizer);
    m_pRowSizer->Fit(m_pPanel);
    m_pOuterSizer->Add(m_pPanel, 1, wxEXPAND);

    m_pButtonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pButtonSizer->AddStretchSpacer();
    wxButton* first = nullptr;
    // Buttons appear in the order of the calls, and the first one made gets the focus: wxNO |
    // wxCANCEL gives No and Cancel, a count of 2 and the focus on No.
    auto add = [&](int id, const wxString& label) {
        auto* button = new wxButton(this, id, label);
        m_pButtonSizer->Add(button, 0, wxALL, 5);
        ++m_iButtonCount;
        if (!first) first = button;
        return button;
    };
    // A style without any button bit still gets Ok, so the box can be answered.
    if (style & (wxYES | wxOK | wxNO | wxCANCEL)) {
        if (style & wxYES) m_pYes = add(ID_FLY_YES, _("Yes"));
        if (style & wxNO) m_pNo = add(ID_FLY_NO, _("No"));
        if (style & wxOK) m_pOk = add(ID_FLY_OK, _("Ok"));
        if (style & wxCANCEL) m_pCancel = add(ID_FLY_CANCEL, _("Cancel"));
    } else {
        m_pOk = add(ID_FLY_OK, _("Ok"));
    }
    if (first) first->SetFocus();
    m_pOuterSizer->Add(m_pButtonSizer, 0, wxEXPAND);
    SetSizer(m_pOuterSizer);
    m_pOuterSizer->Fit(this);
}

// Null for an unknown id and also for a button the style left out.
wxButton* wxFMMsgDlg::GetButton(int id) const {
    switch (id) {
        case ID_FLY_YES:
            return m_pYes;
        case ID_FLY_NO:
            return m_pNo;
        case ID_FLY_OK:
            return m_pOk;
        case ID_FLY_CANCEL:
            return m_pCancel;
        default:
            return nullptr;
    }
}

// Dismiss hides through this override too, so answering a busy box stops its animation.
bool wxFMMsgDlg::Show(bool show) {
    if (m_pAnimation) {
        if (show) {
            m_pAnimation->Play();
        } else {
            m_pAnimation->Stop();
        }
    }
    return wxFakeDialog::Show(show);
}

void wxFMMsgDlg::OnButton(wxCommandEvent& event) {
    BtnsOP(event.GetId());
    // Lets further handlers see the click; the box still exists here because Dismiss defers its
    // deletion.
    event.Skip();
}

bool wxFMMsgDlg::BtnsOP(int buttonId) {
    *m_pResult = buttonId;
    // The answer is stored before Dismiss, whose hide ends the countdown and releases a modal
    // caller. The range test relies on the four ids being consecutive.
    if (buttonId >= ID_FLY_YES && buttonId <= ID_FLY_CANCEL) {
        Dismiss();
    } else {
        wxFAIL_MSG("false");
    }
    return true;
}

void wxFMMsgDlg::StartAutoClose(int seconds, int commandId, bool modal) {
    // The new timer is constructed before SetAutoCloseTimer drops the old one, so without this
    // line both would briefly be bound to the box.
    SetAutoCloseTimer(nullptr);
    // A refused box is already due for destruction and was never shown, so no later hide could be
    // counted on to end a loop.
    if (WasRefused()) return;
    // The constructor makes the first tick itself: 3 seconds show 3, 2, 1 and click on the fourth
    // tick. With 0 the click happens inside the constructor; a negative value finishes without a
    // click, and RunLoop then returns at once.
    SetAutoCloseTimer(std::make_unique<HxAutoCloseTimer>(this, seconds, commandId));
    if (modal) {
        // The box may be gone when the loop returns; nothing of it is used after.
        wxGUIEventLoop loop;
        GetAutoCloseTimer()->RunLoop(&loop);
    }
}

int wxFMMsgDlg::ShowModalResult(int seconds, int commandId, bool modal) {
    // Copied before the loop, since m_pResult is a member and may be gone with the box afterwards.
    const std::shared_ptr<int> result = m_pResult;
    StartAutoClose(seconds, commandId, modal);
    // Without `modal` this is normally still 0, unless a countdown of 0 has already clicked.
    return *result;
}

wxFMMsgDlg* ShowFlyMessageBox(wxWindow* parent, const wxString& message, const wxString& title,
                              long style, int x, int y) {
    // Logged before the box is made, so the message is recorded even when the box is refused.
    HxLogWriteText(kHxLogFailure, "flywindow", 1758, message);
    return new wxFMMsgDlg(parent, message, title, style, wxPoint(x, y));
}

int ShowFlyMessageBoxModal(bool modal, int seconds, int commandId, wxWindow* parent,
                           const wxString& message, const wxString& title, long style, int x,
                           int y) {
    // Not deleted here, as the box destroys itself; a refused one yields 0, just like a closed
    // one.
    auto* box = new wxFMMsgDlg(parent, message, title, style, wxPoint(x, y));
    return box->ShowModalResult(seconds, commandId, modal);
}

// Only builds and shows the question; the derived class's BtnsOP decides what an answer does,
// including whether it dismisses the box.
bool wxFMRobPresenter::Create(wxWindow* parent) {
    if (!wxFakeDialog::Create(
            parent, wxID_ANY, _("Information"), wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxTAB_TRAVERSAL,
            "wxFMRobPresenter")) {
        wxFAIL_MSG("wxFakeDialog::Create(parent, wxID_ANY, \"Information\", ...)");
        return false;
    }
    SetBackgroundColour(kWindowBackground);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxBORDER_NONE | wxTAB_TRAVERSAL);
    panel->SetBackgroundColour(*wxWHITE);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxString file = GetConferenceImageFolder() + "icon/tip_info_small.png";
    wxBitmap picture;
    if (wxFileName::FileExists(file)) picture.LoadFile(file, wxBITMAP_TYPE_PNG);
    // A missing or unreadable picture is left out, and the text moves to the start of the row.
    if (picture.IsOk()) {
        auto* bitmap = new wxStaticBitmap(panel, wxID_ANY, picture);
        bitmap->SetBackgroundColour(*wxWHITE);
        row->Add(bitmap, 0, wxALIGN_CENTER | wxLEFT, 15);
    }
    auto* text =
        new wxStaticText(panel, wxID_ANY,
                         _("This function requires Presenter's right. \nYou will take over the "
                           "presentation. Do you want to continue?"));
    text->SetBackgroundColour(*wxWHITE);
    row->Add(text, 1, wxLEFT | wxRIGHT, 10);
    panelSizer->Add(row, 0, wxALL, 25);
    panelSizer->AddSpacer(10);
    // The tick is not read here; the fixed id lets a derived class find the box.
    panelSizer->Add(
        new wxCheckBox(panel, ID_DONT_SHOW_AGAIN, _("Don't show this message next time")), 0,
        wxLEFT | wxRIGHT | wxBOTTOM, 10);
    panel->SetSizer(panelSizer);
    outer->Add(panel, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* yes = new wxButton(this, ID_FLY_YES, _("Yes"));
    buttons->Add(yes, 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_FLY_NO, _("No")), 0, wxALL, 5);
    outer->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(outer);
    yes->SetFocus();
    Centre(wxBOTH);
    Show(true);
    // BtnsOP should leave deletion to the deferred Dismiss, because the click is still being
    // dispatched when it returns.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& event) {
            BtnsOP(event.GetId());
            event.Skip();
        },
        ID_FLY_YES, ID_FLY_NO);
    return true;
}
