/*
 * Hosts the data panel pages for slides, a shared screen and a second video, each with a drawing
 * surface and a floating toolbar, on a shared base that handles full screen. A tool click, a pipe
 * command or, on the video page, a double click ends in SetFullScreen, which sends a request; the
 * answer arrives as EVT_FAKE_FULL_SCREEN_STATE on the target window, and OnFullScreenState then
 * updates the sizer and the radio tools. ToolbarStep counts down the delays for showing and hiding
 * the toolbar and must be called repeatedly. The slide and screen pages also pass mouse and keys
 * from the surface through m_capture to the input sender. Create has to build the surface before
 * the toolbar and bind events last; the destructors undo those bindings.
 */
#include "frame/data_panel/render_pages.h"

#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "popups/frame_window_events.h"
#include "popups/progress.h"
#include "frame/data_panel/camera_strip.h"
#include "frame/data_panel/data_panel.h"
#include "logic/conf_state_holder.h"
#include "logic/misc_panel_presentation.h"
#include "logic/mouse_keyboard_sender.h"
#include "popups/program_folder.h"
#include "popups/native_window.h"

namespace {

// Empty until SetPointerSource fills it; CurrentPointer then falls back to the real mouse. Being a
// function-local static, it is constructed on first use, whatever the order of static
// initialisation elsewhere.
PointerSource& Pointer() {
    static PointerSource source;
    return source;
}

KeyStateSource& Keys() {
    static KeyStateSource source;
    return source;
}

// The sizer flags of the render windows and panels: expand, all borders (the
// toolkit takes no centring beside expanding).
constexpr int kFillFlags = wxEXPAND | wxALL;
// Borderless, stays on top, tool window.
constexpr long kToolFrameStyle = wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW;
// Borderless, vertical, flat, with text, text beside the picture.
constexpr long kToolBarStyle =
    wxBORDER_NONE | wxTB_VERTICAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT;

// An index outside the list gives an invalid bitmap. SetToolCells relies on this to keep a tool's
// present picture when the strip did not load.
wxBitmap Cell(const wxImageList& cells, int index) {
    return index >= 0 && index < cells.GetImageCount() ? cells.GetBitmap(index) : wxBitmap();
}

// Surrounding blanks are allowed, but the rest must be a number as a whole: " 12 " gives 12, "12a"
// fails.
bool ToLong(const wxString& text, long& number) {
    return wxString(text).Strip(wxString::both).ToLong(&number);
}

}  // namespace

// Setting an empty source brings back the real pointer; SetKeyStateSource works the same way for
// the keyboard.
void SetPointerSource(PointerSource source) { Pointer() = std::move(source); }
void SetKeyStateSource(KeyStateSource source) { Keys() = std::move(source); }
wxPoint CurrentPointer() { return Pointer() ? Pointer()() : wxGetMousePosition(); }
bool IsKeyHeld(int keyCode) {
    return Keys() ? Keys()(keyCode) : wxGetKeyState(static_cast<wxKeyCode>(keyCode));
}

// ---- wxRenderer -------------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(wxRenderer, wxPanel);

wxRenderer::wxRenderer(wxWindow* parent, wxWindowID id, long style, const wxString& name) {
    // A constructor cannot return the failure, so it shows up as a debug assertion and the object
    // stays without its window.
    if (!Create(parent, id, style, name))
        wxFAIL_MSG("wxRenderer::wxRenderer: Create(parent, id, style, name)");
}

bool wxRenderer::Create(wxWindow* parent, wxWindowID id, long style, const wxString& name) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, style, name)) {
        wxFAIL_MSG("wxRenderer::Create");
        return false;
    }
    const wxString path = GetConferenceImageFolder() + "logo/blank2.png";
    // The check keeps a missing file from raising a wx load error. Without the picture m_bmpBack
    // stays invalid and OnPaint leaves the plain grey.
    if (wxFileExists(path)) m_bmpBack.LoadFile(path, wxBITMAP_TYPE_PNG);
    // OnPaint covers the whole client area itself; this style stops the toolkit from clearing it
    // first, which would flicker on each repaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // An empty handler that does not call Skip ends the erase event here, so no default erasing
    // runs.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_PAINT, &wxRenderer::OnPaint, this);
    return true;
}

void* wxRenderer::GetNativeHandle() { return NativeDrawingWindow(this); }

void wxRenderer::OnPaint(wxPaintEvent& /*event*/) {
    // Drawing goes to a memory bitmap that is copied to the window when dc is destroyed, so the
    // grey never shows before the picture covers it.
    wxBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(128, 128, 128), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, size.x, size.y);
    // The size test is needed because wxImage::Scale asserts on a zero width or height, which a
    // collapsed window can have.
    if (m_bmpBack.IsOk() && size.x > 0 && size.y > 0) {
        // Scaled anew from the original at each paint, so repeated resizing does not blur it. The
        // picture is stretched to the client area without keeping its proportions.
        const wxImage scaled =
            m_bmpBack.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_BILINEAR);
        dc.DrawBitmap(wxBitmap(scaled), 0, 0, true);
    }
}

// ---- wxFullScreenPage: the family mechanics
// ---------------------------------------------------------

// The floating frame is a child of the render window and goes with it.
wxFullScreenPage::~wxFullScreenPage() {
    // Child windows are destroyed later, in the wxWindow base destructor. Still bound, the frame's
    // destroy event would then call a method of a page that is already partly gone.
    if (m_pToolFrame)
        m_pToolFrame->Unbind(wxEVT_DESTROY, &wxFullScreenPage::OnToolFrameDestroy, this);
}

void wxFullScreenPage::OnToolFrameDestroy(wxWindowDestroyEvent& event) {
    // Destroy events climb from child windows, so the toolbar's own arrives here too; only the
    // frame's end may clear the pointers.
    if (event.GetEventObject() == m_pToolFrame) {
        // The toolbar and the sizer belong to the frame and go with it, so the three pointers are
        // cleared together. Other methods test m_pToolBar or m_pToolFrame for null for this
        // reason.
        m_pToolFrame = nullptr;
        m_pToolBar = nullptr;
        m_pToolSizer = nullptr;
    }
    event.Skip();
}

bool wxFullScreenPage::CreatePanel(wxWindow* parent, int pageId, const char* name) {
    if (!wxPanel::Create(parent, pageId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name)) {
        wxFAIL_MSG(wxString(name) + "::Create: " + name);
        return false;
    }
    return true;
}

// Needs m_pRenderer, the parent of the frame, and m_iWinId, the tool pressed at the start, to be
// set before the call. A missing strip still gives a working toolbar, with labels and no pictures.
void wxFullScreenPage::BuildToolbar(const char* strip, int cells,
                                    const std::vector<ToolSpec>& tools) {
    m_pToolFrame = new wxFrame(m_pRenderer, wxID_ANY, wxEmptyString, wxDefaultPosition,
                               wxDefaultSize, kToolFrameStyle, "frame");
    m_pToolSizer = new wxBoxSizer(wxVERTICAL);
    m_pToolFrame->SetSizer(m_pToolSizer);
    // A top-level window may go before the page (the program's end closes
    // them all): the page then forgets it.
    m_pToolFrame->Bind(wxEVT_DESTROY, &wxFullScreenPage::OnToolFrameDestroy, this);

    wxImage image;
    const wxString path = GetConferenceImageFolder() + strip;
    if (wxFileExists(path)) image.LoadFile(path, wxBITMAP_TYPE_PNG);
    // The strip holds its cells side by side. A width of at least one pixel per cell keeps the
    // division from giving 0; a 130 pixel strip with 4 cells gives cells of 32, and the last 2
    // pixels are unused.
    if (image.IsOk() && cells > 0 && image.GetWidth() >= cells) {
        // The top left pixel gives the background of both toolbar and frame, so the strip's cells
        // blend into them.
        m_ToolColour = wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
        const int width = image.GetWidth() / cells;
        m_TabImages.Create(width, image.GetHeight(), true, cells);
        for (int i = 0; i < cells; ++i)
            m_TabImages.Add(
                wxBitmap(image.GetSubImage(wxRect(i * width, 0, width, image.GetHeight()))));
    }

    m_pToolBar = new wxToolBar(m_pToolFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               kToolBarStyle, "toolbar");
    if (m_ToolColour.IsOk()) {
        m_pToolBar->SetBackgroundColour(m_ToolColour);
        m_pToolFrame->SetBackgroundColour(m_ToolColour);
    }
    // The bitmap size has to be known before tools are added and the bar is realized, or the
    // toolkit lays them out for its default size.
    if (m_TabImages.GetImageCount() > 0) m_pToolBar->SetToolBitmapSize(m_TabImages.GetSize());
    for (const ToolSpec& tool : tools) {
        // The specs hold untranslated text; it is looked up here, when the bar is built, so the
        // language must be set by then.
        m_pToolBar->AddTool(tool.id, wxGetTranslation(tool.label), Cell(m_TabImages, tool.normal),
                            Cell(m_TabImages, tool.disabled), tool.kind,
                            wxGetTranslation(tool.help));
    }
    // A page starts in window mode, so that radio tool is pressed. An id of 0 means the page has
    // no such tool.
    if (m_iWinId != 0) m_pToolBar->ToggleTool(m_iWinId, true);
    // Tools added to a wxToolBar take effect only with Realize, and Fit below needs the resulting
    // size.
    m_pToolBar->Realize();
    m_pToolSizer->Add(m_pToolBar, 1, kFillFlags, 0);
    m_pToolFrame->Fit();
    m_pToolFrame->Hide();
}

// Answers from what SetToolCells recorded, not from the specs given to BuildToolbar; that is why
// each Create calls SetToolCells again for its starting cells. Gives -1 for an id that was not
// recorded.
int wxFullScreenPage::GetToolCell(int id) const {
    const auto found = m_toolCells.find(id);
    return found == m_toolCells.end() ? -1 : found->second.first;
}

int wxFullScreenPage::GetToolDisabledCell(int id) const {
    const auto found = m_toolCells.find(id);
    return found == m_toolCells.end() ? -1 : found->second.second;
}

// Does nothing for an id the toolbar does not have, or once the toolbar is gone.
void wxFullScreenPage::SetToolCells(int id, int normal, int disabled) {
    if (m_pToolBar == nullptr || m_pToolBar->FindById(id) == nullptr) return;
    const wxBitmap shown = Cell(m_TabImages, normal);
    const wxBitmap greyed = Cell(m_TabImages, disabled);
    if (shown.IsOk()) m_pToolBar->SetToolNormalBitmap(id, shown);
    if (greyed.IsOk()) m_pToolBar->SetToolDisabledBitmap(id, greyed);
    // Recorded even when a bitmap was invalid, so the getters report the cells asked for, also
    // without a strip file.
    m_toolCells[id] = {normal, disabled};
}

void wxFullScreenPage::SetToolText(int id, const wxString& label, const wxString& help) {
    wxToolBarToolBase* tool = m_pToolBar ? m_pToolBar->FindById(id) : nullptr;
    if (tool == nullptr) return;
    tool->SetLabel(label);
    m_pToolBar->SetToolShortHelp(id, help);
}

wxWindow* wxFullScreenPage::GetFullScreenTarget() const { return m_pRenderer; }

bool wxFullScreenPage::IsToolbarShown() const { return m_pToolFrame && m_pToolFrame->IsShown(); }

// True means that a request was sent, not that the switch has happened; the real state comes back
// through OnFullScreenState. False means the page already has, or has already asked for, that
// state.
bool wxFullScreenPage::SetFullScreen(bool on) {
    if (m_bFullScreen == on) return false;
    // Set before the event goes out: ProcessEvent runs the handlers at once, and a handler that
    // calls back with the same value must find nothing left to do.
    m_bFullScreen = on;
    wxCommandEvent request(EVT_FAKE_FULL_SCREEN_REQUEST, GetId());
    // The event object names the window to be enlarged, which on the video page is the show panel
    // and not the drawing surface.
    request.SetEventObject(GetFullScreenTarget());
    request.SetInt(on ? 1 : 0);
    GetEventHandler()->ProcessEvent(request);
    return true;
}

// Places the frame along the target's right edge in screen coordinates, since it is a top-level
// window. For a client area 800 wide and a toolbar 60 wide, the corner is (740, 0) before
// conversion to the screen.
void wxFullScreenPage::ShowToolbar(bool show) {
    if (m_pToolFrame == nullptr) return;
    if (show) {
        wxWindow* target = GetFullScreenTarget();
        const wxRect client = target ? target->GetClientRect() : GetClientRect();
        const int width = m_pToolBar ? m_pToolBar->GetSize().x : m_pToolFrame->GetSize().x;
        // A page the layout has not sized yet (a layout change under way) may be lower than
        // the strip's tools, and the toolkit refuses a toolbar squeezed below its own height:
        // the strip keeps at least that height.
        const int needed = m_pToolBar ? m_pToolBar->GetBestSize().y : 1;
        const wxPoint corner =
            (target ? target : this)->ClientToScreen(wxPoint(client.width - width, 0));
        m_pToolFrame->SetSize(corner.x, corner.y, width, std::max(client.height, needed));
    }
    m_iToolState = show ? kToolShown : kToolHidden;
    // Both delays start afresh on showing and on hiding, so what is left of an earlier countdown
    // does not shorten the next one.
    m_iShowDelay = m_iShowDelayInit;
    m_iHideDelay = m_iHideDelayInit;
    m_pToolFrame->Show(show);
}

bool wxFullScreenPage::IsMouseOverStrip() const {
    // While full screen the target fills the display and is where the strip
    // lies; otherwise the notebook's right edge.
    const wxWindow* area =
        m_bFullScreen && GetFullScreenTarget() ? GetFullScreenTarget() : GetParent();
    if (area == nullptr) area = this;
    const wxRect client = area->GetClientRect();
    // A hidden toolbar is called up by a narrow strip of kHiddenStripWidth at the edge; a shown
    // one is held by its full width.
    const int width = IsToolbarShown() ? m_pToolFrame->GetSize().x : kHiddenStripWidth;
    wxRect strip(client.width - width, 0, width, client.height);
    strip.SetPosition(area->ClientToScreen(strip.GetPosition()));
    // One extra pixel on each side lets a pointer resting just on the border count. A strip
    // covering x 940 to 999 then reaches from 939 to 1000.
    strip.Inflate(1, 1);
    return strip.Contains(CurrentPointer());
}

// Each call stands for kStepMs of time. With a show delay of 300 and a step of 100, the count
// would go 200, 100, 0 and the toolbar appear on the third step in a row over the strip.
void wxFullScreenPage::ToolbarStep(bool panelShown) {
    if (panelShown && IsMouseOverStrip()) {
        if (m_iToolState == kToolShown) {
            // While the pointer stays on the strip the hide delay is kept full, so hiding is timed
            // from the moment it leaves.
            m_iHideDelay = m_iHideDelayInit;
            return;
        }
        m_iShowDelay -= kStepMs;
        // If MayShowToolbar refuses, the delay stays at or below zero, so the toolbar appears on
        // the first later step over the strip that allows it.
        if (m_iShowDelay <= 0 && MayShowToolbar()) ShowToolbar(true);
        return;
    }
    // Also reached when the panel is not shown, so a visible toolbar goes away with it after the
    // hide delay.
    if (m_iToolState == kToolShown) {
        m_iHideDelay -= kStepMs;
        if (m_iHideDelay <= 0) ShowToolbar(false);
    } else {
        // Leaving the strip before the delay has run out cancels the countdown; brief passes over
        // the edge do not add up.
        m_iShowDelay = m_iShowDelayInit;
    }
}

// The text is a tool id in decimal. It obeys the same limits as a click: an id without a tool, or
// with a disabled one, is ignored. The radio tools are not touched here; they follow when the
// state is reported back.
void wxFullScreenPage::OnPipeCommand(const wxString& text) {
    long id = 0;
    if (!ToLong(text, id) || m_pToolBar == nullptr ||
        m_pToolBar->FindById(static_cast<int>(id)) == nullptr ||
        !m_pToolBar->GetToolEnabled(static_cast<int>(id)))
        return;
    if (std::find(m_enterIds.begin(), m_enterIds.end(), id) != m_enterIds.end()) {
        if (!m_bFullScreen) SetFullScreen(true);
    } else if (std::find(m_leaveIds.begin(), m_leaveIds.end(), id) != m_leaveIds.end()) {
        if (m_bFullScreen) SetFullScreen(false);
    }
}

void wxFullScreenPage::BindFamilyEvents() {
    // The bound window is remembered so that UnbindFamilyEvents releases the same one. The target
    // must exist already, hence the call near the end of each Create.
    m_pBoundTarget = GetFullScreenTarget();
    if (m_pBoundTarget)
        m_pBoundTarget->Bind(EVT_FAKE_FULL_SCREEN_STATE, &wxFullScreenPage::OnFullScreenState,
                             this);
    Bind(wxEVT_SIZE, &wxFullScreenPage::OnPageSize, this);
}

void wxFullScreenPage::UnbindFamilyEvents() {
    if (m_pBoundTarget)
        m_pBoundTarget->Unbind(EVT_FAKE_FULL_SCREEN_STATE, &wxFullScreenPage::OnFullScreenState,
                               this);
    m_pBoundTarget = nullptr;
    Unbind(wxEVT_SIZE, &wxFullScreenPage::OnPageSize, this);
}

void wxFullScreenPage::OnPageSize(wxSizeEvent& event) {
    // The toolbar was placed in screen coordinates for the old size, so it is hidden rather than
    // left floating in the wrong place.
    ShowToolbar(false);
    // Without Skip the panel's default size handling would not run and the sizer would not lay out
    // the page.
    event.Skip();
}

// Runs when the switch has been carried out, for a request of this page or a change made
// elsewhere. The layout comes first, then the hook for derived pages, then the toolbar, which
// takes its place from the target's new client area.
void wxFullScreenPage::OnFullScreenState(wxCommandEvent& event) {
    const bool full = event.GetInt() != 0;
    // The reported state replaces the one SetFullScreen assumed.
    m_bFullScreen = full;
    wxWindow* target = GetFullScreenTarget();
    if (m_pSizer && target) {
        if (full) {
            // Detach takes the target out of this page's layout without destroying it, so the
            // Layout below cannot resize it while it fills the screen.
            m_pSizer->Detach(target);
        } else {
            target->Show();
            // A window state may be reported while the target is still in the sizer; adding it
            // twice would trip a wx assertion.
            if (m_pSizer->GetItem(target) == nullptr) m_pSizer->Add(target, 1, kFillFlags, 0);
        }
        m_pSizer->Layout();
    }
    AfterFullScreenState(full);
    ShowToolbar(true);
    if (m_pToolBar) {
        // Both radio tools are set explicitly, because the change may not have come from a click.
        // ToggleTool sends no command event, so this does not start another switch.
        if (m_iFullId) m_pToolBar->ToggleTool(m_iFullId, full);
        if (m_iWinId) m_pToolBar->ToggleTool(m_iWinId, !full);
    }
    // The target may sit in the frame's full-screen window now: the data
    // panel hears of it through the page's parent, not the target's.
    PassToParent(event);
}

// The event object is the page and not the toolbar, so ForwardToParent lets this command climb the
// normal way. wxEVT_TOOL and wxEVT_MENU are the same event type in wx, so handlers see it like a
// click.
void wxFullScreenPage::SendToolCommand(int id, int value) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    command.SetInt(value);
    GetEventHandler()->ProcessEvent(command);
}

void wxFullScreenPage::PassToParent(const wxEvent& event) {
    if (GetParent() == nullptr) return;
    // The parent gets a copy, so its handlers cannot change the skip state of the event still
    // being processed here.
    std::unique_ptr<wxEvent> copy(event.Clone());
    GetParent()->GetEventHandler()->ProcessEvent(*copy);
}

// Takes just one of the two ways, so the parent does not receive the same command twice.
void wxFullScreenPage::ForwardToParent(wxCommandEvent& event) {
    if (event.GetEventObject() == m_pToolBar)
        // The toolbar lives in a frame of its own, where commands stop.
        PassToParent(event);
    else
        event.Skip();
}

// ---- wxRemoteInputPage ------------------------------------------------------------------------

bool wxRemoteInputPage::InputActive() const {
    // The input handlers check this before they dereference m_pInputSender.
    return m_pInputSender != nullptr && m_capture.Applies();
}

// Combines the held keys into one number: Shift gives 2, Alt 4 and the left Windows key 8, so
// Shift with Alt gives 6.
uint32_t wxRemoteInputPage::KeyModifierBits() {
    return (IsKeyHeld(WXK_SHIFT) ? 2u : 0u) | (IsKeyHeld(WXK_ALT) ? 4u : 0u) |
           (IsKeyHeld(WXK_WINDOWS_LEFT) ? 8u : 0u);
}

// Bound on the surface itself, since mouse events do not climb to the parent window. The list of
// mouse events must stay the same as in UnbindRemoteInput, or a handler would remain bound.
void wxRemoteInputPage::BindRemoteInput() {
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
          wxEVT_MOUSEWHEEL, wxEVT_LEAVE_WINDOW})
        m_pRenderer->Bind(type, &wxRemoteInputPage::OnRemoteMouse, this);
    m_pRenderer->Bind(wxEVT_KEY_DOWN, &wxRemoteInputPage::OnRemoteKey, this);
    m_pRenderer->Bind(wxEVT_KEY_UP, &wxRemoteInputPage::OnRemoteKey, this);
    m_pRenderer->Bind(wxEVT_KILL_FOCUS, &wxRemoteInputPage::OnRemoteKillFocus, this);
    m_pRenderer->Bind(wxEVT_NAVIGATION_KEY, &wxRemoteInputPage::OnRemoteNavKey, this);
}

void wxRemoteInputPage::UnbindRemoteInput() {
    // The surface is missing when Create gave up before building it.
    if (m_pRenderer == nullptr) return;
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
          wxEVT_MOUSEWHEEL, wxEVT_LEAVE_WINDOW})
        m_pRenderer->Unbind(type, &wxRemoteInputPage::OnRemoteMouse, this);
    m_pRenderer->Unbind(wxEVT_KEY_DOWN, &wxRemoteInputPage::OnRemoteKey, this);
    m_pRenderer->Unbind(wxEVT_KEY_UP, &wxRemoteInputPage::OnRemoteKey, this);
    m_pRenderer->Unbind(wxEVT_KILL_FOCUS, &wxRemoteInputPage::OnRemoteKillFocus, this);
    m_pRenderer->Unbind(wxEVT_NAVIGATION_KEY, &wxRemoteInputPage::OnRemoteNavKey, this);
}

void wxRemoteInputPage::OnRemoteMouse(wxMouseEvent& event) {
    // Skipped first, so default handling goes on. On a click that includes giving the surface the
    // focus, without which no key events would arrive.
    event.Skip();
    if (!InputActive()) return;
    // Handled before the rectangles are asked for, so buttons are let go even when no picture is
    // available any more.
    if (event.GetEventType() == wxEVT_LEAVE_WINDOW) {
        // A button held while the pointer goes would stay down on the shared side.
        m_capture.OnLeaveOrFocus(wxEVT_LEAVE_WINDOW, *m_pInputSender);
        return;
    }
    wxRect picture;
    wxRect view;
    // Without both rectangles a position cannot be mapped to the shared side, so the event is not
    // sent.
    if (!GetShareRects(picture, view)) return;
    m_capture.OnMouseEvent(event, picture, view, m_pRenderer->GetClientSize(), *m_pInputSender);
}

void wxRemoteInputPage::OnRemoteKey(wxKeyEvent& event) {
    event.Skip();
    if (!InputActive()) return;
    m_capture.OnKeyEvent(event, CurrentPointer(), m_pRenderer->GetScreenRect(), KeyModifierBits(),
                         *m_pInputSender);
}

// Takes the arrow keys and Tab that the toolkit turns into focus navigation. While input is active
// the event is not skipped, so the focus stays on the surface instead of moving to the next
// control.
void wxRemoteInputPage::OnRemoteNavKey(wxNavigationKeyEvent& event) {
    if (!InputActive()) {
        event.Skip();
        return;
    }
    // A navigation event does not say which key was pressed, so the keyboard is asked. The first
    // held key in this order wins: with Left and Tab both down, Left is sent.
    for (int key : {WXK_LEFT, WXK_UP, WXK_RIGHT, WXK_DOWN, WXK_TAB}) {
        if (!IsKeyHeld(key)) continue;
        m_capture.OnNavigationKey(key, KeyModifierBits(), *m_pInputSender);
        break;
    }
}

void wxRemoteInputPage::OnRemoteKillFocus(wxFocusEvent& event) {
    event.Skip();
    if (!InputActive()) return;
    // Once the focus is lost, the key-up goes to another window, so a navigation key sent as
    // pressed has to be released now.
    m_capture.ReleaseNavigationKey(KeyModifierBits(), *m_pInputSender);
    m_capture.OnLeaveOrFocus(wxEVT_KILL_FOCUS, *m_pInputSender);
}

// ---- wxSlidePage ------------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(wxSlidePage, wxPanel);

wxSlidePage::wxSlidePage(wxWindow* parent, wxWindow* pMouseEvtHandler)
    : wxRemoteInputPage(RemoteInputCapture::Share::kApplication) {
    if (!Create(parent, pMouseEvtHandler))
        wxFAIL_MSG("wxSlidePage::wxSlidePage: Create(parent, pMouseEvtHandler)");
}

// The bindings are removed while the page is still whole, before its child windows are destroyed.
// The toolbar may be gone already, with its frame.
wxSlidePage::~wxSlidePage() {
    UnbindRemoteInput();
    UnbindFamilyEvents();
    if (m_pToolBar)
        m_pToolBar->Unbind(wxEVT_TOOL, &wxSlidePage::OnFullScreenTool, this, ID_FULL, ID_WIN);
}

bool wxSlidePage::Create(wxWindow* parent, wxWindow* pMouseEvtHandler) {
    if (!CreatePanel(parent, 14051, "wxSlidePage")) return false;
    // The type is checked after the panel itself was created, so on failure the page exists
    // without surface, sizer or toolbar, and Create gives false.
    if (pMouseEvtHandler == nullptr || !pMouseEvtHandler->IsKindOf(wxCLASSINFO(wxDataPanel))) {
        wxFAIL_MSG("pMouseEvtHandler->IsKindOf(&wxDataPanel::ms_classInfo)");
        return false;
    }
    m_pMouseEvtHandler = pMouseEvtHandler;
    m_iFullId = ID_FULL;
    m_iWinId = ID_WIN;
    m_enterIds = {ID_FULL};
    m_leaveIds = {ID_WIN};
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    // wxWANTS_CHARS lets the surface receive keys such as Tab and the arrows, which a panel would
    // otherwise use for moving the focus.
    m_pRenderer =
        new wxRenderer(this, ID_RENDERER, wxTAB_TRAVERSAL | wxWANTS_CHARS, "wxSlidePage::Renderer");
    // Cells 0 and 1 are the normal pictures, 2 and 3 the disabled ones.
    BuildToolbar("toolbar/slide_tb.png", 4,
                 {{ID_FULL, "FULL", 0, 2, wxITEM_RADIO, "Full Screen"},
                  {ID_WIN, "WIN", 1, 3, wxITEM_RADIO, "Window Mode"}});
    SetToolCells(ID_FULL, 0, 2);
    SetToolCells(ID_WIN, 1, 3);
    m_pSizer->Add(m_pRenderer, 1, kFillFlags, 0);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
    BindFamilyEvents();
    BindRemoteInput();
    m_pToolBar->Bind(wxEVT_TOOL, &wxSlidePage::OnFullScreenTool, this, ID_FULL, ID_WIN);
    return true;
}

void wxSlidePage::OnFullScreenTool(wxCommandEvent& event) {
    // The binding covers just the two ids, so anything other than ID_FULL means window mode.
    SetFullScreen(event.GetId() == ID_FULL);
    ForwardToParent(event);
}

void wxSlidePage::ToolbarStep(bool panelShown) {
    // While this holds, the delays are not counted at all, so resting on the edge does not bring
    // the toolbar up.
    if (m_iShareType != 0) {
        // The presenter's own share: the toolbar would lie over what is shared.
        if (IsToolbarShown()) ShowToolbar(false);
        return;
    }
    wxFullScreenPage::ToolbarStep(panelShown);
}

// Both rectangles come as x, y, width and height. The outputs are written only when both queries
// succeed, and OnRemoteMouse drops the event otherwise.
bool wxSlidePage::GetShareRects(wxRect& picture, wxRect& display) {
    if (m_pPresentation == nullptr) return false;
    int32_t p[4] = {};
    int32_t d[4] = {};
    if (!m_pPresentation->ControllerSlot56(p) || !m_pPresentation->ControllerSlot57(d))
        return false;
    picture = wxRect(p[0], p[1], p[2], p[3]);
    display = wxRect(d[0], d[1], d[2], d[3]);
    return true;
}

// ---- wxScrSharePage ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(wxScrSharePage, wxPanel);

wxScrSharePage::wxScrSharePage(wxWindow* parent)
    : wxRemoteInputPage(RemoteInputCapture::Share::kScreen) {
    if (!Create(parent)) wxFAIL_MSG("wxScrSharePage::wxScrSharePage: Create(parent)");
}

wxScrSharePage::~wxScrSharePage() {
    UnbindRemoteInput();
    UnbindFamilyEvents();
    if (m_pToolBar)
        m_pToolBar->Unbind(wxEVT_TOOL, &wxScrSharePage::OnToolCommand, this, ID_FULL, ID_CTRL);
}

bool wxScrSharePage::Create(wxWindow* parent) {
    if (!CreatePanel(parent, 14052, "wxScrSharePage")) return false;
    // IsMouseOverStrip measures from the parent's right edge outside full screen, which is meant
    // to be the notebook's.
    if (parent == nullptr || !parent->IsKindOf(wxCLASSINFO(wxNotebook))) {
        wxFAIL_MSG("parent->IsKindOf(&wxNotebook::ms_classInfo)");
        return false;
    }
    m_iFullId = ID_FULL;
    m_iWinId = ID_WIN;
    m_enterIds = {ID_FULL, ID_FIT};
    m_leaveIds = {ID_WIN};
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pRenderer =
        new wxRenderer(this, wxID_ANY, wxTAB_TRAVERSAL | wxWANTS_CHARS, "wxScrSharePage::Renderer");
    // In this strip of 8 the disabled cell lies 4 after the normal one: 0 and 4, 2 and 6, 3 and 7.
    BuildToolbar("toolbar/ssp_tb.png", 8,
                 {{ID_FULL, "FULL", 0, 4, wxITEM_RADIO, "Full Screen - Fit Screen Size"},
                  {ID_WIN, "WIN", 2, 6, wxITEM_RADIO, "Window - Fit Window Size"},
                  {ID_CTRL, "CTRL", 3, 7, wxITEM_CHECK, "Request to control remote screen"}});
    SetToolCells(ID_FULL, 0, 4);
    SetToolCells(ID_WIN, 2, 6);
    SetToolCells(ID_CTRL, 3, 7);
    // Stays greyed until EnableControlRequest or SetRequestTool allows it.
    m_pToolBar->EnableTool(ID_CTRL, false);
    m_pSizer->Add(m_pRenderer, 1, kFillFlags, 0);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
    BindFamilyEvents();
    BindRemoteInput();
    m_pToolBar->Bind(wxEVT_TOOL, &wxScrSharePage::OnToolCommand, this, ID_FULL, ID_CTRL);
    return true;
}

// Releases the tool in either case, so a newly enabled tool starts unpressed. SetRequestTool sets
// both states independently instead.
void wxScrSharePage::EnableControlRequest(bool enable) {
    if (m_pToolBar == nullptr) return;
    m_pToolBar->ToggleTool(ID_CTRL, false);
    m_pToolBar->EnableTool(ID_CTRL, enable);
}

void wxScrSharePage::SetControlRequestToggle(bool on) {
    if (m_pToolBar) m_pToolBar->ToggleTool(ID_CTRL, on);
}

void wxScrSharePage::SetRequestTool(bool toggled, bool enabled) {
    if (m_pToolBar == nullptr) return;
    m_pToolBar->EnableTool(ID_CTRL, enabled);
    m_pToolBar->ToggleTool(ID_CTRL, toggled);
}

bool wxScrSharePage::IsRequestToggled() const {
    return m_pToolBar && m_pToolBar->GetToolState(ID_CTRL);
}
bool wxScrSharePage::IsRequestEnabled() const {
    return m_pToolBar && m_pToolBar->GetToolEnabled(ID_CTRL);
}

void wxScrSharePage::OnPipeCommand(const wxString& text) {
    long id = 0;
    if (!ToLong(text, id)) return;
    if (id == ID_CTRL) {
        // Sends the tool's present toggle state as the value and leaves the tool itself unchanged.
        if (IsRequestEnabled()) SendToolCommand(ID_CTRL, IsRequestToggled() ? 1 : 0);
        return;
    }
    wxFullScreenPage::OnPipeCommand(text);
}

void wxScrSharePage::OnToolCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_FULL:
        case ID_FIT:
            SetFullScreen(true);
            break;
        case ID_WIN:
            SetFullScreen(false);
            break;
        // ID_CTRL needs no work on the page; ForwardToParent below hands it on.
        default:
            break;
    }
    ForwardToParent(event);
}

bool wxScrSharePage::GetShareRects(wxRect& picture, wxRect& shared) {
    if (m_pPresentation == nullptr) return false;
    int32_t p[4] = {};
    int32_t s[4] = {};
    if (!m_pPresentation->ScreenShareObjectOp1(p) || !m_pPresentation->ScreenShareObjectOp2(s))
        return false;
    picture = wxRect(p[0], p[1], p[2], p[3]);
    shared = wxRect(s[0], s[1], s[2], s[3]);
    return true;
}

// ---- wx2ndVideoPage ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(wx2ndVideoPage, wxPanel);

wx2ndVideoPage::wx2ndVideoPage(wxWindow* parent) {
    if (!Create(parent)) wxFAIL_MSG("wx2ndVideoPage::wx2ndVideoPage: Create(parent)");
}

wx2ndVideoPage::~wx2ndVideoPage() {
    UnbindFamilyEvents();
    if (m_pRenderer)
        m_pRenderer->Unbind(wxEVT_LEFT_DCLICK, &wx2ndVideoPage::OnRendererDClick, this);
    if (m_pSeekSlider) m_pSeekSlider->Unbind(wxEVT_SLIDER, &wx2ndVideoPage::OnSlider, this);
    if (m_pVolumeSlider) m_pVolumeSlider->Unbind(wxEVT_SLIDER, &wx2ndVideoPage::OnSlider, this);
    if (m_pToolBar)
        m_pToolBar->Unbind(wxEVT_TOOL, &wx2ndVideoPage::OnToolCommand, this, ID_FULL, ID_MUTE);
    Unbind(wxEVT_MENU, &wx2ndVideoPage::OnToolCommand, this, ID_FULL, ID_MUTE);
}

// The show panel holds the surface, the seek row, the volume row and the camera strip. It is the
// full-screen target as a whole, so these controls stay with the picture when it is enlarged.
bool wx2ndVideoPage::Create(wxWindow* parent) {
    if (!CreatePanel(parent, 14053, "wx2ndVideoPage")) return false;
    if (parent == nullptr || !parent->IsKindOf(wxCLASSINFO(wxNotebook))) {
        wxFAIL_MSG("parent->IsKindOf(&wxNotebook::ms_classInfo)");
        return false;
    }
    m_iFullId = ID_FULL;
    m_iWinId = ID_WIN;
    m_enterIds = {ID_FULL};
    m_leaveIds = {ID_WIN};
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pShowPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                               "wx2ndVideoPage::ShowPanel");
    m_pShowSizer = new wxBoxSizer(wxVERTICAL);
    m_pRenderer =
        new wxRenderer(m_pShowPanel, wxID_ANY, wxTAB_TRAVERSAL, "wx2ndVideoPage::Renderer");
    m_pSeekPanel = new wxPanel(m_pShowPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    m_pSeekSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pSeekSlider = new wxSlider(m_pSeekPanel, ID_SEEK, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                                 wxSL_HORIZONTAL | wxSL_BOTH, wxDefaultValidator, "slider");
    // wxST_NO_AUTORESIZE keeps the field at its first width, so the slider beside it does not jump
    // as the time text changes.
    m_pTimeText = new wxStaticText(m_pSeekPanel, wxID_ANY, "00:00:00/00:00:00 ", wxDefaultPosition,
                                   wxDefaultSize, wxALIGN_RIGHT | wxST_NO_AUTORESIZE, "staticText");
    m_pSeekSizer->Add(m_pSeekSlider, 1, kFillFlags, 0);
    m_pSeekSizer->Add(m_pTimeText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    m_pSeekPanel->SetSizer(m_pSeekSizer);
    m_pVolumeSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pLevelGauge = new wxProgress(m_pShowPanel, ID_LEVEL, 100, wxDefaultPosition, wxSize(-1, 12),
                                   wxGA_HORIZONTAL, wxDefaultValidator, "wxProgress");
    m_pVolumeSlider =
        new wxSlider(m_pShowPanel, ID_VOLUME, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                     wxSL_HORIZONTAL | wxSL_BOTH, wxDefaultValidator, "slider");
    // Gauge and slider share the row 5 to 1: of 600 pixels the gauge gets 500 and the slider 100.
    m_pVolumeSizer->Add(m_pLevelGauge, 5, wxEXPAND | wxALL, 0);
    m_pVolumeSizer->Add(m_pVolumeSlider, 1, kFillFlags, 0);
    m_pCameraStrip = new wxCameraStrip(m_pShowPanel, m_pPresentation);
    // The surface alone has a stretch factor, so extra height goes to the picture and hidden rows
    // give their space back to it.
    m_pShowSizer->Add(m_pRenderer, 1, kFillFlags, 0);
    m_pShowSizer->Add(m_pSeekPanel, 0, kFillFlags, 0);
    m_pShowSizer->Add(m_pVolumeSizer, 0, kFillFlags, 0);
    m_pShowSizer->Add(m_pCameraStrip, 0, kFillFlags, 0);
    m_pShowPanel->SetSizer(m_pShowSizer);
    m_pSizer->Add(m_pShowPanel, 1, kFillFlags, 0);

    // Normal pictures are cells 0 to 15 and disabled ones start at 16. Some tools have further
    // normal cells for their pressed or alternate state, chosen in SetPlayTool, UpdateState and
    // OnToolCommand.
    BuildToolbar("toolbar/2vp_tb.png", 27,
                 {{ID_FULL, "FULL", 0, 16, wxITEM_RADIO, "Full Screen Mode"},
                  {ID_WIN, "WIN", 1, 17, wxITEM_RADIO, "Window Mode"},
                  {ID_OPEN, "OPEN", 5, 21, wxITEM_NORMAL, "Open Media File..."},
                  {ID_PLAY, "PLAY", 2, 18, wxITEM_NORMAL, "Play"},
                  {ID_STOP, "STOP", 4, 20, wxITEM_NORMAL, "Stop"},
                  {ID_VIDEO, "VDO", 6, 22, wxITEM_CHECK, "Disable Video Sending"},
                  {ID_AUDIO, "ADO", 8, 23, wxITEM_CHECK, "Disable Audio Sending"},
                  {ID_MUTE, "MUTE", 14, 26, wxITEM_CHECK, "Mute"}});
    const struct {
        int id, normal, disabled;
    } cells[] = {{ID_FULL, 0, 16}, {ID_WIN, 1, 17},   {ID_OPEN, 5, 21},  {ID_PLAY, 2, 18},
                 {ID_STOP, 4, 20}, {ID_VIDEO, 6, 22}, {ID_AUDIO, 8, 23}, {ID_MUTE, 14, 26}};
    for (const auto& cell : cells) SetToolCells(cell.id, cell.normal, cell.disabled);
    m_pToolBar->EnableTool(ID_STOP, false);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
    // Reaches into the child windows and the toolbar, so it can run only after all of them exist.
    ResetToIdle();

    BindFamilyEvents();
    m_pRenderer->Bind(wxEVT_LEFT_DCLICK, &wx2ndVideoPage::OnRendererDClick, this);
    m_pToolBar->Bind(wxEVT_TOOL, &wx2ndVideoPage::OnToolCommand, this, ID_FULL, ID_MUTE);
    m_pSeekSlider->Bind(wxEVT_SLIDER, &wx2ndVideoPage::OnSlider, this);
    m_pVolumeSlider->Bind(wxEVT_SLIDER, &wx2ndVideoPage::OnSlider, this);
    // Pipe commands come through the page itself.
    Bind(wxEVT_MENU, &wx2ndVideoPage::OnToolCommand, this, ID_FULL, ID_MUTE);
    return true;
}

wxWindow* wx2ndVideoPage::GetFullScreenTarget() const { return m_pShowPanel; }

// A notebook hides the pages that are not selected, so the toolbar does not pop up over another
// page.
bool wx2ndVideoPage::MayShowToolbar() const { return IsShown(); }

bool wx2ndVideoPage::SetFullScreen(bool on) {
    if (m_bFullScreen == on) return false;
    // The earlier value is put back instead of false, so a nested call during the request does not
    // end the outer switch early. The request is handled within the call, which is why the flag
    // covers it.
    const bool was = m_bSwitching;
    m_bSwitching = true;
    const bool changed = wxFullScreenPage::SetFullScreen(on);
    m_bSwitching = was;
    return changed;
}

// Derives what is visible from m_bFileMode and m_bRunning. A running file shows seek, level and
// volume; a running live source shows just the camera strip, and that only if the camera may be
// steered.
void wx2ndVideoPage::ApplyVisibility() {
    m_pSeekPanel->Show(m_bFileMode && m_bRunning);
    m_pVolumeSizer->Show(m_pLevelGauge, m_bFileMode);
    m_pVolumeSizer->Show(m_pVolumeSlider, m_bFileMode);
    const bool camera = !m_bFileMode && m_bRunning && m_pCameraStrip->MaySteer();
    // Released before hiding, because a hidden strip gets no button-up to end a movement.
    if (!camera) m_pCameraStrip->ReleaseAll();
    m_pCameraStrip->Show(camera);
    // Showing or hiding a window does not move its neighbours; the sizer has to lay them out
    // again.
    m_pShowSizer->Layout();
}

void wx2ndVideoPage::UpdateCameraStrip() {
    if (m_pCameraStrip != nullptr) ApplyVisibility();
}

void wx2ndVideoPage::AfterFullScreenState(bool /*full*/) { ApplyVisibility(); }

// The tool names what the next click does, so it reads Pause while playing. The disabled cell is
// 18 in both cases.
void wx2ndVideoPage::SetPlayTool(bool pause) {
    SetToolCells(ID_PLAY, pause ? 3 : 2, 18);
    SetToolText(ID_PLAY, pause ? _("Pause") : _("Play"), pause ? _("Pause") : _("Play"));
}

// Shows the file controls and leaves Open as the one enabled tool among the media tools.
// m_bFileMode and m_bRunning are not changed.
void wx2ndVideoPage::ResetToIdle() {
    if (m_pToolBar == nullptr) return;
    m_pSeekPanel->Show();
    m_pVolumeSizer->Show(m_pLevelGauge, true);
    m_pVolumeSizer->Show(m_pVolumeSlider, true);
    m_pCameraStrip->ReleaseAll();
    m_pCameraStrip->Hide();
    m_pShowSizer->Layout();
    SetToolCells(ID_VIDEO, 6, 22);
    SetToolCells(ID_AUDIO, 8, 23);
    m_pToolBar->EnableTool(ID_OPEN, true);
    for (int id : {ID_PLAY, ID_STOP, ID_VIDEO, ID_AUDIO, ID_MUTE})
        m_pToolBar->EnableTool(id, false);
}

void wx2ndVideoPage::UpdateState(int kind, bool isFile, bool running) {
    if (m_pToolBar == nullptr) return;
    // Both flags are set before ApplyVisibility, which reads them; m_bFileMode also decides later
    // which cells OnToolCommand uses.
    m_bFileMode = isFile;
    m_bRunning = running;
    ApplyVisibility();
    if (isFile) {
        SetToolCells(ID_VIDEO, 6, 22);
        SetToolCells(ID_AUDIO, 8, 23);
    } else {
        SetToolCells(ID_VIDEO, 10, 24);
        SetToolCells(ID_AUDIO, 12, 25);
    }
    // A new state starts unmuted, so the tool is released and its picture goes back to cell 14.
    m_pToolBar->ToggleTool(ID_MUTE, false);
    SetToolCells(ID_MUTE, 14, 26);
    if (!isFile) {
        m_pToolBar->EnableTool(ID_PLAY, false);
        // A live source has nothing to open or to pause, so those two tools stay off and the
        // others follow the running state.
        for (int id : {ID_STOP, ID_VIDEO, ID_AUDIO}) m_pToolBar->EnableTool(id, running);
        m_pToolBar->EnableTool(ID_OPEN, false);
    } else {
        for (int id : {ID_PLAY, ID_STOP, ID_OPEN, ID_VIDEO, ID_AUDIO})
            m_pToolBar->EnableTool(id, running);
        if (running) {
            m_pToolBar->EnableTool(ID_STOP, true);
            SetPlayTool(true);
        }
    }
    m_pToolBar->EnableTool(ID_MUTE, true);
    // Must come after the loops above, which enable both tools together. For kind 1 and a running
    // file, Play, Stop, Open, Video and Mute end up enabled and Audio does not.
    if (kind == 1) m_pToolBar->EnableTool(ID_AUDIO, false);
    if (kind == 2) m_pToolBar->EnableTool(ID_VIDEO, false);
}

// Changes the flag and the tool's look and nothing else. OnToolCommand does not call it for
// ID_PLAY; that click is just passed on.
void wx2ndVideoPage::TogglePause() {
    if (m_pToolBar == nullptr) return;
    m_bPaused = !m_bPaused;
    if (!m_bPaused) {
        m_pToolBar->EnableTool(ID_STOP, true);
        SetPlayTool(true);
    } else {
        SetPlayTool(false);
    }
}

// A live source goes back to the idle look. A file stays in file mode and is rewound, with the
// play tool offering Play again.
void wx2ndVideoPage::ResetPlayback() {
    if (m_pToolBar == nullptr) return;
    m_pToolBar->EnableTool(ID_STOP, false);
    if (!m_bFileMode) {
        ResetToIdle();
        return;
    }
    SetPosition(0);
    m_pLevelGauge->SetValue(0);
    m_bPaused = false;
    SetPlayTool(false);
    m_pToolBar->EnableTool(ID_VIDEO, false);
    m_pToolBar->EnableTool(ID_AUDIO, false);
}

wxString wx2ndVideoPage::FormatPosition(double seconds) {
    // Written as a negated comparison so that NaN is caught together with negative values and
    // fractions below one second.
    if (!(seconds >= 1)) return "00:00:00";
    const long long whole = static_cast<long long>(std::floor(seconds));
    const long long hours = std::max(0LL, whole / 3600);
    const long long minutes = std::max(0LL, (whole % 3600) / 60);
    const long long rest = std::max(0LL, whole % 60);
    // Hours are not padded: 3725.9 seconds is cut to 3725, which is 1 hour, 2 minutes and 5
    // seconds, shown as "1:02:05".
    return wxString::Format("%lld:%02lld:%02lld", hours, minutes, rest);
}

void wx2ndVideoPage::ShowTime(double seconds) {
    m_strPos = FormatPosition(seconds);
    m_pTimeText->SetLabel(m_strPos + "/" + m_strDuration);
}

void wx2ndVideoPage::SetPosition(double seconds) {
    const int low = m_pSeekSlider->GetMin();
    const int high = m_pSeekSlider->GetMax();
    double clamped = seconds;
    // The negated test also sends NaN to the lower end. With a range of 0 to 100, a position of
    // 150 becomes 100 and the text shows "0:01:40".
    if (!(clamped >= low)) clamped = low;
    if (clamped > high) clamped = high;
    // The slider takes whole seconds, so 12.7 becomes 12. Setting it from code sends no slider
    // event, so this is not mistaken for a seek by the user.
    m_pSeekSlider->SetValue(static_cast<int>(clamped));
    ShowTime(clamped);
}

// An empty text stands for an unknown length and shows zeros. The shown position returns to zero
// as well, but the slider is not moved.
void wx2ndVideoPage::SetDuration(const wxString& text) {
    m_strDuration = text.empty() ? wxString("00:00:00 ") : text;
    ShowTime(0);
}

void wx2ndVideoPage::EnableOpen(bool enable) {
    if (m_pToolBar) m_pToolBar->EnableTool(ID_OPEN, enable);
}

// Gives false for the tools that are not of the check kind, including a pressed full-screen or
// window radio tool.
bool wx2ndVideoPage::GetToolChecked(int id) const {
    return m_pToolBar && (id == ID_VIDEO || id == ID_AUDIO || id == ID_MUTE) &&
           m_pToolBar->GetToolState(id);
}

void wx2ndVideoPage::OnPipeCommand(const wxString& text) {
    long id = 0;
    if (!ToLong(text, id) || m_pToolBar == nullptr) return;
    // Relies on the ids from ID_PLAY to ID_MUTE being consecutive. The two screen-mode tools lie
    // outside and go to the base class.
    if (id >= ID_PLAY && id <= ID_MUTE) {
        if (m_pToolBar->FindById(static_cast<int>(id)) &&
            m_pToolBar->GetToolEnabled(static_cast<int>(id)))
            SendToolCommand(static_cast<int>(id), 0);
        return;
    }
    wxFullScreenPage::OnPipeCommand(text);
}

void wx2ndVideoPage::OnToolCommand(wxCommandEvent& event) {
    if (m_pToolBar == nullptr) return;
    // Taken from the event, not from the toolbar, so a pipe command, which carries 0, counts as
    // unchecked.
    const bool checked = event.GetInt() != 0;
    switch (event.GetId()) {
        case ID_FULL:
            SetFullScreen(true);
            break;
        case ID_WIN:
            SetFullScreen(false);
            break;
        case ID_STOP:
            ResetPlayback();
            break;
        case ID_VIDEO:
            // Pictures come in two pairs, 6 and 7 for a file, 10 and 11 for a live source, with
            // their own disabled cells. Audio below works alike with 8 and 9, 12 and 13.
            if (m_bFileMode)
                SetToolCells(ID_VIDEO, checked ? 7 : 6, 22);
            else
                SetToolCells(ID_VIDEO, checked ? 11 : 10, 24);
            // The help text names the effect of the next click, so it is the opposite of the
            // present state.
            m_pToolBar->SetToolShortHelp(
                ID_VIDEO, checked ? _("Enable Video Sending") : _("Disable Video Sending"));
            break;
        case ID_AUDIO:
            if (m_bFileMode)
                SetToolCells(ID_AUDIO, checked ? 9 : 8, 23);
            else
                SetToolCells(ID_AUDIO, checked ? 13 : 12, 25);
            m_pToolBar->SetToolShortHelp(
                ID_AUDIO, checked ? _("Enable Audio Sending") : _("Disable Audio Sending"));
            break;
        case ID_MUTE:
            SetToolCells(ID_MUTE, checked ? 15 : 14, 26);
            m_pToolBar->SetToolShortHelp(ID_MUTE, checked ? _("Not Mute") : _("Mute"));
            break;
        default:
            break;
    }
    // Comes after the local changes, so the parent finds tools and playback controls already in
    // their new state.
    ForwardToParent(event);
}

void wx2ndVideoPage::OnSlider(wxCommandEvent& event) {
    // Tests where the panel really sits and not m_bFullScreen, which changes as soon as a switch
    // is requested, before the panel has moved.
    if (m_pShowPanel->GetParent() == this) {
        event.Skip();
        return;
    }
    // Full screen: the show panel sits in the frame's window, where commands
    // stop; the data panel still has to hear of the seek and the volume.
    PassToParent(event);
}

void wx2ndVideoPage::OnRendererDClick(wxMouseEvent& event) {
    // m_bFullScreen already holds the requested state, so a second double click before the answer
    // asks for the way back.
    SetFullScreen(!m_bFullScreen);
    event.Skip();
}
