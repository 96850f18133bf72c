/*
 * Runs the dialog in which the user marks sections of a video to cut away, previews them and
 * starts the trim. The engine's pictures and times come back as events, which OnCommand passes to
 * a map of commands working on this dialog. Handlers for the list, the slider and its markers keep
 * the three in step, refresh the summary and move the preview through JumpTo. m_bPlaybackStarted
 * tells playback the user asked for from an engine that merely shows a still picture; m_nPlayKind
 * is 0 for playing all and 1 for playing sections.
 */
#include "trim/video_trim_dialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include <algorithm>
#include <cmath>

#include "app/playback_commands.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "app/render_commands.h"
#include "controls/skin_pictures.h"
#include "controls/slider_button.h"
#include "controls/slider_capture_button.h"
#include "controls/slider_ctrl.h"
#include "controls/slider_line.h"
#include "document/chapter_navigation.h"
#include "playback/playback_engine.h"
#include "playback/video_render_engine.h"
#include "playback/video_render_wnd.h"
#include "trim/trim_edit_list.h"
#include "trim/video_trim_progress_dlg.h"
#include "util/player_helpers.h"
#include "util/player_log.h"

namespace {

// The play threads' keys of the two slots.
constexpr int kPrimaryVideoKey = 2;
constexpr int kSecondaryVideoKey = 32;

// The slot is a static inside a function, so it is built on first use and does not depend on the
// order in which globals are set up. While it is empty, CreateControls makes a VideoRenderEngine.
VideoTrimDialog::EngineFactory& EngineFactorySlot() {
    static VideoTrimDialog::EngineFactory factory;
    return factory;
}

VideoTrimDialog::Runner& RunnerSlot() {
    static VideoTrimDialog::Runner runner;
    return runner;
}

PlayerPrompts*& PromptsSlot() {
    static PlayerPrompts* prompts = nullptr;
    return prompts;
}

// The slot is read at each call, so a change through SetPrompts counts from the next question on,
// and a null pointer brings back the toolkit's boxes. The slot does not own its object, which must
// outlive its use here.
PlayerPrompts& Prompts() {
    static DialogPrompts toolkit;
    return PromptsSlot() ? *PromptsSlot() : toolkit;
}

// Cuts the fraction off, so 59.9 gives 59. A NaN or infinite length gives 0, as its conversion to
// int would be undefined.
int Whole(double seconds) {
    return std::isfinite(seconds) ? static_cast<int>(std::trunc(seconds)) : 0;
}

}  // namespace

// The trim job's boxes go the same way as the close question.
PlayerPrompts& TrimDialogPrompts() { return Prompts(); }

wxIMPLEMENT_DYNAMIC_CLASS(VideoTrimDialog, wxDialog);

wxBEGIN_EVENT_TABLE(VideoTrimDialog, wxDialog)
    EVT_BUTTON(ID_TRIM_PLAY_ALL, VideoTrimDialog::OnPlayAll)
    EVT_BUTTON(ID_TRIM_PLAY_SECTION, VideoTrimDialog::OnPlaySection)
    EVT_BUTTON(ID_TRIM_STOP_PLAY, VideoTrimDialog::OnStopPlay)
    EVT_BUTTON(ID_TRIM_CUT_BEGIN, VideoTrimDialog::OnCutBegin)
    EVT_BUTTON(ID_TRIM_CUT_END, VideoTrimDialog::OnCutEnd)
    EVT_BUTTON(ID_TRIM_OK, VideoTrimDialog::OnOK)
    EVT_BUTTON(ID_TRIM_APPLY, VideoTrimDialog::OnApply)
    EVT_BUTTON(ID_TRIM_CANCEL, VideoTrimDialog::OnCancel)
    EVT_BUTTON(ID_TRIM_MUTE, VideoTrimDialog::OnMute)
    EVT_BUTTON(ID_TRIM_PREVIOUS_SCENE, VideoTrimDialog::OnPreviousScene)
    EVT_BUTTON(ID_TRIM_NEXT_SCENE, VideoTrimDialog::OnNextScene)
    EVT_CHECKBOX(ID_TRIM_SWITCH_VIDEO, VideoTrimDialog::OnSwitchVideo)
    EVT_CLOSE(VideoTrimDialog::OnClose)
    EVT_SIZE(VideoTrimDialog::OnSize)
    EVT_KEY_DOWN(VideoTrimDialog::OnKeyDown)
    EVT_MENU_RANGE(11000, 12000, VideoTrimDialog::OnCommand)
wxEND_EVENT_TABLE()

void VideoTrimDialog::SetEngineFactory(EngineFactory factory) {
    EngineFactorySlot() = std::move(factory);
}
void VideoTrimDialog::SetPrompts(PlayerPrompts* prompts) { PromptsSlot() = prompts; }
void VideoTrimDialog::SetRunner(Runner runner) { RunnerSlot() = std::move(runner); }

// A runner that has been set takes the place of the modal loop and supplies the result itself.
int VideoTrimDialog::Run(VideoTrimDialog& dialog) {
    if (RunnerSlot()) return RunnerSlot()(dialog);
    return dialog.ShowModal();
}

// Serves the dynamic class macro, which needs a default constructor. It sets starting values and
// builds no window, so Create has to follow before the controls can be used.
VideoTrimDialog::VideoTrimDialog() { Init(); }

VideoTrimDialog::VideoTrimDialog(wxWindow* parent, const std::vector<wxString>& paths,
                                 wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style) {
    Init();
    // Paths beyond the second are dropped.
    m_paths.assign(paths.begin(), paths.begin() + std::min<size_t>(paths.size(), 2));
    // With two paths the second goes to the engine's primary slot and the first to the secondary
    // one, as OpenMedia does it, and the temporary names are listed in that same primary-first
    // order. Display mode 1 shows the primary video; modes 0 and 2 show the secondary, 0 meaning
    // that there is no other video to switch to.
    if (m_paths.size() == 2) {
        m_tempPaths = {m_paths[1] + ".tmpbak", m_paths[0] + ".tmpbak"};
        m_nDisplayMode = 1;
    } else if (m_paths.size() == 1) {
        m_tempPaths = {m_paths[0] + ".tmpbak"};
        m_nDisplayMode = 0;
    }
    // Comes after the paths and the mode are set, because Create opens the files and
    // CreateControls reads the mode.
    if (!Create(parent, id, title, pos, size, style))
        wxFAIL_MSG("Create(parent, id, title, pos, size, style)");
}

VideoTrimDialog::~VideoTrimDialog() {
    // A job still running (the player closing) stops with its receiver detached before
    // the receiver goes; its copies go with it.
    if (m_pEditor || m_pReceiver) StopJob();
    // The command map goes with the dialog; the engine's threads must not post to a
    // dialog that is gone.
    if (m_pEngine) {
        m_pEngine->Stop();
        m_pEngine->Close();
        m_pEngine.reset();
    }
    m_commands.Clear();
    // Goes through the queue wxWidgets keeps for this handler, under that queue's lock. It runs
    // after the engine has been closed, so events posted while it was stopping are covered too.
    FreeQueuedPayloads(m_pendingEvents, m_pendingEventsLock);
}

// m_bEndReached starts true so that time reports over a still picture cannot pass for the end of
// the medium; the Show methods clear it when playback begins. A save mode of -1 means that no trim
// has been asked for; OK and a saving close use 1, Apply uses 3.
void VideoTrimDialog::Init() {
    m_dVolume = 0.5;
    m_firstResult = MediumResult();
    m_lastResult = MediumResult();
    m_nPhase = -1;
    m_nSaveMode = -1;
    m_bEndReached = true;
    m_nPlayKind = 0;
}

bool VideoTrimDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style) {
    // Command events stop at the dialog and do not travel on to the parent window, which may
    // handle the same ids.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, size, style, "dialog")) return false;
    CreateControls();
    CentreOnScreen();
    // A file it cannot open is logged and told to the user there.
    (void)OpenMedia();
    TrimEditCtrlItem* item = m_pSectionList->AddSection();
    // QueueEvent takes over the event, so it must come from the heap. It returns at once, and the
    // row is selected when the event loop next runs, after the lines below have given it its
    // times.
    wxCommandEvent* select =
        new wxCommandEvent(TrimListEventType(ID_TRIM_SELECT_ITEM), ID_TRIM_SELECT_ITEM);
    select->SetInt(m_pSectionList->GetItemCount() - 1);
    m_pSectionList->GetEventHandler()->QueueEvent(select);
    // Needs the media open, because the row's times and ranges come from the length the engine
    // reports.
    if (item && m_pEngine) SpanWholeMedium(*item);
    UpdateSectionSummary();
    // Follows SpanWholeMedium, which sets the total length this call writes into the time text.
    ResetPlayControls();
    // Shows the first picture. m_bPlaybackStarted stays false, so the first press of a play button
    // still counts as a start.
    PlayFrom(0, false);
    return true;
}

wxBitmap VideoTrimDialog::LoadSkinBitmap(const wxString& name) { return LoadPlayerImage(name); }

// A strip holds four frames: 0 normal, 1 pressed, 2 under the pointer, 3 disabled. The focused
// state reuses frame 0, so a button that keeps the focus after a click looks normal. A strip that
// did not load leaves the button with the pictures it had.
void VideoTrimDialog::SetButtonStrip(wxBitmapButton* button, const wxBitmap& strip) {
    if (!button || !strip.IsOk()) return;
    button->SetBitmapLabel(StripFrame(strip, 0));
    button->SetBitmapPressed(StripFrame(strip, 1));
    button->SetBitmapFocus(StripFrame(strip, 0));
    button->SetBitmapCurrent(StripFrame(strip, 2));
    button->SetBitmapDisabled(StripFrame(strip, 3));
    button->Refresh();
    button->Update();
}

wxBitmapButton* VideoTrimDialog::MakeButton(wxWindow* parent, int id, const wxString& picture,
                                            const wxString& tip) {
    const wxBitmap strip = LoadSkinBitmap(picture);
    auto* button = new wxBitmapButton(parent, id, StripFrame(strip, 0), wxDefaultPosition,
                                      wxDefaultSize, wxBORDER_NONE);
    SetButtonStrip(button, strip);
    button->SetToolTip(tip);
    return button;
}

// Builds the windows first, then the engine, then the commands that need both, and binds the
// events last. Media are opened with the slider already in place, since OpenMedia sets its range.
void VideoTrimDialog::CreateControls() {
    SetMinSize(wxSize(550, 500));
    // 550x600 overall, set as the client area within the frame the toolkit expects. A dialog
    // given its overall size before it is first shown opened at the screen's corner when the
    // window manager had been slow to tell the frame's size at the program's start.
    SetClientSize(wxSize(550, 600) - (GetSize() - GetClientSize()));
    // These three strips are kept because the two play buttons change their picture during use:
    // TogglePlay swaps them between play and pause.
    m_playStrip = LoadSkinBitmap("btn_preview_play.png");
    m_playSectionStrip = LoadSkinBitmap("btn_previewbar_playall.png");
    m_pauseStrip = LoadSkinBitmap("btn_preview_pause.png");

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pSplitter = new wxSplitterWindow(this, ID_TRIM_SPLITTER, wxDefaultPosition, wxDefaultSize,
                                       wxSP_3D | wxBORDER_SUNKEN);
    m_pSplitter->SetMinimumPaneSize(20);
    auto* upper = new wxPanel(m_pSplitter, ID_TRIM_PLAYER_PANE);
    auto* lower = new wxPanel(m_pSplitter, ID_TRIM_LIST_PANE);

    auto* upperSizer = new wxBoxSizer(wxVERTICAL);
    m_pVideoWindow = new VideoRenderWnd(upper, ID_TRIM_VIDEO_WINDOW);
    m_pVideoWindow->SetBackgroundColour(*wxBLACK);
    upperSizer->Add(m_pVideoWindow, 1, wxEXPAND | wxALL, 5);

    auto* sliderRow = new wxBoxSizer(wxHORIZONTAL);
    // The slider works on two scales. Its left and right marker values run from 0 to 100, like the
    // sliders in the rows, while its range value is in seconds once OpenMedia has set the range to
    // the length of the medium. MarkerMoved converts from the first to the second.
    m_pSlider = new SliderCtrl(kSliderKindThumb, 0, 0, 100, LoadSkinBitmap("sliderlinebtn.png"));
    m_pSlider->Create(upper);
    m_pSlider->CreateMarkers();
    if (SliderButton* thumb = m_pSlider->GetThumb()) thumb->SetAnchorOffset(3);
    m_pSlider->GetLine()->SetFillFollowsValue(false);
    m_pSlider->SetThumbMode(false);
    m_pSlider->SetMarkerSpace(10);
    m_pSlider->SetTrackTop(10);
    m_pSlider->SetThumbTop(0);
    m_pSlider->SetLeftValue(0);
    m_pSlider->SetRightValue(100);
    sliderRow->Add(m_pSlider, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    m_pTimeText = new wxStaticText(upper, ID_TRIM_TIME_TEXT, "00:00:00/00:00:00");
    sliderRow->Add(m_pTimeText, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    upperSizer->Add(sliderRow, 0, wxEXPAND);

    auto* buttons = new wxPanel(upper, ID_TRIM_BUTTON_PANEL);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_pPlayAll = MakeButton(buttons, ID_TRIM_PLAY_ALL, "btn_preview_play.png", _("Play all"));
    m_pPlaySection =
        MakeButton(buttons, ID_TRIM_PLAY_SECTION, "btn_previewbar_playall.png", _("Play section"));
    m_pStop = MakeButton(buttons, ID_TRIM_STOP_PLAY, "btn_preview_stop.png", _("Stop play"));
    m_pPrevious = MakeButton(buttons, ID_TRIM_PREVIOUS_SCENE, "btn_previewbar_previous.png",
                             _("Previous scene"));
    m_pNext = MakeButton(buttons, ID_TRIM_NEXT_SCENE, "btn_previewbar_next.png", _("Next scene"));
    m_pCutBegin =
        MakeButton(buttons, ID_TRIM_CUT_BEGIN, "btn_previewbar_start.png", _("Cut begin"));
    m_pCutEnd = MakeButton(buttons, ID_TRIM_CUT_END, "btn_previewbar_end.png", _("Cut end"));
    m_pMute = MakeButton(buttons, ID_TRIM_MUTE, "btn_preview_mute.png", _("Mute"));
    // These four make sense during playback alone, so they start disabled; the Show methods,
    // OnPlayTime and the render side enable them as the position allows.
    m_pPrevious->Disable();
    m_pNext->Disable();
    m_pCutBegin->Disable();
    m_pCutEnd->Disable();
    for (wxWindow* w : {m_pPlayAll, m_pPlaySection, m_pStop}) buttonRow->Add(w, 0, wxRIGHT, 3);
    buttonRow->AddSpacer(5);
    for (wxWindow* w : {m_pPrevious, m_pNext}) buttonRow->Add(w, 0, wxRIGHT, 3);
    buttonRow->AddSpacer(5);
    for (wxWindow* w : {m_pCutBegin, m_pCutEnd}) buttonRow->Add(w, 0, wxRIGHT, 3);
    buttonRow->AddSpacer(90);
    buttonRow->Add(m_pMute, 0, wxRIGHT, 3);
    m_pVolumeSlider =
        new SliderCtrl(kSliderKindThumb, 50, 0, 100, LoadSkinBitmap("sliderblock_volume_t.png"));
    m_pVolumeSlider->Create(buttons);
    m_pVolumeSlider->SetThumbMode(true);
    m_pVolumeSlider->SetMargin(4);
    m_pVolumeSlider->SetTrackTop(1);
    m_pVolumeSlider->SetThumbTop(0);
    m_pVolumeSlider->SetLeftValue(0);
    m_pVolumeSlider->SetRightValue(100);
    m_pVolumeSlider->SetRangeValue(100);
    m_pVolumeSlider->SetMinSize(wxSize(80, 7));
    if (SliderButton* thumb = m_pVolumeSlider->GetThumb()) {
        const wxBitmap image(LoadSkinBitmap("sliderblock_volume_t.png").ConvertToImage());
        thumb->SetNormalImage(image);
        thumb->SetPressedImage(image);
    }
    buttonRow->Add(m_pVolumeSlider, 0, wxALIGN_CENTER_VERTICAL);
    buttons->SetSizer(buttonRow);
    upperSizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);

    auto* sections = new wxPanel(upper, ID_TRIM_SECTIONS_PANEL);
    auto* sectionRow = new wxBoxSizer(wxHORIZONTAL);
    m_pAdd = MakeButton(sections, ID_TRIM_ADD_SECTION, "btn_toolbar_new.png", _("Add section"));
    m_pDelete =
        MakeButton(sections, ID_TRIM_DELETE_SECTION, "btn_toolbar_del.png", _("Delete section"));
    // The list never goes below one section, so deleting stays disabled until a second row is
    // added.
    m_pDelete->Disable();
    m_pSummary = new wxStaticText(sections, wxID_ANY, wxEmptyString);
    m_pSwitch = new wxCheckBox(sections, ID_TRIM_SWITCH_VIDEO, _("switch to another video"));
    // Mode 0 means a single file, which leaves nothing to switch to.
    if (m_nDisplayMode == 0) m_pSwitch->Disable();
    sectionRow->Add(m_pAdd, 0, wxRIGHT, 3);
    sectionRow->Add(m_pDelete, 0, wxRIGHT, 3);
    sectionRow->Add(m_pSummary, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    sectionRow->AddStretchSpacer(1);
    sectionRow->Add(m_pSwitch, 0, wxALIGN_CENTER_VERTICAL);  // right, after the stretching space
    sections->SetSizer(sectionRow);
    upperSizer->Add(sections, 0, wxEXPAND | wxALL, 5);
    upper->SetSizer(upperSizer);

    auto* lowerSizer = new wxBoxSizer(wxVERTICAL);
    m_pSectionList = new TrimEditListCtrl(lower, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxBORDER_NONE, "panel");
    lowerSizer->Add(m_pSectionList, 1, wxEXPAND);
    lower->SetSizer(lowerSizer);
    m_pSplitter->SplitHorizontally(upper, lower, 350);
    top->Add(m_pSplitter, 1, wxEXPAND | wxALL, 5);

    auto* standard = new wxStdDialogButtonSizer;
    standard->AddButton(new wxButton(this, ID_TRIM_OK, _("&OK")));
    standard->AddButton(new wxButton(this, ID_TRIM_CANCEL, _("&Cancel")));
    m_pApply = new wxButton(this, ID_TRIM_APPLY, _("&Apply"));
    standard->AddButton(m_pApply);
    // The affirmative and the cancel button are named outright, so that Realize can place them
    // whatever ids they carry.
    standard->SetAffirmativeButton(static_cast<wxButton*>(FindWindow(ID_TRIM_OK)));
    standard->SetCancelButton(static_cast<wxButton*>(FindWindow(ID_TRIM_CANCEL)));
    standard->Realize();
    m_pApply->Disable();
    top->Add(standard, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(top);
    Layout();
    // The list hears of marker moves directly through this listener, besides the events bound to
    // the dialog below.
    m_pSlider->SetActionListener(m_pSectionList);

    // A factory may return another kind of engine. That is why other methods test with
    // dynamic_cast for VideoRenderEngine and otherwise fall back on the general duration calls.
    m_pEngine = EngineFactorySlot() ? EngineFactorySlot()() : std::make_unique<VideoRenderEngine>();
    // The command map owns the section player and deletes it with the other commands.
    // m_pSectionPlayer is a plain pointer into the map and is valid only until the map is cleared.
    auto* sectionPlayer = new PlaySectionsCommand(m_pEngine.get(), this);
    m_pSectionPlayer = sectionPlayer;
    m_commands.Register(ID_CMD_PLAY, new PlayVideoTrimCommand(m_pEngine.get(), this));
    m_commands.Register(ID_CMD_STOP, new StopPlayVideoTrimCommand(m_pEngine.get(), this));
    m_commands.Register(ID_CMD_PAUSE, new PauseVideoTrimCommand(m_pEngine.get(), this));
    m_commands.Register(ID_CMD_REPLAY, new ReplayVideoTrimCommand(m_pEngine.get(), this));
    m_commands.Register(ID_CMD_COMPLETE_PLAYING,
                        new CompletePlayingVideoTrimEvent(m_pEngine.get(), this));
    m_commands.Register(ID_CMD_PLAY_TIME, sectionPlayer);

    m_pAdd->Bind(wxEVT_BUTTON, &VideoTrimDialog::OnAddSection, this);
    m_pDelete->Bind(wxEVT_BUTTON, &VideoTrimDialog::OnDeleteSection, this);
    m_pSectionList->Bind(TrimListEventType(ID_TRIM_SELECTION_CHANGED),
                         &VideoTrimDialog::OnSectionSelected, this);
    m_pSectionList->Bind(TrimListEventType(ID_TRIM_START_CHANGED),
                         &VideoTrimDialog::OnSectionStartChanged, this);
    m_pSectionList->Bind(TrimListEventType(ID_TRIM_END_CHANGED),
                         &VideoTrimDialog::OnSectionEndChanged, this);
    m_pSlider->Bind(SliderEventType(ID_SLIDER_VALUE_CHANGED), &VideoTrimDialog::OnSliderMoved,
                    this);
    m_pSlider->Bind(SliderEventType(ID_SLIDER_START_MARKER_MOVED),
                    &VideoTrimDialog::OnBeginMarkerMoved, this);
    m_pSlider->Bind(SliderEventType(ID_SLIDER_END_MARKER_MOVED), &VideoTrimDialog::OnEndMarkerMoved,
                    this);
    m_pSlider->Bind(SliderEventType(ID_SLIDER_MARKER_PRESSED), &VideoTrimDialog::OnMarkerPressed,
                    this);
    m_pVolumeSlider->Bind(SliderEventType(ID_SLIDER_VALUE_CHANGED),
                          &VideoTrimDialog::OnVolumeChanged, this);
    // These numbers are event types, not menu ids, so the menu range in the event table does not
    // catch them, and they need bindings of their own.
    for (const int type : {11011, 11012, 11014, 11015, 11016})
        Bind(wxEventTypeTag<wxCommandEvent>(type), &VideoTrimDialog::OnCommand, this);

    PlayFrom(0, false);
    if (auto* engine = dynamic_cast<VideoRenderEngine*>(m_pEngine.get()))
        engine->SetSecondaryPlayOption(true);
}

// ---- media and playback ----

double VideoTrimDialog::ShownLength() {
    if (!m_pEngine) return 0.0;
    double ms = 0.0;
    if (auto* engine = dynamic_cast<VideoRenderEngine*>(m_pEngine.get()))
        ms = m_nDisplayMode == 1 ? engine->GetPrimaryLength() : engine->GetSecondaryLength();
    else
        ms = m_nDisplayMode == 1 ? m_pEngine->GetPrimaryDuration()
                                 : m_pEngine->GetSecondaryDuration();
    // The engine reports milliseconds: 61500 becomes 61.5 seconds. A zero, negative or non-finite
    // length becomes 0, so callers can calculate with the result.
    return ms > 0 && std::isfinite(ms) ? ms / 1000.0 : 0.0;
}

// A single file goes into the secondary slot. SetOpened is reached once the files needed are open;
// after a failure the engine does not count as opened by this call, and StartPlayback tries again
// at the next play.
bool VideoTrimDialog::OpenMedia() {
    if (!m_pEngine || m_paths.empty()) return false;
    auto fail = [](const wxString& path) {
        ShowMessage(kPlayerError, wxString::Format(_("Cannot open %s file!"), path));
        return false;
    };
    if (m_paths.size() == 1) {
        if (!m_pEngine->OpenSecondary(m_paths[0])) return fail(m_paths[0]);
    } else {
        if (!m_pEngine->OpenPrimary(m_paths[1])) return fail(m_paths[1]);
        if (!m_pEngine->OpenSecondary(m_paths[0])) return fail(m_paths[0]);
    }
    m_pEngine->SetOpened(true);
    // -1 stands for no usable track, in which case the slider keeps the range it had. A picture
    // counts before sound: the primary's video is asked first, then the secondary's, and audio
    // lengths serve where neither slot has video.
    double length = -1.0;
    if (auto* engine = dynamic_cast<VideoRenderEngine*>(m_pEngine.get())) {
        if (engine->PrimaryHasVideo())
            length = engine->GetPrimaryLength();
        else if (engine->SecondaryHasVideo())
            length = engine->GetSecondaryLength();
        else if (engine->SecondaryHasAudio())
            length = engine->GetSecondaryLength();
        else if (engine->PrimaryHasAudio())
            length = engine->GetPrimaryLength();
    } else {
        length = std::max(m_pEngine->GetPrimaryDuration(), m_pEngine->GetSecondaryDuration());
    }
    if (length >= 0 && std::isfinite(length)) m_pSlider->SetRange(0, length / 1000.0);
    return true;
}

void VideoTrimDialog::ReleaseRenderCommand(int eventId) {
    const int slot = eventId == ID_CMD_RENDER_LEFT ? 0 : 1;
    if (!m_pRender[slot]) return;
    // The current pointer has to go before the command is removed, since Remove deletes the object
    // it points to.
    if (m_pCurrentRender == m_pRender[slot]) m_pCurrentRender = nullptr;
    m_commands.Remove(eventId);  // deletes it
    m_pRender[slot] = nullptr;
}

// Gets the engine ready to play the shown video: files open, render command in place, threads
// built, events connected. It does not start the threads; the caller does that with RunEngine
// after a true result. On false, playback must not be marked as started.
bool VideoTrimDialog::StartPlayback() {
    if (m_pEngine && !m_pEngine->IsOpened() && !OpenMedia()) ResetPlayControls();
    if (!m_pEngine) return false;
    if (!m_pEngine->IsOpened()) return false;
    // The display mode selects a matching pair of command id and thread key: left with the primary
    // key in mode 1, right with the secondary key in modes 0 and 2.
    const bool secondary = m_nDisplayMode != 1;
    const int shownId = secondary ? ID_CMD_RENDER_RIGHT : ID_CMD_RENDER_LEFT;
    const int otherId = secondary ? ID_CMD_RENDER_LEFT : ID_CMD_RENDER_RIGHT;
    const int shownKey = secondary ? kSecondaryVideoKey : kPrimaryVideoKey;
    const int otherKey = secondary ? kPrimaryVideoKey : kSecondaryVideoKey;
    // The hidden video is disconnected first, so its pictures and times no longer reach the
    // dialog. Its sinks go before its render command, which they would otherwise still address
    // after its deletion.
    m_pEngine->RemoveEventSink(this, otherId, otherKey);
    m_pEngine->RemoveEventSink(this, ID_CMD_PLAY_TIME, otherKey);
    ReleaseRenderCommand(otherId);
    int width = 0;
    int height = 0;
    const bool sized = secondary ? m_pEngine->GetSecondaryVideoSize(&width, &height)
                                 : m_pEngine->GetPrimaryVideoSize(&width, &height);
    // A medium without a known picture size, such as one with sound alone, gets a frame of 320 by
    // 240.
    if (!sized) width = 320, height = 240;
    const int slot = secondary ? 1 : 0;
    // A render command left from an earlier start is used again. Registering a new one each time
    // would drop the object m_pRender still points to.
    if (!m_pRender[slot]) {
        m_pRender[slot] = new RenderVideoTrimCommand(m_pVideoWindow, this, m_pEngine.get());
        m_commands.Register(shownId, m_pRender[slot]);
    }
    m_pCurrentRender = m_pRender[slot];
    m_pVideoWindow->OnVideoSize(width, height);
    if (!m_pEngine->BuildThreads()) {
        ShowMessage(kPlayerError, _("Cannot create thread!"));
        return false;
    }
    // A failed BuildThreads has returned by now, so it adds no sinks.
    m_pEngine->AddEventSink(this, shownId, shownKey);
    m_pEngine->AddEventSink(this, ID_CMD_PLAY_TIME, shownKey);
    // The volume is set again at each start, as muting and volume changes may have happened while
    // nothing was playing.
    m_pEngine->SetVolume(m_bMuted ? 0.0 : m_dVolume);
    return true;
}

void VideoTrimDialog::RunEngine() {
    if (m_pEngine) m_pEngine->Play();
}

// Brings up the picture at a given second without counting as playback by the user. An idle engine
// is started first and a seek is then posted; 12.7 seeks to second 12. Once the user has started
// playback, the call sets the render command's flag to 0 and returns without seeking, so it cannot
// disturb a running preview.
void VideoTrimDialog::PlayFrom(double seconds, bool seek) {
    if (!m_pEngine) return;
    const int s = Whole(seconds);
    if (m_bPlaybackStarted) {
        if (m_pCurrentRender) m_pCurrentRender->SetDialogDrivesButtons(0);
        return;
    }
    if (!m_pEngine->IsPlaying()) {
        if (!StartPlayback()) return;
        if (m_pCurrentRender) m_pCurrentRender->SetDialogDrivesButtons(1);
        RunEngine();
    } else if (m_pCurrentRender) {
        m_pCurrentRender->SetDialogDrivesButtons(1);
    }
    (void)seek;
    // A refused seek leaves the picture where it is; the slider follows the engine.
    (void)m_pEngine->PostSeek(s);
}

void VideoTrimDialog::SetTimeText(const wxString& text) {
    // Setting a label repaints it, so repeated reports of the same second change nothing on
    // screen.
    if (m_pTimeText && m_pTimeText->GetLabel() != text) m_pTimeText->SetLabel(text);
}

void VideoTrimDialog::EnableNextScene(bool enable) { m_pNext->Enable(enable); }
void VideoTrimDialog::EnablePreviousScene(bool enable) { m_pPrevious->Enable(enable); }

// Turns the slider's markers, thumb and click-to-seek and the section buttons on or off together.
// Deleting also needs a second row, whatever the argument says.
void VideoTrimDialog::EnableSectionEditing(bool on) {
    if (SliderCaptureButton* marker = m_pSlider->GetStartMarker()) marker->Show(on);
    if (SliderCaptureButton* marker = m_pSlider->GetEndMarker()) marker->Show(on);
    m_pSlider->GetLine()->SetClickToSeek(on);
    if (SliderButton* thumb = m_pSlider->GetThumb()) thumb->Enable(on);
    m_pAdd->Enable(on);
    m_pDelete->Enable(on && m_pSectionList->GetItemCount() > 1);
}

// Puts the controls back into the state before any playback. It does not stop the engine; callers
// that interrupt playback, such as OnStopPlay and OnMarkerPressed, do that first.
void VideoTrimDialog::ResetPlayControls() {
    SetButtonStrip(m_pPlayAll, m_playStrip);
    m_pPlayAll->SetToolTip(_("Play all"));
    m_pPlayAll->Enable();
    SetButtonStrip(m_pPlaySection, m_playSectionStrip);
    m_pPlaySection->SetToolTip(_("Play section"));
    m_pPlaySection->Enable();
    m_pStop->Disable();
    m_pPrevious->Disable();
    m_pNext->Disable();
    m_pCutBegin->Disable();
    m_pCutEnd->Disable();
    m_pSwitch->Enable(m_nDisplayMode != 0);
    // With this flag false, the next TogglePlay treats a running engine as one showing a still
    // picture and starts playing from the slider's place.
    m_bPlaybackStarted = false;
    EnableSectionEditing(true);
    m_nPlayKind = 0;
    if (m_pEngine) m_pEngine->RemoveEventSink(this, ID_CMD_PLAY_TIME, kSecondaryVideoKey);
    m_pSlider->SetRangeValue(0);
    SetTimeText("00:00:00/" + FormatPlayTime(Whole(m_dTotalLength)));
}

// The play-all button stays enabled because it now serves as the pause button, while playing
// sections is barred until a stop. Clearing m_bEndReached arms the end test in OnPlayTime.
void VideoTrimDialog::ShowPlaying() {
    m_pPlayAll->Enable();
    m_pPlaySection->Disable();
    m_pStop->Enable();
    m_pCutEnd->Enable();
    m_bEndReached = false;
}

void VideoTrimDialog::ShowPaused() {
    m_pPlayAll->Enable();
    m_pPlaySection->Disable();
    m_pStop->Enable();
    m_bEndReached = false;
}

// Scenes cannot be stepped through here, since the section list decides what plays next. Play all
// is barred until a stop.
void VideoTrimDialog::ShowPlayingSections() {
    m_pPlayAll->Disable();
    m_pStop->Enable();
    m_pPrevious->Disable();
    m_pNext->Disable();
    m_pCutBegin->Enable();
    m_pCutEnd->Enable();
    m_bEndReached = false;
}

// Starts, pauses or resumes, depending on the engine. An idle engine is prepared and run; one
// showing a still picture starts from the slider's place; a paused one resumes; a playing one is
// paused. The caller sets m_nPlayKind first, because it selects the button and the strip to
// change.
void VideoTrimDialog::TogglePlay() {
    if (!m_pEngine) return;
    // Over a still picture the engine runs only to show it: the seek that stops it there
    // may still be queued, so the engine's pause flag says nothing yet.
    const bool overStill = !m_bPlaybackStarted;
    m_bPlaybackStarted = true;
    if (m_pCurrentRender) m_pCurrentRender->SetDialogDrivesButtons(0);
    if (m_pEngine->IsPlaying()) {
        const bool all = m_nPlayKind == 0;
        wxBitmapButton* button = all ? m_pPlayAll : m_pPlaySection;
        if (overStill || m_pEngine->IsPaused()) {
            SetButtonStrip(button, m_pauseStrip);
            button->SetToolTip(all ? _("Pause all") : _("Pause section"));
            // A play from the picture's place runs after the queued seek and resumes.
            if (overStill)
                // A refused seek leaves the picture where it is; the slider follows the engine.
                (void)m_pEngine->PostPlayFrom(std::max(0.0, m_pSlider->GetRangeValue()), 0, false);
            else
                m_pEngine->Resume();
            if (all)
                ShowPlaying();
            else
                ShowPlayingSections();
        } else {
            SetButtonStrip(button, all ? m_playStrip : m_playSectionStrip);
            button->SetToolTip(all ? _("Play all") : _("Play section"));
            m_pEngine->Pause(false);
            ShowPaused();
        }
    } else {
        // A failed start takes the flag back, so that the next press tries again; OnPlaySection
        // also reads it to learn whether the start worked.
        if (!StartPlayback()) {
            m_bPlaybackStarted = false;
            return;
        }
        RunEngine();
        if (m_nPlayKind == 0) {
            ShowPlaying();
            SetButtonStrip(m_pPlayAll, m_pauseStrip);
            m_pPlayAll->SetToolTip(_("Pause all"));
        } else {
            ShowPlayingSections();
            SetButtonStrip(m_pPlaySection, m_pauseStrip);
            m_pPlaySection->SetToolTip(_("Pause section"));
        }
        UpdateWindowUI();
    }
    // The video cannot be switched during playback; ResetPlayControls enables the box again when
    // there are two videos.
    m_pSwitch->Disable();
    m_bPlaybackStarted = true;
}

void VideoTrimDialog::OnPlayAll(wxCommandEvent&) {
    if (SliderButton* thumb = m_pSlider->GetThumb()) thumb->Enable();
    m_nPlayKind = 0;
    TogglePlay();
}

void VideoTrimDialog::OnPlaySection(wxCommandEvent&) {
    if (!m_pEngine) return;
    m_nPlayKind = 1;
    // An engine that merely shows a still picture is stopped, so the branch below can build the
    // list and start afresh instead of toggling a pause.
    if (m_pEngine->IsPlaying() && !m_bPlaybackStarted) m_pEngine->Stop();
    if (!m_pEngine->IsPlaying()) {
        BuildSectionPlayList();
        TogglePlay();
        // The section player gets its starting row after the engine is running, and not at all
        // when TogglePlay could not start it.
        if (m_bPlaybackStarted) m_pSectionPlayer->Start(m_pSectionList->GetSelection());
    } else if (m_bPlaybackStarted && !m_pEngine->IsPaused()) {
        SetButtonStrip(m_pPlaySection, m_playSectionStrip);
        m_pPlaySection->SetToolTip(_("Play section"));
        ShowPlayingSections();
        m_pEngine->Pause(false);
    } else if (m_bPlaybackStarted) {
        SetButtonStrip(m_pPlaySection, m_pauseStrip);
        m_pPlaySection->SetToolTip(_("Pause section"));
        ShowPlayingSections();
        m_pEngine->Resume();
    }
}

void VideoTrimDialog::OnStopPlay(wxCommandEvent&) {
    if (m_pEngine) m_pEngine->Stop();
    ResetPlayControls();
}

void VideoTrimDialog::BuildSectionPlayList() {
    if (!m_pEngine) return;
    // A file it cannot open is logged and told to the user there.
    if (!m_pEngine->IsOpened()) (void)OpenMedia();
    // The list is rebuilt from nothing, so a changed time or a removed row leaves no old entry
    // behind.
    m_pSectionPlayer->Clear();
    auto* engine = dynamic_cast<VideoRenderEngine*>(m_pEngine.get());
    for (int i = 0; i < m_pSectionList->GetItemCount(); ++i) {
        const TrimEditCtrlItem* item = m_pSectionList->GetItem(i);
        // An incomplete time reads as -1.0 and is taken as 0.
        const double s = std::max(0.0, item->GetStartSeconds());
        const double e = std::max(0.0, item->GetEndSeconds());
        PlaySection section;
        section.fStart = s;
        section.fEnd = e;
        if (engine) {
            SeekSamples start;
            // The start is moved to a sync sample, a place from which decoding can begin. If none
            // is found the loop ends: sections already added stay, and later rows are left out.
            if (!engine->FindSyncSeekSamples(s, VideoRenderEngine::kSecondary, &start)) break;
            MP4FileContext& file = engine->GetContext(VideoRenderEngine::kSecondary);
            if (file.HasVideo()) {
                const uint32_t scale = file.GetVideoTimeScale();
                const double length =
                    scale ? static_cast<double>(file.GetVideoDuration()) / scale : 0.0;
                uint32_t end = file.GetVideoSampleCount();
                // The end is looked up when it lies before the last whole second. In a medium of
                // 60.8 seconds, a section ending at 60 plays on to the last sample, as the list
                // works in whole seconds; one ending at 59 stops at its own sample.
                if (std::trunc(length) > e) {
                    SeekSamples at;
                    if (!engine->FindSeekSamples(e, VideoRenderEngine::kSecondary, false, &at))
                        break;
                    end = at.nVideoSample;
                }
                section.nStartSample = static_cast<int>(start.nVideoSample);
                section.nEndSample = static_cast<int>(end);
                section.nTimeScale = static_cast<int>(scale);
            } else if (file.HasAudio()) {
                const uint32_t scale = file.GetAudioTimeScale();
                uint32_t end = file.GetAudioSampleCount();
                SeekSamples at;
                // For sound, a failed lookup leaves the end at the last sample and does not end
                // the loop, unlike the video branch.
                if (engine->FindSeekSamples(e, VideoRenderEngine::kSecondary, false, &at) &&
                    at.nSoundSample < end)
                    end = at.nSoundSample;
                section.nStartSample = static_cast<int>(start.nSoundSample);
                section.nEndSample = static_cast<int>(end);
                section.nTimeScale = static_cast<int>(scale);
            }
        }
        // With an engine of another kind the section carries its times alone, and the sample
        // fields keep their defaults.
        m_pSectionPlayer->AddSection(section);
    }
}

void VideoTrimDialog::OnPlayTime(double t, double d) {
    // The stop button is enabled during playback alone, so it serves as the test: reports that
    // arrive over a still picture or after a stop do not move the slider.
    if (m_pStop->IsEnabled()) m_pSlider->SetRangeValue(t);
    // A section cannot begin at or after its end, so the button works just while the position lies
    // left of the end marker.
    if (m_nPlayKind == 0 && m_bPlaybackStarted)
        m_pCutBegin->Enable(m_pSlider->GetValue() < m_pSlider->GetRightValue());
    // t is in seconds and d in milliseconds, with 0.1 second of tolerance: at t = 59.5 and d =
    // 500, 59.5 + 0.5 + 0.1 passes a total of 60 and counts as the end. Section play does not end
    // here.
    if (m_pEngine && !m_pEngine->IsPaused() && t + d / 1000.0 + 0.1 >= m_dTotalLength &&
        !m_bEndReached && m_nPlayKind == 0) {
        // ProcessEvent runs the command before it returns, so this event can live on the stack.
        // The play event further down is queued and handled later, after the controls have been
        // reset, and therefore comes from the heap.
        wxCommandEvent complete(wxEVT_MENU, ID_CMD_COMPLETE_PLAYING);
        complete.SetEventObject(this);
        // Whether a handler took the event changes nothing here.
        (void)GetEventHandler()->ProcessEvent(complete);
        m_bEndReached = true;
        wxCommandEvent* play = new wxCommandEvent(wxEVT_MENU, ID_CMD_PLAY);
        GetEventHandler()->QueueEvent(play);
        ResetPlayControls();
    }
}

// The count SelectSection answers is for callers that go on with it.
void VideoTrimDialog::SelectTrimItem(int index) {
    (void)m_pSectionList->GetPanel()->SelectSection(index);
}

void VideoTrimDialog::OnPreviousScene(wxCommandEvent&) {
    if (!m_pEngine) return;
    if (const player::SceneNode* scene =
            player::ChapterNodeManager::GetInstance()->GetPreviousScene()) {
        // Scene times are in milliseconds and lose their fraction of a second: 83500 gives 83.
        const unsigned target = static_cast<unsigned>(scene->nStartTime) / 1000U;
        // When paused, a plain seek changes the picture and keeps the pause; otherwise playback
        // goes on from the scene. Without a previous scene nothing happens.
        if (m_pEngine->IsPaused())
            // A refused seek leaves the picture where it is; the slider follows the engine.
            (void)m_pEngine->PostSeek(target);
        else
            // A refused seek leaves the picture where it is; the slider follows the engine.
            (void)m_pEngine->PostPlayFrom(target, 0, false);
    }
}

void VideoTrimDialog::OnNextScene(wxCommandEvent&) {
    if (!m_pEngine) return;
    if (const player::SceneNode* scene =
            player::ChapterNodeManager::GetInstance()->GetNextScene()) {
        const unsigned target = static_cast<unsigned>(scene->nStartTime) / 1000U;
        // Keeps a pause as OnPreviousScene does, and likewise does nothing when there is no scene
        // to go to.
        if (m_pEngine->IsPaused())
            // A refused seek leaves the picture where it is; the slider follows the engine.
            (void)m_pEngine->PostSeek(target);
        else
            // A refused seek leaves the picture where it is; the slider follows the engine.
            (void)m_pEngine->PostPlayFrom(target, 0, false);
    }
}

void VideoTrimDialog::OnVolumeChanged(wxCommandEvent& event) {
    event.Skip();
    const double end = m_pVolumeSlider->GetRangeEnd();
    // The engine takes a volume from 0 to 1: 45 on a range ending at 100 gives 0.45. A range end
    // of 0 gives silence and avoids the division.
    m_dVolume = end > 0 ? Whole(m_pVolumeSlider->GetValue()) / end : 0.0;
    // While muted, the new volume is just stored; it is heard after unmuting.
    if (m_pEngine && !m_bMuted) m_pEngine->SetVolume(m_dVolume);
}

void VideoTrimDialog::OnMute(wxCommandEvent&) {
    if (!m_pEngine) return;
    m_bMuted = !m_bMuted;
    if (m_bMuted) {
        // The volume has to be read before it is set to 0, because unmuting restores exactly this
        // value.
        m_dVolume = m_pEngine->GetVolume();
        m_pEngine->SetVolume(0.0);
        SetButtonStrip(m_pMute, LoadSkinBitmap("btn_preview_unmute.png"));
        m_pMute->SetToolTip(_("Unmute"));
    } else {
        m_pEngine->SetVolume(m_dVolume);
        SetButtonStrip(m_pMute, LoadSkinBitmap("btn_preview_mute.png"));
        m_pMute->SetToolTip(_("Mute"));
    }
}

void VideoTrimDialog::OnSwitchVideo(wxCommandEvent&) {
    if (!m_pEngine) return;
    m_pEngine->Stop();
    // Marking the engine as not opened makes the test below call OpenMedia again for the changed
    // mode.
    m_pEngine->SetOpened(false);
    // Modes 1 and 2 change places; mode 0 has one video and stays as it is.
    if (m_nDisplayMode == 1)
        m_nDisplayMode = 2;
    else if (m_nDisplayMode == 2)
        m_nDisplayMode = 1;
    if (m_pEngine->IsOpened() || OpenMedia()) m_dTotalLength = ShownLength();
    // The box is disabled during playback, so this shows the first picture of the other video and
    // does not play it.
    PlayFrom(0, false);
}

// ---- sections ----

double VideoTrimDialog::SelectedStart() {
    const TrimEditCtrlItem* item = m_pSectionList->GetSelectedItem();
    // No selection and an incomplete time both give 0, so the result can go straight into a seek.
    return item ? std::max(0.0, item->GetStartSeconds()) : 0.0;
}

double VideoTrimDialog::SelectedEnd() {
    const TrimEditCtrlItem* item = m_pSectionList->GetSelectedItem();
    return item ? std::max(0.0, item->GetEndSeconds()) : 0.0;
}

void VideoTrimDialog::RecomputeModified() {
    // Edits stay to be trimmed while the sections leave something of the medium.
    m_bModified = m_pSectionList->GetTotalSectionLength() != Whole(m_dTotalLength);
    m_pApply->Enable(m_bModified);
}

void VideoTrimDialog::UpdateSectionSummary() {
    const int n = m_pSectionList->GetItemCount();
    // The sections are what the trim takes out; the summary tells what remains of the medium
    // after it (a first section spans the whole medium, so nothing remains until it is
    // narrowed).
    const int covered = m_pSectionList->GetTotalSectionLength();
    // In a medium of 60 seconds, a section from 10 to 25 covers 15 and leaves 45. Overlapping
    // sections count once, since the total is taken over their union.
    const int remains = std::max(0, Whole(m_dTotalLength - covered));
    const wxString format = n > 1 ? _("%d Sections, Duration: %s") : _("%d Section, Duration: %s");
    m_pSummary->SetLabel(wxString::Format(format, n, FormatPlayTime(remains)));
    // The new text may be wider or narrower, so the row is laid out again.
    m_pSummary->GetParent()->Layout();
    // Sections that cover everything would leave an empty video, so there is nothing to trim.
    // Handlers of time changes set m_bModified before they call this method, and it is taken back
    // here; setting the flag afterwards would undo that.
    if (covered == Whole(m_dTotalLength)) {
        m_pApply->Disable();
        m_bModified = false;
    } else {
        m_pApply->Enable();
    }
}

// Makes a row cover the whole medium: a length of 61.5 seconds gives the times 0 and 61, the
// slider values 0 and 100, and time fields that accept 0 to 61. The total length is read from the
// engine first, as the other values follow from it.
void VideoTrimDialog::SpanWholeMedium(TrimEditCtrlItem& item) {
    m_dTotalLength = ShownLength();
    const int whole = Whole(m_dTotalLength);
    m_pSectionList->SetTotalLength(whole);
    item.SetSliderLeft(0);
    item.SetSliderRight(100);
    item.SetStartSeconds(0);
    item.SetEndSeconds(whole);
    item.SetDurationText(whole);
    item.GetStartCtrl()->SetRange(0, whole);
    item.GetEndCtrl()->SetRange(0, whole);
    SetTimeText("00:00:00/" + FormatPlayTime(whole));
}

void VideoTrimDialog::OnAddSection(wxCommandEvent&) {
    TrimEditCtrlItem* item = m_pSectionList->AddSection();
    double length = 0.0;
    if (auto* engine = dynamic_cast<VideoRenderEngine*>(m_pEngine.get()))
        length = engine->GetSecondaryLength() / 1000.0;
    else if (m_pEngine)
        length = m_pEngine->GetSecondaryDuration() / 1000.0;
    // The negated test also catches NaN, so the new row gets a length of 0 and never an invalid
    // time.
    if (!(length > 0) || !std::isfinite(length)) length = 0.0;
    const int whole = Whole(length);
    // The row receives all its values before it is selected, because OnSectionSelected copies the
    // selected row's slider values to the markers.
    item->SetSliderLeft(0);
    item->SetSliderRight(100);
    item->SetStartSeconds(0);
    item->SetEndSeconds(length);
    item->SetDurationText(whole);
    item->GetStartCtrl()->SetRange(0, whole);
    item->GetEndCtrl()->SetRange(0, whole);
    if (m_pSectionList->GetItemCount() > 1) m_pDelete->Enable();
    // The count SelectSection answers is for callers that go on with it.
    (void)m_pSectionList->GetPanel()->SelectSection(m_pSectionList->GetItemCount() - 1);
    UpdateSectionSummary();
}

void VideoTrimDialog::OnDeleteSection(wxCommandEvent&) {
    const int i = m_pSectionList->GetSelection();
    // One section always remains, so the selection and the markers keep a row to refer to. With
    // nothing selected the index is negative and no row is removed.
    if (i >= 0 && m_pSectionList->GetItemCount() > 1) m_pSectionList->GetPanel()->RemoveSection(i);
    if (m_pSectionList->GetItemCount() <= 1) m_pDelete->Disable();
    UpdateSectionSummary();
}

void VideoTrimDialog::OnSectionSelected(wxCommandEvent& event) {
    event.Skip();
    int left = 0;
    int right = 0;
    // The selected row is the source here: its two slider values go both to the markers and to the
    // filled part of the line, which must agree.
    m_pSectionList->GetSelectedSliderValues(left, right);
    m_pSlider->SetStartMarkerValue(left);
    m_pSlider->SetEndMarkerValue(right);
    m_pSlider->SetLeftValue(left);
    m_pSlider->SetRightValue(right);
    if (m_pEngine && m_bPlaybackStarted && m_nPlayKind == 0)
        m_pCutBegin->Enable(Whole(m_pSlider->GetValue()) < right);
    // During section play a newly selected row becomes the one that plays.
    if (m_pEngine && m_pEngine->IsPlaying() && m_nPlayKind == 1)
        m_pSectionPlayer->Start(m_pSectionList->GetSelection());
    m_pSlider->Refresh();
}

// Moves the preview to a time in the way the engine's state allows. Before the user starts
// playback it shows the still picture there; while playing, or while paused with a seek still
// under way, it posts a play from the target; while paused and at rest, a plain seek is enough.
// stayPaused is handed on with the posted play, and a negative target becomes 0.
void VideoTrimDialog::JumpTo(double target, bool seek, int stayPaused) {
    if (!m_pEngine) return;
    if (target < 0) target = 0;
    if (!m_bPlaybackStarted) {
        PlayFrom(Whole(target), seek);
        return;
    }
    if (!m_pEngine->IsPaused()) {
        // A refused seek leaves the picture where it is; the slider follows the engine.
        (void)m_pEngine->PostPlayFrom(target, stayPaused, false);
        return;
    }
    if (m_pEngine->IsSeeking()) {
        // A refused seek leaves the picture where it is; the slider follows the engine.
        (void)m_pEngine->PostPlayFrom(target, stayPaused, false);
        return;
    }
    // A refused seek leaves the picture where it is; the slider follows the engine.
    (void)m_pEngine->PostSeek(target);
    // If the seek just posted is still under way, a play from the same target follows it, so that
    // the wish in stayPaused goes with it.
    if (m_pEngine->IsSeeking()) (void)m_pEngine->PostPlayFrom(target, stayPaused, false);
}

void VideoTrimDialog::OnSectionStartChanged(wxCommandEvent& event) {
    // The section player works on its own copy of the times, so an edit during section play needs
    // a new list.
    if (m_nPlayKind == 1) BuildSectionPlayList();
    m_bModified = true;
    m_pApply->Enable();
    UpdateSectionSummary();
    const double x = SelectedStart();
    // Moves the thumb, whose new position the pixel calculation below reads; the two must stay in
    // this order.
    m_pSlider->SetRangeValue(x);
    if (SliderButton* thumb = m_pSlider->GetThumb()) {
        // The marker is placed by the thumb's pixel, so both meet exactly. With the thumb at x 200
        // and an anchor offset of 3 the anchor is 203; a line starting at x 10 is filled from
        // pixel 193, and a start marker 8 wide goes to 195, its right edge on the anchor.
        const int anchor = thumb->GetPosition().x + thumb->GetAnchorOffset();
        m_pSlider->GetLine()->SetLeftPixel(anchor - m_pSlider->GetLine()->GetPosition().x);
        m_pSlider->SetStartMarkerPixel(
            anchor -
            (m_pSlider->GetStartMarker() ? m_pSlider->GetStartMarker()->GetSize().GetWidth() : 0));
    }
    JumpTo(x, true, event.GetInt());
}

void VideoTrimDialog::OnSectionEndChanged(wxCommandEvent& event) {
    if (m_nPlayKind == 1) BuildSectionPlayList();
    m_bModified = true;
    m_pApply->Enable();
    UpdateSectionSummary();
    const double x = Whole(SelectedEnd());
    m_pSlider->SetRangeValue(x);
    if (SliderButton* thumb = m_pSlider->GetThumb()) {
        const int anchor = thumb->GetPosition().x + thumb->GetAnchorOffset();
        m_pSlider->GetLine()->SetRightPixel(anchor - m_pSlider->GetLine()->GetPosition().x);
        // The end marker stands to the right of the anchor, so its left edge goes there and no
        // width is taken off.
        m_pSlider->SetEndMarkerPixel(anchor);
    }
    double target = x;
    // In section play the preview starts three seconds before the new end, so the user sees how
    // the section closes: start 10 and end 30 give 27. A section shorter than three seconds goes
    // to the end itself.
    if (m_nPlayKind == 1 && x - Whole(SelectedStart()) >= 3) target = x - 3;
    JumpTo(std::max(0.0, target), true, event.GetInt());
}

// Does what both markers need after a move and returns the marker's time in seconds. With a range
// end of 120 and a line span of 100, a marker value of 25 gives 120 * 25 / 100 = 30; a span of 0
// gives 0.
double VideoTrimDialog::MarkerMoved(double markerValue) {
    m_bModified = true;
    m_pApply->Enable();
    UpdateSectionSummary();
    if (m_nPlayKind == 1) BuildSectionPlayList();
    SliderLine* line = m_pSlider->GetLine();
    // The cast comes before the subtraction, which is then done in double and cannot overflow an
    // int.
    const double span = static_cast<double>(line->GetMaximum()) - line->GetMinimum();
    const double t = span > 0 ? m_pSlider->GetRangeEnd() * markerValue / span : 0.0;
    m_pSlider->SetRangeValue(t);
    return t;
}

void VideoTrimDialog::OnBeginMarkerMoved(wxCommandEvent& event) {
    event.Skip();
    const double t = MarkerMoved(m_pSlider->GetLeftValue());
    JumpTo(t, event.GetInt() == 0, event.GetInt());
}

void VideoTrimDialog::OnEndMarkerMoved(wxCommandEvent& event) {
    event.Skip();
    const double t = MarkerMoved(m_pSlider->GetRightValue());
    double target = t;
    // The lead of three seconds also needs an event value of 0. With another value the target
    // stays on the marker, so the picture shows the very place it stands at.
    if (m_nPlayKind == 1 && t - Whole(SelectedStart()) >= 3 && event.GetInt() == 0) target = t - 3;
    JumpTo(std::max(0.0, target), event.GetInt() == 0, event.GetInt());
}

// The callers read the list's totals and times straight afterwards, so the selected row must have
// taken the new time by the time this returns.
void VideoTrimDialog::CutBeginHere() { m_pSlider->MarkStartAtPosition(); }
void VideoTrimDialog::CutEndHere() { m_pSlider->MarkEndAtPosition(); }

void VideoTrimDialog::OnCutBegin(wxCommandEvent&) {
    CutBeginHere();
    UpdateSectionSummary();
    // Whether anything is left to trim follows from the sections, whatever the
    // position: a cut at the very end keeps the edits made before it.
    RecomputeModified();
    // When playing all, the cut leaves playback where it is. Section play gets a rebuilt list and
    // restarts at the new start.
    if (m_nPlayKind != 1) return;
    BuildSectionPlayList();
    const double x = SelectedStart();
    m_pSlider->SetRangeValue(x);
    JumpTo(x, false, 0);
}

void VideoTrimDialog::OnCutEnd(wxCommandEvent&) {
    CutEndHere();
    UpdateSectionSummary();
    RecomputeModified();
    if (m_nPlayKind != 1) return;
    BuildSectionPlayList();
    const double x = SelectedEnd();
    m_pSlider->SetRangeValue(x);
    // A section from 10 to 25.6 restarts at 22, the whole part of 22.6, so its last seconds can be
    // watched; one shorter than three seconds goes to the whole second of its end.
    const double target = x - SelectedStart() >= 3 ? std::trunc(x - 3) : std::trunc(x);
    JumpTo(std::max(0.0, target), false, 0);
}

void VideoTrimDialog::OnSliderMoved(wxCommandEvent& event) {
    event.Skip();
    JumpTo(m_pSlider->GetRangeValue(), false, event.GetInt());
}

void VideoTrimDialog::OnMarkerPressed(wxCommandEvent& event) {
    event.Skip();
    if (!m_pEngine || !m_bPlaybackStarted) return;
    // Taking hold of a marker ends playback. The reset disables the stop button, and OnPlayTime
    // then leaves the slider alone while the marker is dragged.
    m_pEngine->Stop();
    ResetPlayControls();
}

// ---- OK, Apply, Cancel, closing ----

void VideoTrimDialog::ShowTrimFailure() {
    // The reason left by the failed start is shown when there is one, otherwise a general
    // sentence; the log gets the same text.
    const wxString why =
        m_strTrimFailure.empty() ? _("The trim cannot be started.") : m_strTrimFailure;
    player::WriteLog("video trim failed: " + why);
    ShowMessage(kPlayerError, why);
}

void VideoTrimDialog::OnOK(wxCommandEvent& event) {
    // With nothing to trim, everything is released and Skip lets the dialog's default handling of
    // the button go on. With edits there is no Skip, and the dialog stays open for the job.
    if (!m_bModified) {
        ReleaseAll();
        event.Skip();
        return;
    }
    m_nSaveMode = 1;
    m_bStopResult = m_bCancelled = false;
    if (!StartTrim(0)) {
        // Nothing was written: the sections stay for another try.
        m_nSaveMode = -1;
        ShowTrimFailure();
        return;
    }
    // Together with save mode 1 this makes OnCommand refuse menu commands, so late pictures and
    // times are not acted on while the job runs. The job's own events still pass.
    m_bModified = false;
}

void VideoTrimDialog::OnApply(wxCommandEvent&) {
    m_nSaveMode = 3;
    if (!m_bModified) return;
    // The results of an earlier attempt are cleared, so that they are not taken for those of this
    // one.
    m_bStopResult = m_bCancelled = false;
    if (!StartTrim(0)) {
        m_nSaveMode = -1;
        ShowTrimFailure();
    }
}

void VideoTrimDialog::OnCancel(wxCommandEvent& event) {
    // Cancel drops the edits without asking, while closing the window with edits does ask.
    ReleaseAll();
    event.Skip();
}

void VideoTrimDialog::OnClose(wxCloseEvent& event) {
    // The flag is set for the whole of closing and taken back on the two ways that return to
    // editing: a cancelled question and a trim that did not start.
    m_bClosing = true;
    if (!m_bModified) {
        ReleaseAll();
        event.Skip();
        return;
    }
    const int answer =
        Prompts().MessageBox(this, _("You have trimed the file, do you want to save it ? "),
                             _("Trim"), wxYES_NO | wxCANCEL | wxCENTRE);
    if (answer == wxID_YES) {
        m_nSaveMode = 1;
        m_bStopResult = m_bCancelled = false;
        if (!StartTrim(0)) {
            m_nSaveMode = -1;
            m_bClosing = false;
            ShowTrimFailure();
            event.Veto();
            return;
        }
        m_bModified = false;
        // The job has started and reports to this dialog, so the window must stay for now.
        event.Veto();
        return;
    }
    if (answer == wxID_NO) {
        ReleaseAll();
        event.Skip();
        return;
    }
    m_bClosing = false;
    event.Veto();
}

// Takes playback apart in a fixed order: sinks first, so that stopping sends nothing more to the
// dialog, then the picture, the section list and the editor, and the engine last. A second call
// finds no engine and skips those steps. Afterwards m_pEngine is null, which the handlers test for
// before they use it.
void VideoTrimDialog::ReleaseAll() {
    if (m_pEngine) {
        m_pEngine->RemoveEventSink(this, ID_CMD_RENDER_LEFT, kPrimaryVideoKey);
        m_pEngine->RemoveEventSink(this, ID_CMD_RENDER_RIGHT, kSecondaryVideoKey);
        m_pEngine->RemoveEventSink(this, ID_CMD_PLAY_TIME, kPrimaryVideoKey);
        m_pEngine->RemoveEventSink(this, ID_CMD_PLAY_TIME, kSecondaryVideoKey);
        m_pEngine->Stop();
    }
    if (m_pVideoWindow) m_pVideoWindow->ClearFrame();
    if (m_pSectionPlayer) m_pSectionPlayer->Clear();
    ReleaseEditor();
    m_segments.clear();
    if (m_pEngine) {
        m_pEngine->Close();
        // The commands hold the engine: they go first.
        m_commands.Clear();
        m_pSectionPlayer = nullptr;
        // These pointed at commands the map has just deleted.
        m_pRender[0] = m_pRender[1] = m_pCurrentRender = nullptr;
        m_pEngine.reset();
    }
}

void VideoTrimDialog::OnCommand(wxCommandEvent& event) {
    // The job's own events are told by their type: a menu event under 11011 is the end
    // of playing all, not a finished medium.
    if (event.GetEventType() != wxEVT_MENU) {
        OnJobEvent(event);
        return;
    }
    // A command runs if the map knows its id and no closing save is under way, which is save mode
    // 1 with m_bModified already cleared.
    const bool run = !(m_nSaveMode == 1 && !m_bModified) && m_commands.Find(event.GetId());
    if (run) {
        // An id with no command is one this dialog does not handle.
        (void)m_commands.Run(event.GetId(), event);
    } else {
        // A picture's record that no command takes is the receiver's to free.
        delete event.GetClientObject();
        // The event lives on after this handler, so the pointer to the deleted record is taken out
        // of it.
        event.SetClientObject(nullptr);
    }
}

void VideoTrimming::Trim(wxWindow* parent, const std::vector<wxString>& paths) {
    // The dialog lives on the stack, so its destructor stops a running job and closes the engine
    // before Trim returns. The constructor has already opened the files and shown the first
    // picture when Run is called.
    VideoTrimDialog dialog(parent, paths, ID_VIDEO_TRIM_DIALOG, _("VideoTrim"), wxDefaultPosition,
                           wxSize(650, 600),
                           wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                               wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    // The dialog's answer is its own business: it has done its work when it returns.
    (void)VideoTrimDialog::Run(dialog);
}
