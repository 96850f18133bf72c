/*
 * Runs the floating window that stays on top at the top edge of the screen while the local user
 * shares it. Create builds the controls, binds their events and records the home position; from
 * then on OnAniTimer moves the window through shown, sliding and collapsed by watching the
 * pointer. UpdateRequestList refills the user list and drives the request count, animation and
 * sound. The user's choices go out through the presentation pointer, which the handlers test for
 * null. Closing by its own button and closing by the owner both end in CloseTip, which acts only
 * once.
 */
#include "frame/data_panel/screen_share_tip_wnd.h"

#include <wx/animate.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "popups/bitmap_buttons.h"
#include "frame/data_panel/render_pages.h"
#include "platform/sound/sound_player.h"
#include "logic/misc_panel_presentation.h"
#include "logic/user_collection.h"
#include "popups/program_folder.h"

namespace {

// A missing file gives an invalid bitmap without a load attempt.
wxBitmap LoadPicture(const char* file) {
    wxBitmap bitmap;
    const wxString path = GetConferenceImageFolder() + file;
    if (wxFileExists(path)) bitmap.LoadFile(path, wxBITMAP_TYPE_PNG);
    return bitmap;
}

wxString NoRequestText() { return _("No user is asking to control your screen"); }

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxScrShareTipWnd, wxFrame);

wxScrShareTipWnd::wxScrShareTipWnd() = default;

wxScrShareTipWnd::wxScrShareTipWnd(MiscPanelPresentation* presentation) {
    if (!Create(presentation))
        wxFAIL_MSG("wxScrShareTipWnd::wxScrShareTipWnd: Create(presentation)");
}

wxScrShareTipWnd::~wxScrShareTipWnd() {
    m_AniTimer.Stop();
    if (m_Sound) m_Sound->Stop();
}

bool wxScrShareTipWnd::Create(MiscPanelPresentation* presentation) {
    // Created without a parent, so no other window takes it down; CloseTip has to call Destroy.
    if (!wxAniWindow::Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP, "wxScrShareTipWnd")) {
        wxFAIL_MSG("wxScrShareTipWnd::Create");
        return false;
    }
    m_pPresentation = presentation;
    BuildContents();
    Bind(wxEVT_TOGGLEBUTTON, &wxScrShareTipWnd::OnButton, this, ID_PIN);
    Bind(wxEVT_BUTTON, &wxScrShareTipWnd::OnButton, this, ID_CLOSE);
    // Binds the whole id range from the stop link to the take-back link. OnLink treats every id in
    // it other than ID_STOP_LINK as take-back, so a new id must not fall in between.
    Bind(wxEVT_HYPERLINK, &wxScrShareTipWnd::OnLink, this, ID_STOP_LINK, ID_TAKE_BACK_LINK);
    Bind(wxEVT_COMBOBOX, &wxScrShareTipWnd::OnGrant, this, ID_USERS);
    Bind(wxEVT_CHECKBOX, &wxScrShareTipWnd::OnMark, this, ID_MARK);
    // At the top edge, in the middle.
    CentreOnScreen(wxHORIZONTAL);
    Move(GetPosition().x, 0);
    // Sliding changes only the vertical position; OnAniTimer returns to these coordinates when the
    // pointer comes back.
    m_iHomeX = GetPosition().x;
    m_iHomeY = GetPosition().y;
    return true;
}

void wxScrShareTipWnd::BuildContents() {
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    m_pTitle = new wxStaticText(m_pPanel, wxID_ANY, _("You are sharing your screen"));
    m_pPinBtn = new wxBitmapToggleButtonEx(m_pPanel, ID_PIN, LoadPicture("button/pin.png"));
    m_pPinBtn->SetToggleState(true);
    m_pPinBtn->SetToolTip(_("Unlock"));
    m_pCloseBtn = new wxBitmapButtonEx(m_pPanel, ID_CLOSE, LoadPicture("button/close.png"),
                                       wxDefaultPosition, wxDefaultSize, kImageButtonStyle);
    m_pCloseBtn->SetToolTip(_("Close Screen Sharing"));
    titleRow->Add(m_pTitle, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    titleRow->Add(m_pPinBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    titleRow->Add(m_pCloseBtn, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sizer->Add(titleRow, 0, wxEXPAND);

    m_pStopLink = new wxHyperlinkCtrl(
        m_pPanel, ID_STOP_LINK, _("To exit screen share, click here. (Shift+ESC)"), wxEmptyString,
        wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxHL_ALIGN_LEFT);
    m_pTakeBackLink = new wxHyperlinkCtrl(
        m_pPanel, ID_TAKE_BACK_LINK, _("To take back mouse control, click here. (F4)"),
        wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxHL_ALIGN_LEFT);
    m_pMarkCheck = new wxCheckBox(m_pPanel, ID_MARK, _("Mark"), wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_NONE);
    sizer->Add(m_pStopLink, 0, wxALL, 5);
    sizer->Add(m_pTakeBackLink, 0, wxALL, 5);
    sizer->Add(m_pMarkCheck, 0, wxALL, 5);

    auto* grantRow = new wxBoxSizer(wxHORIZONTAL);
    m_pGrantLabel = new wxStaticText(m_pPanel, wxID_ANY, _("Grant screen control to"));
    m_pUserCombo = new wxBitmapComboBox(m_pPanel, ID_USERS, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, 0, nullptr, wxCB_READONLY);
    m_pRequestAni = new wxAnimationCtrl(m_pPanel, wxID_ANY, wxNullAnimation, wxDefaultPosition,
                                        wxDefaultSize, wxAC_DEFAULT_STYLE);
    const wxString animation = GetConferenceImageFolder() + "icon/scrshare_req.gif";
    if (wxFileExists(animation)) m_pRequestAni->LoadFile(animation, wxANIMATION_TYPE_ANY);
    m_pRequestAni->SetToolTip(NoRequestText());
    m_pRequestCount = new wxStaticText(m_pPanel, wxID_ANY, "0", wxDefaultPosition, wxSize(24, -1),
                                       wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    grantRow->Add(m_pGrantLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    grantRow->Add(m_pUserCombo, 1, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    grantRow->Add(m_pRequestAni, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    grantRow->Add(m_pRequestCount, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    sizer->Add(grantRow, 0, wxEXPAND);

    wxImage strip;
    const wxString icons = GetConferenceImageFolder() + "icon/scrshare_other.png";
    // The strip holds four cells side by side: 64 pixels wide gives cells of 16 at x 0, 16, 32 and
    // 48. A width below 4 would make the cell width zero. If nothing loads, the image list stays
    // empty and the users are listed without pictures.
    if (wxFileExists(icons) && strip.LoadFile(icons, wxBITMAP_TYPE_PNG) && strip.GetWidth() >= 4) {
        const int side = strip.GetWidth() / 4;
        m_Images.Create(side, strip.GetHeight(), true, 4);
        for (int i = 0; i < 4; ++i)
            m_Images.Add(wxBitmap(strip.GetSubImage(wxRect(i * side, 0, side, strip.GetHeight()))));
    }

    m_pPanel->SetSizer(sizer);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_pPanel, 1, wxEXPAND);
    SetSizer(outer);
    Fit();

    m_strSoundPath = GetProgramFolder() + "/skin/sound/" + "ding.wav";
    m_Sound = std::make_unique<v7::platform::SoundPlayer>();
    m_Sound->Load(m_strSoundPath.utf8_string());
    // OnAniTimer takes kStepMs off its countdowns at each step, so the interval given here must be
    // the same constant for the delays to hold.
    EnableAnimation(true, kStepMs);
}

bool wxScrShareTipWnd::Show(bool show) {
    const bool result = wxAniWindow::Show(show);
    UpdateRequestAnimation();
    return result;
}

// Plays the animation only while somebody asks and the window is visible, so both Show and
// UpdateRequestList call it. Testing IsPlaying keeps a refresh from restarting a running
// animation. The null test covers a Show that comes before BuildContents.
void wxScrShareTipWnd::UpdateRequestAnimation() {
    if (m_pRequestAni == nullptr) return;
    if (m_iRequests > 0 && IsShown()) {
        if (!m_pRequestAni->IsPlaying()) m_pRequestAni->Play();
    } else if (m_pRequestAni->IsPlaying()) {
        m_pRequestAni->Stop();
    }
}

int wxScrShareTipWnd::GetItemUserId(unsigned item) const {
    if (m_pUserCombo == nullptr || item >= m_pUserCombo->GetCount()) return 0;
    // The client data is the user id itself in pointer form, not an address, so there is nothing
    // to free. The result 0 stands for no user, and OnGrant ignores it.
    return static_cast<int>(reinterpret_cast<intptr_t>(m_pUserCombo->GetClientData(item)));
}

// Rebuilds the combo box with those who hold control first, then those asking, then the rest. The
// user pointers are used only during the call; the items keep just the name and id.
void wxScrShareTipWnd::UpdateRequestList(const std::vector<IUser*>& users) {
    size_t count = users.size();
    // A first, empty list takes no more than fifty; a filled one takes all.
    if (m_pUserCombo->GetCount() == 0 && count > kMaxFirstList) count = kMaxFirstList;
    // An empty list returns before Clear, so the entries and the request count stay as they were.
    if (count == 0) return;
    std::vector<const IUser*> holders;
    std::vector<const IUser*> asking;
    std::vector<const IUser*> others;
    for (size_t i = 0; i < count; ++i) {
        const IUser* user = users[i];
        if (user == nullptr) continue;
        // Holding control is tested first, so a holder who is also asking does not count as a
        // request.
        if (user->HasScreenControl())
            holders.push_back(user);
        else if (user->IsRequestingControl())
            asking.push_back(user);
        else
            others.push_back(user);
    }
    m_pUserCombo->Clear();
    auto append = [this](const IUser* user, int cell) {
        wxString name;
        user->GetDisplayName(name);
        const wxBitmap picture =
            cell < m_Images.GetImageCount() ? m_Images.GetBitmap(cell) : wxBitmap();
        m_pUserCombo->Append(name, picture,
                             reinterpret_cast<void*>(static_cast<intptr_t>(user->GetId())));
    };
    for (const IUser* user : holders) append(user, 0);
    for (const IUser* user : asking) append(user, 0);
    for (const IUser* user : others) append(user, 2);
    // Selecting from code sends no combo box event, so a refresh does not grant control to the
    // first user.
    m_pUserCombo->SetSelection(0);

    // Kept for the sound test below: going from 1 to 3 requests plays once, 3 to 3 or 3 to 2 is
    // silent.
    const int previous = m_iRequests;
    m_iRequests = static_cast<int>(asking.size());
    m_pRequestCount->SetLabel(wxString::Format("%d", m_iRequests));
    m_pRequestAni->SetToolTip(m_iRequests > 0 ? wxString::Format("%d", m_iRequests) +
                                                    _(" users are asking to control your screen")
                                              : NoRequestText());
    UpdateRequestAnimation();
    // Once for each rise, not for every refresh of the same requests.
    if (m_iRequests > previous && m_Sound) m_Sound->PlayAsync();
}

// Widens the client area by one pixel on each side before converting it to screen coordinates, so
// 300 by 80 becomes 302 by 82 starting at (-1, -1). The strip left visible after a slide belongs
// to this area, so the pointer can call the window back from there.
bool wxScrShareTipWnd::IsMouseInside() {
    wxRect rect = GetClientRect();
    rect.Inflate(1, 1);
    rect.SetPosition(ClientToScreen(rect.GetPosition()));
    return rect.Contains(CurrentPointer());
}

// One timer step. A pointer inside brings the window home, after a delay only if it was collapsed;
// a pointer outside first runs down the hide delay and then slides the window up step by step.
void wxScrShareTipWnd::OnAniTimer() {
    // Counted before the pointer test, which may return early, so an open user list is dismissed
    // on time wherever the pointer is.
    if (m_iDropDownTicks > 0) {
        --m_iDropDownTicks;
        if (m_iDropDownTicks == 0 && m_pUserCombo) m_pUserCombo->Dismiss();
    }
    if (IsMouseInside()) {
        if (m_iState == kCollapsed) {
            // With a delay of 500 and a step of 100, the fifth step inside opens the window. The
            // countdown is then refilled for the next collapse.
            m_iShowCountdown -= kStepMs;
            if (m_iShowCountdown > 0) return;
            m_iShowCountdown = m_iShowDelay;
        }
        m_iState = kShown;
        // Refilled at each step inside, so the hide delay runs from the moment the pointer leaves.
        m_iHideCountdown = m_iHideDelay;
        Move(m_iHomeX, m_iHomeY);
        return;
    }
    if (m_iState == kSliding) {
        // The target is negative: a window 120 high that keeps 10 visible stops at -110. The last
        // step is clamped to it, so the strip has the same height whatever the slide step.
        const int target = (m_bPinned ? kPinnedVisible : kUnpinnedVisible) - GetSize().y;
        const int top = GetPosition().y - kSlideStep;
        if (top < target) {
            Move(GetPosition().x, target);
            m_iState = kCollapsed;
            if (m_pUserCombo) m_iDropDownTicks = kDropDownTicks;
        } else {
            Move(GetPosition().x, top);
        }
    } else if (m_iState == kShown) {
        m_iHideCountdown -= kStepMs;
        if (m_iHideCountdown <= 0) {
            m_iHideCountdown = 0;
            m_iState = kSliding;
        }
    }
}

void wxScrShareTipWnd::ClearMark() {
    // SetValue sends no checkbox event, so OnMark does not run and StopMarker is not called from
    // here.
    if (m_pMarkCheck) m_pMarkCheck->SetValue(false);
}

void wxScrShareTipWnd::CloseTip() {
    // Stopping the share may have closed it already through its owner.
    if (m_bClosing) return;
    m_bClosing = true;
    m_AniTimer.Stop();
    // Dropped because the callback is only for a window that goes by itself; here the caller
    // already knows.
    m_onClosed = nullptr;
    Hide();
    Destroy();
}

void wxScrShareTipWnd::OnButton(wxCommandEvent& event) {
    if (event.GetId() == ID_PIN) {
        // Only the flag changes now; the next slide reads it to choose how much stays visible.
        m_bPinned = m_pPinBtn->GetValue();
        m_pPinBtn->SetToolTip(m_bPinned ? _("Unlock") : _("Lock"));
        return;
    }
    if (m_pPresentation) m_pPresentation->StopScreenShare();
    // The owner forgets the window before it goes.
    std::function<void()> closed = std::move(m_onClosed);
    // If stopping the share already closed the window through its owner, the callback is empty
    // here and CloseTip returns at once. Destroy defers deletion of a top-level window, so the
    // members can still be used.
    if (closed) closed();
    CloseTip();
}

// Does not skip the event, because the hyperlink control would open its URL in the browser if the
// event went unhandled.
void wxScrShareTipWnd::OnLink(wxHyperlinkEvent& event) {
    if (m_pPresentation == nullptr) return;
    if (event.GetId() == ID_STOP_LINK)
        m_pPresentation->StopScreenShare();
    else
        m_pPresentation->CommandSlot25ForSelf();
}

void wxScrShareTipWnd::OnGrant(wxCommandEvent& /*event*/) {
    const int selection = m_pUserCombo->GetSelection();
    if (selection < 0 || m_pPresentation == nullptr) return;
    const int userId = GetItemUserId(static_cast<unsigned>(selection));
    if (userId != 0) m_pPresentation->CommandSlot25(userId);
}

void wxScrShareTipWnd::OnMark(wxCommandEvent& /*event*/) {
    if (m_pPresentation == nullptr) return;
    if (m_pMarkCheck->GetValue())
        m_pPresentation->StartMarker();
    else
        m_pPresentation->StopMarker();
}
