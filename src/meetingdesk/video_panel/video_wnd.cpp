/*
 * Builds and runs one participant's video window: a title bar with four toggle buttons, a black
 * drawing panel, an audio meter and a popup menu that repeats the buttons. A click or menu command
 * goes to the presentation by user id, then the other set of controls is brought into line, so
 * button states and menu checks mirror each other. The drawing panel can be lent to the frame for
 * full screen; request and state events carry it out and back, and m_bFullScreen follows them.
 * Creation order is menu, plain fields, panel, children, bindings. Reset empties a window so that
 * it can serve another user.
 */
#include "video_panel/video_wnd.h"

#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/sizer.h>

#include <algorithm>
#include <memory>

#include "popups/bitmap_buttons.h"
#include "popups/frame_window_events.h"
#include "popups/progress.h"
#include "logic/conf_state_holder.h"
#include "logic/user_collection.h"
#include "logic/video_panel_model.h"
#include "logic/video_rotation.h"
#include "popups/program_folder.h"
#include "popups/native_window.h"
#include "video_panel/title_panel.h"

namespace {

// The boss-and-secretary conference mode, in which closing a window depends
// on whether its user speaks.
constexpr int kBossMode = 3;

// A level of the engine's meter (0-32767) on the 0-100 scale. The formula
// alone would show a negative level below the scale.
int MeterValue(int level) {
    // The product is clamped at the top of the scale, which is reached early: level 1000 gives
    // 700000 / 32767 = 21, and 4681 already gives 100. The result is rounded down, so levels 1 to
    // 46 still show 0.
    if (level <= 0) return 0;
    // Widened before the multiplication, because an int product would overflow for a level above
    // about three million.
    const long long value = static_cast<long long>(level) * 700 / 32767;
    return static_cast<int>(std::min<long long>(value, VideoWnd::kMeterMax));
}

// Returns an empty string when there is no presentation, no such user or a user that is not valid
// yet. OnTimer takes the empty result as "try again later".
wxString DisplayNameOf(VideoPanelPresentation* presentation, int userId) {
    wxString name;
    if (presentation == nullptr) return name;
    std::shared_ptr<IUser> user = presentation->GetUser(userId);
    if (user && user->IsValid()) user->GetDisplayName(name);
    return name;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(VideoWnd, wxPanel);

// Only the menu exists after this constructor; the children, the bindings and the timer's owner
// come with Create.
VideoWnd::VideoWnd() { BuildMenu(); }

// The menu is built here because Create does not build it and Init leaves the item pointers alone.
// A failed Create is only asserted, so the object then exists without children.
VideoWnd::VideoWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name) {
    BuildMenu();
    const bool created = Create(parent, id, pos, size, style, name);
    wxASSERT_MSG(created, "Create(parent, id, pos, size, style, name)");
    (void)created;
}

// The renderer is a child and is destroyed by the base class, after this class's part is gone. Its
// handlers therefore have to be unbound here, or a late event would call a method of a
// half-destroyed object. The Unbind calls must match the Bind calls in Create one for one, id
// range included.
VideoWnd::~VideoWnd() {
    m_Timer.Stop();
    if (m_pRenderer != nullptr) {
        // A renderer lent to the frame's full-screen window comes back before
        // it goes with this window; the frame is told unless it is going too.
        wxWindow* top = wxGetTopLevelParent(this);
        if (m_pRenderer->GetParent() != this && top != nullptr && !top->IsBeingDeleted())
            ReclaimRenderer();
        // Covers the case in which the frame is going too and was not asked: the renderer must be
        // a child again to be destroyed with this window.
        if (m_pRenderer->GetParent() != this) m_pRenderer->Reparent(this);
        m_pRenderer->Unbind(EVT_FAKE_FULL_SCREEN_STATE, &VideoWnd::OnFakeFullScreenState, this);
        m_pRenderer->Unbind(wxEVT_LEFT_DCLICK, &VideoWnd::OnRendererDClick, this);
        m_pRenderer->Unbind(wxEVT_RIGHT_DOWN, &VideoWnd::OnRendererRightDown, this);
        m_pRenderer->Unbind(wxEVT_SIZE, &VideoWnd::OnRendererSize, this);
        m_pRenderer->Unbind(wxEVT_MENU, &VideoWnd::OnMenu, this, ID_MENU_AUDIO, ID_MENU_LAST);
    }
    // The menu deletes the items appended to it. The hide item was never appended, so it belongs
    // to this class.
    delete m_pMenuHide;
}

// Runs at the start of Create, before any child exists. The null pointers let many methods below
// be called early, as they test them. Position -1 means no cell. The menu items are not touched,
// since BuildMenu has already made them.
void VideoWnd::Init() {
    m_pMainSizer = m_pTitleSizer = m_pToolSizer = nullptr;
    m_pTitle = nullptr;
    m_pBtnAudio = m_pBtnVideo = m_pBtnLock = m_pBtnClose = nullptr;
    m_pRenderer = nullptr;
    m_pAudioScale = nullptr;
    m_nUserKey = 0;
    m_bFullScreen = false;
    m_bHighlight = false;
    m_pPresentation = nullptr;
    m_iPos = -1;
    m_nOldWndProc = 0;
    m_bSelf = false;
    m_bRenderLocked = false;
    m_bLockEntryShown = false;
    m_strNameTag.clear();
    m_pFloating = nullptr;
    m_IdleWatch.Start();
}

// Passing &m_menu to an item does not put it into the menu; only Append does, and that also hands
// over ownership. The checks on audio and video mean "disabled", the one on lock means "locked",
// and the title buttons follow the same sense.
void VideoWnd::BuildMenu() {
    m_pMenuAudio = new wxMenuItem(&m_menu, ID_MENU_AUDIO, _("Disable Remote Audio"), wxEmptyString,
                                  wxITEM_CHECK);
    m_pMenuVideo = new wxMenuItem(&m_menu, ID_MENU_VIDEO, _("Disable Remote Video"), wxEmptyString,
                                  wxITEM_CHECK);
    m_pMenuLock =
        new wxMenuItem(&m_menu, ID_MENU_LOCK, _("Lock Video"), wxEmptyString, wxITEM_CHECK);
    m_pMenuClose =
        new wxMenuItem(&m_menu, ID_MENU_CLOSE, _("Close Window"), wxEmptyString, wxITEM_NORMAL);
    m_pMenuFullScreen = new wxMenuItem(&m_menu, ID_MENU_FULL_SCREEN, _("Full Screen"),
                                       wxEmptyString, wxITEM_NORMAL);
    m_pMenuHide =
        new wxMenuItem(&m_menu, ID_MENU_HIDE, wxT("Hide Video"), wxEmptyString, wxITEM_CHECK);
    m_menu.Append(m_pMenuAudio);
    m_menu.Append(m_pMenuVideo);
    m_menu.AppendSeparator();
    m_menu.Append(m_pMenuLock);
    m_menu.Append(m_pMenuClose);
    m_menu.AppendSeparator();
    m_menu.Append(m_pMenuFullScreen);
}

// On failure it returns before any child, timer owner or binding is set up. On success Renderer
// has to run before the bindings, because five of them are made on m_pRenderer.
bool VideoWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                      long style, const wxString& name) {
    Init();
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, name)");
        return false;
    }
    // The window starts hidden; the panel that adopts it shows it once it has its presentation.
    Hide();
    Renderer();
    m_Timer.SetOwner(this, ID_TAG_TIMER);
    Bind(wxEVT_TIMER, &VideoWnd::OnTimer, this, ID_TAG_TIMER);
    // One binding serves the whole id range, so the ids of all four buttons must lie between
    // ID_TOOL_AUDIO and ID_TOOL_CLOSE.
    Bind(wxEVT_TOGGLEBUTTON, &VideoWnd::OnToolClicked, this, ID_TOOL_AUDIO, ID_TOOL_CLOSE);
    Bind(wxEVT_MENU, &VideoWnd::OnMenu, this, ID_MENU_AUDIO, ID_MENU_LAST);
    m_pRenderer->Bind(EVT_FAKE_FULL_SCREEN_STATE, &VideoWnd::OnFakeFullScreenState, this);
    m_pRenderer->Bind(wxEVT_LEFT_DCLICK, &VideoWnd::OnRendererDClick, this);
    m_pRenderer->Bind(wxEVT_RIGHT_DOWN, &VideoWnd::OnRendererRightDown, this);
    m_pRenderer->Bind(wxEVT_SIZE, &VideoWnd::OnRendererSize, this);
    // The menu pops up on the renderer, which may sit in the full-screen
    // window: its commands come here from there too.
    m_pRenderer->Bind(wxEVT_MENU, &VideoWnd::OnMenu, this, ID_MENU_AUDIO, ID_MENU_LAST);
    // Nothing on this toolkit replaces the renderer's event handling.
    m_nOldWndProc = 0;
    return true;
}

// Stacks the title row, an empty tool row, the renderer and the meter. Only the renderer has a
// vertical proportion, so it takes all extra height while the meter keeps its 12 pixels.
void VideoWnd::Renderer() {
    m_pMainSizer = new wxBoxSizer(wxVERTICAL);
    m_pTitleSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pToolSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pTitle = new wxTitlePanel(this, wxEmptyString);
    m_pTitleSizer->Add(m_pTitle, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 0);
    struct TitleTool {
        int id;
        const char* picture;
        wxString tip;
        wxBitmapToggleButtonEx** button;
    };
    // Each row carries the address of the member that will point to its button, so one loop can
    // create all four and fill m_pBtnAudio to m_pBtnClose.
    const TitleTool tools[] = {
        {ID_TOOL_AUDIO, "button/vw_btn01.png", _("Disable Remote Audio"), &m_pBtnAudio},
        {ID_TOOL_VIDEO, "button/vw_btn02.png", _("Disable Remote Video"), &m_pBtnVideo},
        {ID_TOOL_LOCK, "button/pin.png", _("Lock Video"), &m_pBtnLock},
        {ID_TOOL_CLOSE, "button/close.png", _("Close Window"), &m_pBtnClose},
    };
    for (const TitleTool& tool : tools) {
        const wxString file = GetConferenceImageFolder() + tool.picture;
        wxBitmap strip;
        // The picture is a strip of four equal images side by side: a 96 x 24 file makes a 24 x 24
        // button. With the file missing the strip stays invalid, but the button is still created,
        // so the member pointers are set either way.
        if (wxFileName::FileExists(file)) strip.LoadFile(file, wxBITMAP_TYPE_PNG);
        // A strip that does not load gives a button of no size.
        const wxSize size =
            strip.IsOk() ? wxSize(strip.GetWidth() / 4, strip.GetHeight()) : wxSize(0, 0);
        auto* button =
            new wxBitmapToggleButtonEx(this, tool.id, strip, wxDefaultPosition, size, 0,
                                       wxDefaultValidator, wxT("wxBitmapToggleButtonEx"));
        button->SetToolTip(tool.tip);
        m_pTitleSizer->Add(button, 0, wxALIGN_CENTER | wxALL, 2);
        *tool.button = button;
    }
    // Hidden but fully working: its state is still kept in step with the menu item, and ShowTool
    // can bring it back.
    m_pBtnVideo->Hide();
    m_pMainSizer->Add(m_pTitleSizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 1);
    m_pMainSizer->Add(m_pToolSizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 1);
    m_pRenderer = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                              wxT("VideoWnd::Renderer"));
    m_pRenderer->SetBackgroundColour(*wxBLACK);
    m_pMainSizer->Add(m_pRenderer, 1, wxEXPAND | wxLEFT | wxRIGHT, 1);
    m_pAudioScale = new wxProgress(this, wxID_ANY, kMeterMax, wxDefaultPosition, wxSize(-1, 12),
                                   wxGA_HORIZONTAL, wxDefaultValidator, wxT("wxProgress"));
    m_pAudioScale->SetValue(0);
    m_pMainSizer->Add(m_pAudioScale, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 1);
    SetSizer(m_pMainSizer);
    m_pMainSizer->Fit(this);
}

// ---- key, presentation, marks ---------------------------------------------------------

void VideoWnd::SetRenderId(int32_t key, bool /*flag*/) {
    // The cast keeps the bits, so a negative key becomes a large unsigned one. With channel 1 or
    // above every tool goes grey. Otherwise only the full screen and hide items are enabled again;
    // audio, video, lock and close stay as they were until EnableTool is called for them.
    m_nUserKey = static_cast<uint32_t>(key);
    if (GetChannel() >= 1)
        DisableAllTools();
    else
        EnableViewItems();
}

// Null only detaches and leaves the title as it is. Otherwise the title is composed once, from the
// user id at this moment, for example "Ann [0 kbps]", or " [0 kbps]" while the name is unknown.
// SetRenderId does not refresh it, so the key should be set first.
void VideoWnd::SetPresentation(VideoPanelPresentation* presentation) {
    m_pPresentation = presentation;
    if (presentation == nullptr) return;
    UpdateBps(wxString::Format("%s [0 kbps]", DisplayNameOf(presentation, GetUserId())));
}

bool VideoWnd::IsTitleMarked() const { return m_pTitle != nullptr && m_pTitle->IsBlinking(); }

void VideoWnd::SetTitleMarked(bool on) {
    if (m_pTitle != nullptr) m_pTitle->SetBlink(on);
}

bool VideoWnd::IsFloating() const {
    return m_pFloating != nullptr && m_pFloating->ShouldPreventAppExit();
}

// ---- tools and items ---------------------------------------------------------------------

wxBitmapToggleButtonEx* VideoWnd::GetToolButton(int id) const {
    // Null for any other id, menu ids included. IsToolEnabled depends on that to tell a tool id
    // from a menu id.
    switch (id) {
        case ID_TOOL_AUDIO:
            return m_pBtnAudio;
        case ID_TOOL_VIDEO:
            return m_pBtnVideo;
        case ID_TOOL_LOCK:
            return m_pBtnLock;
        case ID_TOOL_CLOSE:
            return m_pBtnClose;
        default:
            return nullptr;
    }
}

wxMenuItem* VideoWnd::GetMenuItem(int id) const {
    switch (id) {
        case ID_MENU_AUDIO:
            return m_pMenuAudio;
        case ID_MENU_VIDEO:
            return m_pMenuVideo;
        case ID_MENU_LOCK:
            return m_pMenuLock;
        case ID_MENU_CLOSE:
            return m_pMenuClose;
        case ID_MENU_FULL_SCREEN:
            return m_pMenuFullScreen;
        case ID_MENU_HIDE:
            return m_pMenuHide;
        default:
            return nullptr;
    }
}

// Sets the button and its menu item together, so neither UpdateMenuState nor SyncToolsFromMenu
// finds a difference afterwards. The close button holds no lasting state and is only redrawn. Ids
// outside the four tools are ignored.
void VideoWnd::SetToolState(bool on, int id) {
    if (id == ID_TOOL_CLOSE) {
        if (m_pBtnClose != nullptr) m_pBtnClose->Refresh();
        return;
    }
    if (id < ID_TOOL_AUDIO || id > ID_TOOL_LOCK) return;
    wxBitmapToggleButtonEx* button = GetToolButton(id);
    // The menu id is found by offset, so audio, video and lock must come in the same order,
    // without gaps, in both id ranges.
    wxMenuItem* item = GetMenuItem(id - ID_TOOL_AUDIO + ID_MENU_AUDIO);
    if (button != nullptr) {
        button->SetToggleState(on);
        button->Refresh();
    }
    if (item != nullptr) item->Check(on);
}

// For audio, video and lock the answer comes from the menu item, not the button. Between a button
// click and the UpdateMenuState that ends its handler, this still gives the old state.
bool VideoWnd::IsToolPressed(int id) const {
    if (id >= ID_TOOL_AUDIO && id <= ID_TOOL_LOCK) {
        const wxMenuItem* item = GetMenuItem(id - ID_TOOL_AUDIO + ID_MENU_AUDIO);
        return item != nullptr && item->IsChecked();
    }
    const wxBitmapToggleButtonEx* button = GetToolButton(id);
    return button != nullptr && button->GetValue();
}

// The channel outranks the argument: at channel 1 or above even EnableTool(true, id) turns
// everything off. Below that, full screen and hide are enabled on every call, whatever the id.
void VideoWnd::EnableTool(bool enable, int id) {
    if (GetChannel() >= 1) {
        DisableAllTools();
        return;
    }
    EnableViewItems();
    wxBitmapToggleButtonEx* button = GetToolButton(id);
    switch (id) {
        case ID_TOOL_AUDIO:
        case ID_TOOL_VIDEO:
        case ID_TOOL_CLOSE: {
            wxMenuItem* item = GetMenuItem(id == ID_TOOL_AUDIO   ? ID_MENU_AUDIO
                                           : id == ID_TOOL_VIDEO ? ID_MENU_VIDEO
                                                                 : ID_MENU_CLOSE);
            if (button == nullptr || item == nullptr) return;
            button->Enable(enable);
            button->Refresh();
            item->Enable(enable);
            return;
        }
        case ID_TOOL_LOCK: {
            if (button == nullptr || m_pMenuLock == nullptr) return;
            if (button->IsEnabled() != enable) button->Enable(enable);
            // Flipped and back, so that the button draws its state again.
            const bool checked = m_pMenuLock->IsChecked();
            button->SetToggleState(!checked);
            button->Refresh();
            // The state that remains is the menu item's, so a button that differed from it is
            // brought into line here.
            button->SetToggleState(checked);
            button->Refresh();
            m_pMenuLock->Enable(enable);
            return;
        }
        default:
            return;
    }
}

// Accepts tool ids and menu ids. A menu id finds no button and falls through to its item; an
// unknown id gives false.
bool VideoWnd::IsToolEnabled(int id) const {
    if (const wxBitmapToggleButtonEx* button = GetToolButton(id)) return button->IsEnabled();
    if (id == ID_MENU_HIDE) return m_pMenuHide->wxMenuItemBase::IsEnabled();
    const wxMenuItem* item = GetMenuItem(id);
    return item != nullptr && item->IsEnabled();
}

// ID_TOOL_LOCKED has no button: only a flag is stored, which IsToolShown gives back. For a real
// button the title row is laid out again, so that the title takes or gives up the room.
void VideoWnd::ShowTool(bool show, int id) {
    if (id == ID_TOOL_LOCKED) {
        m_bLockEntryShown = show;
        return;
    }
    wxBitmapToggleButtonEx* button = GetToolButton(id);
    if (button == nullptr) return;
    button->Show(show);
    if (m_pTitleSizer != nullptr) m_pTitleSizer->Layout();
}

bool VideoWnd::IsToolShown(int id) const {
    if (id == ID_TOOL_LOCKED) return m_bLockEntryShown;
    const wxBitmapToggleButtonEx* button = GetToolButton(id);
    return button != nullptr && button->IsShown();
}

// Changes only what can be clicked. Checks and pressed states are kept, so they are still there
// when the tools are enabled again.
void VideoWnd::DisableAllTools() {
    for (wxBitmapToggleButtonEx* button : {m_pBtnAudio, m_pBtnVideo, m_pBtnLock, m_pBtnClose}) {
        if (button == nullptr) continue;
        if (button != m_pBtnLock || button->IsEnabled()) button->Enable(false);
        button->Refresh();
    }
    for (wxMenuItem* item :
         {m_pMenuAudio, m_pMenuVideo, m_pMenuLock, m_pMenuClose, m_pMenuFullScreen})
        if (item != nullptr) item->Enable(false);
    if (m_pMenuHide != nullptr) m_pMenuHide->wxMenuItemBase::Enable(false);
}

void VideoWnd::EnableViewItems() {
    if (m_pMenuFullScreen != nullptr) m_pMenuFullScreen->Enable(true);
    // The hide item is in no menu: it has no toolkit item to change.
    if (m_pMenuHide != nullptr) m_pMenuHide->wxMenuItemBase::Enable(true);
}

// Copies from the menu to the buttons, the opposite way to UpdateMenuState. It belongs after a
// menu command, when the item has the new state; calling UpdateMenuState first would overwrite
// that with the button's old one.
void VideoWnd::SyncToolsFromMenu() {
    const std::pair<wxMenuItem*, wxBitmapToggleButtonEx*> pairs[] = {
        {m_pMenuAudio, m_pBtnAudio}, {m_pMenuVideo, m_pBtnVideo}, {m_pMenuLock, m_pBtnLock}};
    for (const auto& [item, button] : pairs) {
        if (item == nullptr || button == nullptr) continue;
        if (item->IsEnabled()) {
            button->SetToggleState(item->IsChecked());
            if (button == m_pBtnLock) button->Refresh();
        } else {
            // Works one way only: a disabled item disables its button, but an enabled item does
            // not enable it again. EnableTool does that.
            button->Enable(false);
        }
    }
    UpdateToolTips();
}

// Copies from the buttons to the menu, for use after a button click or a state change. The full
// screen item's label follows m_bFullScreen, so callers set that flag before they call this.
void VideoWnd::UpdateMenuState() {
    const std::pair<wxMenuItem*, wxBitmapToggleButtonEx*> pairs[] = {
        {m_pMenuAudio, m_pBtnAudio}, {m_pMenuVideo, m_pBtnVideo}, {m_pMenuLock, m_pBtnLock}};
    for (const auto& [item, button] : pairs)
        if (item != nullptr && button != nullptr) item->Check(button->GetValue());
    if (m_pMenuFullScreen != nullptr)
        m_pMenuFullScreen->SetItemLabel(m_bFullScreen ? _("Quit Full Screen") : _("Full Screen"));
    UpdateToolTips();
}

// A tip names what the next click will do, so a checked audio item shows "Enable Remote Audio".
// The items are what is read, so they must be up to date before the call.
void VideoWnd::UpdateToolTips() {
    auto tip = [](wxBitmapToggleButtonEx* button, const wxMenuItem* item, const wxString& on,
                  const wxString& off) {
        if (button != nullptr && item != nullptr) button->SetToolTip(item->IsChecked() ? on : off);
    };
    tip(m_pBtnAudio, m_pMenuAudio, _("Enable Remote Audio"), _("Disable Remote Audio"));
    tip(m_pBtnVideo, m_pMenuVideo, _("Enable Remote Video"), _("Disable Remote Video"));
    tip(m_pBtnLock, m_pMenuLock, _("Unlock Video"), _("Lock Video"));
}

// ---- title and meter -------------------------------------------------------------------------

void VideoWnd::UpdateAudioMeter(int level) {
    if (m_pAudioScale == nullptr) {
        wxOnAssert(__FILE__, __LINE__, "VideoWnd::UpdateAudioMeter", "m_pAudioScale",
                   static_cast<const char*>(nullptr));
        return;
    }
    const int value = MeterValue(level);
    // Many levels share one value, as 1000 and 1010 both give 21, so the bar is set only when the
    // value differs.
    if (m_pAudioScale->GetValue() != value) m_pAudioScale->SetValue(value);
}

int VideoWnd::GetMeterValue() const {
    return m_pAudioScale != nullptr ? m_pAudioScale->GetValue() : 0;
}

void VideoWnd::UpdateBps(const wxString& text) {
    if (m_pTitle == nullptr) {
        wxOnAssert(__FILE__, __LINE__, "VideoWnd::UpdateBps", "m_pTitle",
                   static_cast<const char*>(nullptr));
        return;
    }
    // The text replaces the whole title, name included; an equal text is not set again.
    if (m_pTitle->GetLabel() != text) m_pTitle->SetLabel(text);
}

wxString VideoWnd::GetTitleText() const {
    return m_pTitle != nullptr ? m_pTitle->GetLabel() : wxString();
}

// A running timer is left alone, so repeated calls do not keep pushing back its next tick.
void VideoWnd::StartRefreshTimer() {
    if (!m_Timer.IsRunning()) m_Timer.Start(kTagRetryMs, wxTIMER_CONTINUOUS);
}

// Keeps ticking until the user's name is known, then stops and applies the tag once. Without a
// presentation it ticks on with no effect; Reset and the destructor stop it.
void VideoWnd::OnTimer(wxTimerEvent& /*event*/) {
    if (m_pPresentation == nullptr) return;
    const wxString name = DisplayNameOf(m_pPresentation, GetUserId());
    if (name.empty()) return;
    // Stopped before the tag is applied, so that a StartRefreshTimer made during that call would
    // stay in force.
    m_Timer.Stop();
    GlobalRotation::ApplyVideoTag(this, name);
}

// ---- renderer --------------------------------------------------------------------------------

void* VideoWnd::GetRenderHandle() const { return NativeDrawingWindow(m_pRenderer); }

bool VideoWnd::RestoreWndProc() { return true; }

// Gets the renderer home in two steps. The frame is asked first, so that it can end its
// full-screen state; ProcessEvent is synchronous, so any answer has been handled when it returns.
// If the renderer is still elsewhere, it is taken back directly. Does nothing when the renderer is
// at home and full screen is off.
void VideoWnd::ReclaimRenderer() {
    if (m_pRenderer == nullptr) return;
    if (m_bFullScreen || m_pRenderer->GetParent() != this) {
        // The frame gives the renderer back and tells it so.
        m_bFullScreen = false;
        wxCommandEvent leave(EVT_FAKE_FULL_SCREEN_REQUEST, GetId());
        leave.SetEventObject(m_pRenderer);
        leave.SetInt(0);
        GetEventHandler()->ProcessEvent(leave);
    }
    if (m_pRenderer->GetParent() != this) {
        m_pRenderer->Reparent(this);
        m_pRenderer->Show();
        if (m_pMainSizer != nullptr) m_pMainSizer->Layout();
    }
}

// The renderer comes home first, while the window still has its user and presentation. Buttons and
// menu checks are cleared together, and UpdateMenuState comes last because it reads the cleared
// buttons and m_bFullScreen. Which tools are enabled or shown is not changed; the next SetRenderId
// and EnableTool calls settle the enabling.
void VideoWnd::Reset() {
    ReclaimRenderer();
    m_Timer.Stop();
    UpdateBps(wxEmptyString);
    UpdateAudioMeter(0);
    m_iPos = -1;
    m_bFullScreen = false;
    m_bHighlight = false;
    m_nUserKey = 0;
    m_pPresentation = nullptr;
    for (int id : {ID_TOOL_VIDEO, ID_TOOL_AUDIO, ID_TOOL_LOCK}) SetToolState(false, id);
    m_bSelf = false;
    m_bRenderLocked = false;
    m_bLockEntryShown = false;
    SetTitleMarked(false);
    ClearNameTag();
    UpdateMenuState();
}

// ---- commands ---------------------------------------------------------------------------------

void VideoWnd::SetRemoteAudio(bool on) {
    // `on` means that sound is wanted, the reverse of the button's "disabled" state, so the
    // handlers pass the negated value. The meter falls to zero for both directions and stays there
    // until the next level arrives.
    if (m_pPresentation == nullptr) return;
    m_pPresentation->SetRemoteAudio(GetUserId(), on);
    UpdateAudioMeter(0);
}

void VideoWnd::SetRemoteVideo(bool on) {
    if (m_pPresentation != nullptr) m_pPresentation->SetRemoteVideo(GetUserId(), on);
}

// Outside the boss mode closing takes the user's floor away. In that mode a silent or unknown user
// only has the second video closed, while a speaker loses the floor if the local user is the host;
// for anyone else nothing is sent. Full screen is left first, so the renderer is asked back before
// the presentation acts.
void VideoWnd::CloseClicked() {
    if (m_bFullScreen) SetFullScreen(false);
    if (m_pPresentation != nullptr) {
        const int userId = GetUserId();
        if (ConfStateHolder::Instance()->GetConfMode() == kBossMode) {
            std::shared_ptr<IUser> user = m_pPresentation->GetUser(userId);
            if (user && user->IsSpeaking()) {
                // Only the host takes a speaker's floor away.
                std::shared_ptr<IUser> host = m_pPresentation->GetHost();
                // Id 0 is ruled out explicitly, otherwise a host id and an own id that are both 0
                // would count as a match.
                if (host && host->GetId() != 0 && host->GetId() == m_pPresentation->GetSelfId())
                    m_pPresentation->TakeFloor(userId);
            } else {
                m_pPresentation->CloseSecondVideo(userId);
            }
        } else {
            m_pPresentation->TakeFloor(userId);
        }
    }
    // The close button is a toggle too and would stay pressed after the click, so it is released
    // here.
    if (m_pBtnClose != nullptr) m_pBtnClose->SetToggleState(false);
}

// The button's value is read as the new state. A click that presses the audio button gives
// GetValue() true, so SetRemoteAudio(false) is sent; UpdateMenuState then checks the menu item and
// changes the tip to "Enable Remote Audio".
void VideoWnd::OnToolClicked(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_TOOL_AUDIO:
            SetRemoteAudio(!m_pBtnAudio->GetValue());
            break;
        case ID_TOOL_VIDEO:
            SetRemoteVideo(!m_pBtnVideo->GetValue());
            break;
        case ID_TOOL_LOCK:
            if (m_pPresentation != nullptr)
                m_pPresentation->LockVideo(GetUserId(), m_pBtnLock->GetValue());
            break;
        case ID_TOOL_CLOSE:
            CloseClicked();
            break;
        default:
            break;
    }
    UpdateMenuState();
}

// The toolkit flips a check item before it sends the command, so IsChecked() is already the new
// state. Commands arrive from this window or from the renderer, wherever that sits at the time.
// SyncToolsFromMenu at the end passes the checks on to the buttons.
void VideoWnd::OnMenu(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_MENU_AUDIO:
            SetRemoteAudio(!m_pMenuAudio->IsChecked());
            break;
        case ID_MENU_VIDEO:
            SetRemoteVideo(!m_pMenuVideo->IsChecked());
            break;
        case ID_MENU_LOCK:
            if (m_pPresentation != nullptr)
                m_pPresentation->LockVideo(GetUserId(), m_pMenuLock->IsChecked());
            break;
        case ID_MENU_CLOSE:
            CloseClicked();
            UpdateMenuState();
            break;
        case ID_MENU_FULL_SCREEN:
            SetFullScreen(!m_bFullScreen);
            break;
        case ID_MENU_HIDE:
            if (m_pPresentation != nullptr)
                m_pPresentation->HideVideo(GetUserId(), 0,
                                           m_pMenuHide->wxMenuItemBase::IsChecked());
            break;
        default:
            break;
    }
    SyncToolsFromMenu();
}

// ---- fake full screen ---------------------------------------------------------------------------

bool VideoWnd::SetFullScreen(bool on) {
    // Returns false when nothing changes. The flag is set before the tag and the request, so a
    // nested call with the same value ends here and does not send a second request.
    if (on == m_bFullScreen) return false;
    m_bFullScreen = on;
    if (m_pPresentation != nullptr)
        GlobalRotation::ApplyVideoTag(this, DisplayNameOf(m_pPresentation, GetUserId()));
    wxCommandEvent request(EVT_FAKE_FULL_SCREEN_REQUEST, GetId());
    // The request carries the renderer as its object and 1 or 0 for enter or leave. As a command
    // event it travels up the parents until a handler takes it.
    request.SetEventObject(m_pRenderer);
    request.SetInt(on ? 1 : 0);
    GetEventHandler()->ProcessEvent(request);
    UpdateMenuState();
    return true;
}

// The frame's word on the state: exactly 1 means full screen, any other value means it has ended.
// This also covers an end that did not start in this window, so the flag and the menu label are
// corrected in both cases.
void VideoWnd::OnFakeFullScreenState(wxCommandEvent& event) {
    m_bFullScreen = event.GetInt() == 1;
    UpdateMenuState();
    if (m_bFullScreen || m_pRenderer == nullptr) return;
    if (m_pRenderer->GetParent() != this) m_pRenderer->Reparent(this);
    m_pRenderer->Show();
    // The renderer is not added to the sizer again; Layout relies on the entry made in Renderer to
    // give it its old place and size.
    if (m_pMainSizer != nullptr) m_pMainSizer->Layout();
}

// The binding is on the renderer and moves with it, so a double click both enters and leaves full
// screen.
void VideoWnd::OnRendererDClick(wxMouseEvent& /*event*/) { SetFullScreen(!m_bFullScreen); }

// The enabled marks are refreshed just before the menu opens, so it reflects the current channel;
// at channel 1 or above it opens with every entry grey. It pops up on the renderer, not on this
// window, so that it appears over the video in full screen as well.
void VideoWnd::OnRendererRightDown(wxMouseEvent& /*event*/) {
    if (GetChannel() >= 1)
        DisableAllTools();
    else
        EnableViewItems();
    m_pRenderer->PopupMenu(&m_menu);
}
