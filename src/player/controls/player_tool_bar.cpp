/*
 * Runs the player's control bar and translates between the user and the main frame. Clicks and
 * slider moves become menu commands that the frame's handler processes at once, while the Show and
 * Set methods change what the bar displays without sending a command. Playback positions come in
 * through SetPosition, which moves the slider and watches for the last picture; the end is usually
 * held back by a one-shot timer before ApplyEnd resets the bar and announces it. SetSliderRange
 * has to come before the positions, since the end is judged against that range. The flag that the
 * end was already told is static and so shared by all bars.
 */
#include "controls/player_tool_bar.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <cmath>

#include "controls/skin_pictures.h"
#include "controls/slider_button.h"
#include "controls/slider_ctrl.h"
#include "controls/slider_events.h"
#include "controls/slider_line.h"
#include "document/chapter_navigation.h"
#include "document/main_frame_helper.h"
#include "playback/render_command_data.h"

namespace {

// Ties the timer to its handler: the same id goes to the timer and to Bind.
constexpr int kEndTimerId = 1;

// The main frame's event handler (what a pushed handler of the frame sees first), or
// with `itself` the frame object; null without a frame.
wxEvtHandler* MainFrame(bool itself) {
    wxEvtHandler* frame = player::GetMainFrameHandler();
    if (!frame || itself) return frame;
    // Asking the window for its handler reaches one pushed on top of the frame; calling the frame
    // object directly would bypass it.
    if (auto* window = dynamic_cast<wxWindow*>(frame)) return window->GetEventHandler();
    return frame;
}

// Has the main frame's handler process a menu command at once.
void SendToMainFrame(wxWindow* from, int id, int value = 0) {
    wxEvtHandler* handler = MainFrame(false);
    // Without a main frame the command is dropped.
    if (!handler) return;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(from);
    event.SetInt(value);
    // Whether a handler took the event changes nothing here.
    (void)handler->ProcessEvent(event);
}

void EnableWindow(wxWindow* window, bool enable) {
    if (window) window->Enable(enable);
}

}  // namespace

// Keeps the end from being announced twice. ApplyEnd sets it; a new range or a press of the play
// button clears it.
bool PlayerToolBar::s_bPlayEnded = false;

wxBEGIN_EVENT_TABLE(PlayerToolBar, wxPanel)
    EVT_INIT_DIALOG(PlayerToolBar::OnInitDialog)
    EVT_SIZE(PlayerToolBar::OnSize)
    EVT_PAINT(PlayerToolBar::OnPaint)
    EVT_BUTTON(ID_TOOLBAR_STOP_BUTTON, PlayerToolBar::OnStop)
    EVT_BUTTON(ID_TOOLBAR_PREVIOUS_SCENE_BUTTON, PlayerToolBar::OnPreviousScene)
    EVT_BUTTON(ID_TOOLBAR_PLAY_BUTTON, PlayerToolBar::OnPlayPause)
    EVT_BUTTON(ID_TOOLBAR_NEXT_SCENE_BUTTON, PlayerToolBar::OnNextScene)
    EVT_BUTTON(ID_TOOLBAR_MUTE_BUTTON, PlayerToolBar::OnMute)
wxEND_EVENT_TABLE()

PlayerToolBar::PlayerToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style) {
    if (!wxPanel::Create(parent, id, pos, size, style, "panel"))
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, \"panel\")");
    // No erase handler: the theme's background, without an erase event (and its device
    // context) for every paint of the slider inside.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    // Made before the controls, because several handlers and SetSliderRange stop the timer without
    // a null check.
    m_pEndTimer = std::make_unique<SliderTimer>(this, kEndTimerId);
    Bind(wxEVT_TIMER, &PlayerToolBar::OnEndTimer, this, kEndTimerId);
    CreateControls();
    Fit();
    // The pane gives the bar its height; the bar never asks for less.
    const int height =
        std::max(GetSize().GetHeight(), size.GetHeight() > 0 ? size.GetHeight() : kHeight);
    // The height is the larger of what the controls need and what was asked for, with kHeight
    // standing in when no height was given. The -1 leaves the width free.
    SetMinSize(wxSize(-1, height));
    SetSize(wxSize(GetSize().GetWidth(), height));
}

PlayerToolBar::~PlayerToolBar() {
    // Stopped while the bar is still whole, so that no pending end is told during destruction.
    if (m_pEndTimer) m_pEndTimer->StopVia();
}

PlayerToolBar::ButtonImages PlayerToolBar::CutStrip(const wxString& fileName) {
    const wxBitmap strip = LoadPlayerImage(fileName);
    ButtonImages images;
    // A strip holds its frames in the order normal, pressed, hover, disabled. Focus has no frame
    // of its own and shares the normal one.
    images.normal = images.focused = StripFrame(strip, 0);
    images.pressed = StripFrame(strip, 1);
    images.hover = StripFrame(strip, 2);
    images.disabled = StripFrame(strip, 3);
    return images;
}

void PlayerToolBar::ApplyImages(wxBitmapButton* button, const ButtonImages& images) {
    // A strip without a usable first frame leaves the button's present pictures in place.
    if (!button || !images.normal.IsOk()) return;
    button->SetBitmapLabel(images.normal);
    button->SetBitmapPressed(images.pressed);
    button->SetBitmapFocus(images.focused);
    button->SetBitmapCurrent(images.hover);
    button->SetBitmapDisabled(images.disabled);
}

wxBitmapButton* PlayerToolBar::AddButton(int id, const ButtonImages& images,
                                         const wxString& tooltip) {
    // Without a picture the button still gets a size that can be clicked. The bar is its parent
    // and so destroys it; placing it in a sizer is left to the caller.
    const wxSize size = images.normal.IsOk() ? images.normal.GetSize() : wxSize(22, 22);
    auto* button =
        new wxBitmapButton(this, id, images.normal, wxDefaultPosition, size, wxBORDER_NONE);
    ApplyImages(button, images);
    button->SetToolTip(tooltip);
    return button;
}

void PlayerToolBar::CreateControls() {
    // These two sets are kept because the play button swaps between them all the time; the other
    // strips are cut when they are needed.
    m_play = CutStrip("btn_preview_play.png");
    m_pause = CutStrip("btn_preview_pause.png");

    m_pMainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_pMainSizer);
    // The upper row gives all spare width to the slider's column; the time text beside it takes
    // only what it needs.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pMainSizer->Add(row, 0, wxEXPAND | wxALL, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 1, wxEXPAND | wxALL, 0);

    m_pPlayProgressSlider =
        new SliderCtrl(this, kSliderKindThumb, 0, 0, 100, ID_TOOLBAR_POSITION_SLIDER);
    m_pPlayProgressSlider->SetThumbMode(true);
    m_pPlayProgressSlider->GetLine()->SetFillFollowsValue(true);
    m_pPlayProgressSlider->GetThumb()->SetAnchorOffset(0);
    m_pPlayProgressSlider->SetMargin(10);
    m_pPlayProgressSlider->SetMarkerSpace(10);
    m_pPlayProgressSlider->SetTrackTop(10);
    m_pPlayProgressSlider->SetThumbTop(9);
    m_pPlayProgressSlider->SetLeftValue(0);
    m_pPlayProgressSlider->SetRightValue(100);
    m_pPlayProgressSlider->SetName("m_pPlayProgressSlider");
    // Room for the track below its top and the thumb over it.
    m_pPlayProgressSlider->SetMinSize(wxSize(-1, 20));
    SliderButton* thumb = m_pPlayProgressSlider->GetThumb();
    thumb->SetMinSize(wxSize(21, 7));
    thumb->Hide();
    const wxBitmap normal = LoadPlayerImage("sliderblock_t.png");
    const wxBitmap pressed = LoadPlayerImage("sliderblock_t_p.png");
    // Both pictures or neither: a thumb with only one replaced would change its look when pressed.
    if (normal.IsOk() && pressed.IsOk()) {
        thumb->SetNormalImage(normal);
        thumb->SetPressedImage(pressed);
    }
    thumb->Refresh();
    thumb->Show();

    column->AddSpacer(5);
    column->Add(m_pPlayProgressSlider, 0, wxEXPAND | wxALL, 0);
    column->AddSpacer(5);
    row->AddSpacer(5);
    auto* timeColumn = new wxBoxSizer(wxVERTICAL);
    row->Add(timeColumn, 0, wxEXPAND | wxALL, 0);
    timeColumn->AddSpacer(5);
    m_pTimeText = new wxStaticText(this, ID_TOOLBAR_TIME_TEXT, _("00:00:00 / 00:00:00"),
                                   wxDefaultPosition, wxDefaultSize, 0, "staticText");
    timeColumn->Add(m_pTimeText, 0, wxALL, 0);

    m_pButtonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pMainSizer->Add(m_pButtonSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);

    // The creation order is also the order in which the Tab key visits the buttons.
    m_pPlayButton = AddButton(ID_TOOLBAR_PLAY_BUTTON, m_play, _("Play"));
    m_pPlayButton->SetForegroundColour(wxColour(204, 204, 204));
    m_pStopButton = AddButton(ID_TOOLBAR_STOP_BUTTON, CutStrip("btn_preview_stop.png"), _("Stop"));
    m_pPrevSceneButton = AddButton(ID_TOOLBAR_PREVIOUS_SCENE_BUTTON,
                                   CutStrip("btn_previewbar_previous.png"), _("Previous scene"));
    // Both scene buttons start disabled and are enabled once there is a scene to go to, by
    // ShowPlaying or the Enable methods.
    m_pPrevSceneButton->Disable();
    m_pNextSceneButton = AddButton(ID_TOOLBAR_NEXT_SCENE_BUTTON,
                                   CutStrip("btn_previewbar_next.png"), _("Next scene"));
    m_pNextSceneButton->Disable();
    for (wxBitmapButton* button :
         {m_pPlayButton, m_pStopButton, m_pPrevSceneButton, m_pNextSceneButton}) {
        m_pButtonSizer->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        m_pButtonSizer->AddSpacer(10);
    }
    m_pMuteButton = AddButton(ID_TOOLBAR_MUTE_BUTTON, CutStrip("btn_preview_mute.png"), _("Mute"));

    m_pVolumeSlider = new SliderCtrl(this, kSliderKindThumb, 100, 0, 100, ID_TOOLBAR_VOLUME_SLIDER);
    m_pVolumeSlider->SetThumbMode(true);
    m_pVolumeSlider->SetTrackTop(1);
    m_pVolumeSlider->SetThumbTop(0);
    m_pVolumeSlider->SetLeftValue(0);
    m_pVolumeSlider->SetRightValue(100);
    m_pVolumeSlider->SetRangeValue(100);
    m_pVolumeSlider->SetMinSize(wxSize(60, 7));
    m_pVolumeSlider->GetThumb()->SetMinSize(wxSize(10, 7));
    const wxBitmap volumeThumb = LoadPlayerImage("sliderblock_volume_t.png");
    // The same picture serves both states, so this thumb looks alike whether pressed or not.
    if (volumeThumb.IsOk()) {
        m_pVolumeSlider->GetThumb()->SetNormalImage(volumeThumb);
        m_pVolumeSlider->GetThumb()->SetPressedImage(volumeThumb);
    }
    m_pButtonSizer->Add(m_pMuteButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_pButtonSizer->Add(m_pVolumeSlider, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);

    // Bound last, after the starting values are set, so nothing the sliders send during setup
    // reaches these handlers.
    m_pPlayProgressSlider->Bind(SliderEventType(ID_SLIDER_VALUE_CHANGED),
                                &PlayerToolBar::OnPositionSliderChanged, this);
    m_pVolumeSlider->Bind(SliderEventType(ID_SLIDER_VALUE_CHANGED),
                          &PlayerToolBar::OnVolumeSliderChanged, this);
}

// Operations.

void PlayerToolBar::SetSliderRange(double start, double end) {
    // Start and end are in seconds, the unit SetPosition compares with them.
    s_bPlayEnded = false;
    // A new medium: the end of the last one is no longer news.
    m_pEndTimer->StopVia();
    // The flag is cleared along with the timer, because a tick may already be waiting in the event
    // queue; OnEndTimer ignores it when the flag is down.
    m_bPendingLastPicture = false;
    if (m_pPlayProgressSlider) m_pPlayProgressSlider->SetRange(start, end);
}

// Takes the position of each picture in seconds. Only a picture marked as the last can lead to the
// end of play.
void PlayerToolBar::SetPosition(double seconds, bool normalPlay, bool lastPicture) {
    if (!m_pPlayProgressSlider) return;
    // The stop button's enabled state doubles as the sign that a medium is running. A picture that
    // arrives after a stop therefore does not pull the slider away from 0.
    if (m_pStopButton && m_pStopButton->IsEnabled()) m_pPlayProgressSlider->SetRangeValue(seconds);
    double end = seconds;
    if (lastPicture) {
        // The last picture starts a little before the medium ends, so 0.6 s is allowed for. With a
        // range end of 60, a last picture at 59.5 gives 60.1 and counts as the end, while one at
        // 59.2 gives 59.8 and does not.
        end = seconds + 0.6;
        const int rest =
            static_cast<int>((m_pPlayProgressSlider->GetRangeEnd() - seconds) * 1000.0);
        // The wait is the time left plus half a second: at 59.5 of 60, rest is 500 and the timer
        // runs 1000 ms. The second test keeps the interval above 0. A picture 500 ms or more past
        // the end is applied at once; one a second or more before it falls through and is turned
        // down by ApplyEnd.
        if (rest < 1000 && rest + 500 > 0) {
            // The last picture stays a moment before the end is told; the event loop
            // runs meanwhile.
            m_dPendingEnd = end;
            m_dPendingSeconds = seconds;
            m_bPendingNormalPlay = normalPlay;
            m_bPendingLastPicture = true;
            m_pEndTimer->StartOnceVia(rest + 500);
            return;
        }
    }
    ApplyEnd(seconds, end, normalPlay, lastPicture);
}

bool PlayerToolBar::IsEndPending() const { return m_bPendingLastPicture; }

void PlayerToolBar::OnEndTimer(wxTimerEvent&) {
    if (!m_bPendingLastPicture) return;
    // Lowered before ApplyEnd, whose handlers run at once and may ask IsEndPending or report a new
    // position.
    m_bPendingLastPicture = false;
    ApplyEnd(m_dPendingSeconds, m_dPendingEnd, m_bPendingNormalPlay, true);
}

void PlayerToolBar::ApplyEnd(double seconds, double end, bool normalPlay, bool lastPicture) {
    if (!m_pPlayProgressSlider) return;
    // A picture at 0 is a start, whatever the length of the medium.
    if (seconds == 0.0 || end == 0.0 || end < m_pPlayProgressSlider->GetRangeEnd()) return;
    // The end is announced once, and only for normal play that reached its last picture.
    if (s_bPlayEnded || !normalPlay || !lastPicture) return;
    // Set before anything is sent, so a handler that calls back into the bar cannot announce the
    // end again.
    s_bPlayEnded = true;
    ShowStopped();
    // It carries the stop button's id but is a menu event, so OnStop, which listens for button
    // events, does not run.
    wxCommandEvent complete(wxEVT_MENU, ID_TOOLBAR_STOP_BUTTON);
    complete.SetEventObject(this);
    // Whether a handler took the event changes nothing here.
    (void)GetEventHandler()->ProcessEvent(complete);
    if (wxEvtHandler* frame = MainFrame(false)) {
        // Queued and not processed here, so it is handled after the stop event above has finished.
        // The queue takes ownership of the event.
        wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, ID_TOOLBAR_PLAY_COMMAND));
    }
}

void PlayerToolBar::SetTimeText(const wxString& text) {
    // Told with every picture; the text changes once a second, its width hardly ever.
    // The label takes its new size itself; the row is laid out again only when that
    // size changed (a layout moves the slider and draws the whole row again).
    if (!m_pTimeText || m_pTimeText->GetLabel() == text) return;
    const wxSize before = m_pTimeText->GetSize();
    m_pTimeText->SetLabel(text);
    if (m_pTimeText->GetSize() != before) Layout();
}

// The argument tells which pictures to show, not the state: true shows the pause pictures, which
// belong to a running medium.
void PlayerToolBar::ShowPlayImages(bool pause) {
    ApplyImages(m_pPlayButton, pause ? m_pause : m_play);
    if (m_pPlayButton) {
        m_pPlayButton->Refresh();
        // Paints the button now; the commands sent after this run synchronously and would
        // otherwise delay the new picture.
        m_pPlayButton->Update();
    }
}

void PlayerToolBar::LayoutRow() {
    if (m_pButtonSizer) m_pButtonSizer->Layout();
}

// Brings the bar in line with a medium that is already running; it sends no command. Without a
// navigator both scene buttons end up disabled.
void PlayerToolBar::ShowPlaying() {
    EnableWindow(m_pStopButton, true);
    player::ChapterNodeManager* navigator = player::ChapterNodeManager::GetInstance();
    EnableWindow(m_pPrevSceneButton, navigator && navigator->GetPreviousScene() != nullptr);
    EnableWindow(m_pNextSceneButton, navigator && navigator->GetNextScene() != nullptr);
    EnableWindow(m_pPlayProgressSlider, true);
    m_bPlaying = true;
    ShowPlayImages(true);
    LayoutRow();
}

// Leaves the stop button and the sliders alone, so a paused medium can still be stopped or moved.
void PlayerToolBar::ShowPaused() {
    ShowPlayImages(false);
    m_bPlaying = false;
    LayoutRow();
}

// Flips the state without telling the main frame. Stop and the progress slider are enabled
// whichever way it flips.
void PlayerToolBar::TogglePlayImages() {
    m_bPlaying = !m_bPlaying;
    ShowPlayImages(m_bPlaying);
    LayoutRow();
    if (m_pStopButton && !m_pStopButton->IsEnabled()) m_pStopButton->Enable();
    if (m_pPlayProgressSlider && !m_pPlayProgressSlider->IsEnabled())
        m_pPlayProgressSlider->Enable();
}

// The full reset, shared by the stop button and the end of play. Disabling Stop also makes
// SetPosition leave the slider alone from here on.
void PlayerToolBar::ShowStopped() {
    if (m_pPlayProgressSlider) {
        m_pPlayProgressSlider->SetRangeValue(0);
        m_pPlayProgressSlider->Disable();
    }
    if (m_pTimeText) m_pTimeText->SetLabel("00:00:00/00:00:00");
    EnableWindow(m_pStopButton, false);
    EnableWindow(m_pNextSceneButton, false);
    EnableWindow(m_pPrevSceneButton, false);
    ShowPaused();
}

void PlayerToolBar::EnableNextScene(bool enable) { EnableWindow(m_pNextSceneButton, enable); }

void PlayerToolBar::EnablePreviousScene(bool enable) { EnableWindow(m_pPrevSceneButton, enable); }

// Shows a level without sending it. A range end of 0 gives level 0 and avoids a division by zero;
// 50 of 100 is stored as 0.5. The mute state stays as it is.
void PlayerToolBar::SetVolume(int percent) {
    if (!m_pVolumeSlider) return;
    m_pVolumeSlider->SetRangeValue(percent);
    // The level an unmute returns to is the one shown.
    const double end = m_pVolumeSlider->GetRangeEnd();
    m_dVolume = end > 0.0 ? percent / end : 0.0;
}

wxString PlayerToolBar::GetTimeText() const {
    return m_pTimeText ? m_pTimeText->GetLabel() : wxString();
}

double PlayerToolBar::GetSliderLow() const {
    if (!m_pPlayProgressSlider) return 0.0;
    double start = 0.0;
    double end = 0.0;
    m_pPlayProgressSlider->GetLine()->GetRange(start, end);
    return start;
}

double PlayerToolBar::GetSliderHigh() const {
    return m_pPlayProgressSlider ? m_pPlayProgressSlider->GetRangeEnd() : 0.0;
}

double PlayerToolBar::GetSliderPosition() const {
    return m_pPlayProgressSlider ? m_pPlayProgressSlider->GetRangeValue() : 0.0;
}

int PlayerToolBar::GetVolume() const {
    // Rounded to the nearest whole number, so 49.6 reads as 50.
    return m_pVolumeSlider ? static_cast<int>(std::lround(m_pVolumeSlider->GetRangeValue())) : 0;
}

bool PlayerToolBar::IsNextSceneEnabled() const {
    return m_pNextSceneButton && m_pNextSceneButton->IsEnabled();
}

bool PlayerToolBar::IsPreviousSceneEnabled() const {
    return m_pPrevSceneButton && m_pPrevSceneButton->IsEnabled();
}

// Handlers.

void PlayerToolBar::OnInitDialog(wxInitDialogEvent& event) {
    // Skipped so that the panel's own dialog setup still runs. Play, mute and the volume slider
    // stay usable; the rest waits for a medium.
    event.Skip();
    EnableWindow(m_pStopButton, false);
    EnableWindow(m_pPrevSceneButton, false);
    EnableWindow(m_pNextSceneButton, false);
    EnableWindow(m_pPlayProgressSlider, false);
}

void PlayerToolBar::OnSize(wxSizeEvent& event) {
    // Skipping lets the sizer lay the controls out again.
    event.Skip();
    Refresh();
}

// Nothing of the bar's own is drawn, and GTK ends a paint without a paint DC.
void PlayerToolBar::OnPaint(wxPaintEvent&) {}

void PlayerToolBar::OnPlayPause(wxCommandEvent& event) {
    event.Skip();
    EnableWindow(m_pStopButton, true);
    // A press of the button starts a new round: the end may be told again, and one still waiting
    // is dropped so that it cannot stop what starts now.
    s_bPlayEnded = false;
    m_pEndTimer->StopVia();
    m_bPendingLastPicture = false;
    // State and pictures change before the command goes out, so a handler that queries or updates
    // the bar finds it already switched.
    m_bPlaying = !m_bPlaying;
    if (m_bPlaying) {
        ShowPlayImages(true);
        LayoutRow();
        if (m_pStopButton && !m_pStopButton->IsEnabled()) m_pStopButton->Enable();
        if (m_pPlayProgressSlider && !m_pPlayProgressSlider->IsEnabled())
            m_pPlayProgressSlider->Enable();
        // A first start and a resume send the same command; the bar does not tell them apart.
        SendToMainFrame(this, ID_TOOLBAR_REPLAY_COMMAND);
    } else {
        ShowPlayImages(false);
        SendToMainFrame(this, ID_TOOLBAR_PAUSE_COMMAND);
    }
}

void PlayerToolBar::OnStop(wxCommandEvent& event) {
    event.Skip();
    // An end still waiting is dropped, or the timer would announce it after the user has already
    // stopped.
    m_pEndTimer->StopVia();
    m_bPendingLastPicture = false;
    // Disabled before the command, so positions reported while it is handled no longer move the
    // slider. ShowStopped then resets the rest.
    EnableWindow(m_pStopButton, false);
    SendToMainFrame(this, ID_TOOLBAR_STOP_COMMAND);
    ShowStopped();
}

void PlayerToolBar::OnNextScene(wxCommandEvent& event) {
    // Here and in OnPreviousScene only the command is sent. Whether the buttons stay enabled is
    // decided by later calls to ShowPlaying or the Enable methods.
    event.Skip();
    SendToMainFrame(this, ID_TOOLBAR_NEXT_SCENE_COMMAND);
}

void PlayerToolBar::OnPreviousScene(wxCommandEvent& event) {
    event.Skip();
    SendToMainFrame(this, ID_TOOLBAR_PREVIOUS_SCENE_COMMAND);
}

void PlayerToolBar::OnMute(wxCommandEvent& event) {
    event.Skip();
    m_bMuted = !m_bMuted;
    if (m_bMuted) {
        ApplyImages(m_pMuteButton, CutStrip("btn_preview_unmute.png"));
        if (m_pMuteButton) m_pMuteButton->SetToolTip(_("Unmute"));
        // Muting sends 0 but leaves the slider and m_dVolume untouched, so unmuting can send the
        // old level: 0.5 goes out as 50.
        SendToMainFrame(this, ID_TOOLBAR_VOLUME_COMMAND, 0);
    } else {
        ApplyImages(m_pMuteButton, CutStrip("btn_preview_mute.png"));
        if (m_pMuteButton) m_pMuteButton->SetToolTip(_("Mute"));
        SendToMainFrame(this, ID_TOOLBAR_VOLUME_COMMAND, static_cast<int>(m_dVolume * 100.0));
    }
}

void PlayerToolBar::OnVolumeSliderChanged(wxCommandEvent& event) {
    event.Skip();
    if (!m_pVolumeSlider) return;
    const double end = m_pVolumeSlider->GetRangeEnd();
    // Stored as a fraction of the range end, with 0 when the range is empty.
    m_dVolume = end > 0.0 ? static_cast<int>(m_pVolumeSlider->GetValue()) / end : 0.0;
    // While muted, a move only changes the stored level, which takes effect with the unmute.
    if (!m_bMuted)
        SendToMainFrame(this, ID_TOOLBAR_VOLUME_COMMAND, static_cast<int>(m_dVolume * 100.0));
}

void PlayerToolBar::OnPositionSliderChanged(wxCommandEvent& event) {
    event.Skip();
    if (!m_pPlayProgressSlider) return;
    // Carries the target time in seconds. It is on the heap because the handler may keep it beyond
    // this call.
    auto* record = new RenderCommandData;
    record->SetPlayingTime(m_pPlayProgressSlider->GetRangeValue());
    wxCommandEvent seek(wxEVT_MENU, ID_TOOLBAR_SEEK_COMMAND);
    seek.SetEventObject(this);
    // A handler that keeps the record has to set the event's client object to null, since whatever
    // is still there is deleted below. This works because the handler gets this very event; a
    // queued copy would not report back.
    seek.SetClientObject(record);
    seek.SetExtraLong(event.GetInt());
    // Whether a handler took the event changes nothing here.
    if (wxEvtHandler* frame = MainFrame(true)) (void)frame->ProcessEvent(seek);
    // The command that handles it takes the record; one nobody took is freed here.
    delete seek.GetClientObject();
    // Leaves the event without a pointer to the freed record.
    seek.SetClientObject(nullptr);
}
