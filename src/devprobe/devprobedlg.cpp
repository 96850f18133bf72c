/*
 * Builds the wizard's window and carries it from its first showing to the saved result. Create
 * lays out the controls and measures the pages; the first init event then loads the settings and
 * hands the dialog to the device logic, which receives the events of the device controls from
 * there on. ShowPage swaps the four panels and has the logic move the preview and start or stop
 * sound and metering to suit the page. Enter, Exit and close requests meet in Finish, which takes
 * effect once. Between loading and saving, m_settings keeps the stored values, so those the wizard
 * has no answer for are handed back as they were read.
 */
#include "devprobedlg.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "config/config_paths.h"
#include "config/general_keys.h"
#include "platform/core/log.h"
#include "progress.h"
#include "v7_common/program_dir.h"

namespace {

// Shared by the dialog, the preview page and that page's check box, so that they look like one
// surface; the device pages are white.
const wxColour kDialogBackground(192, 192, 192);
const wxColour kTestSentenceColour(0, 128, 255);
constexpr int kMeterRange = 100;
constexpr int kMeterHeight = 14;
constexpr int kHintWrapWidth = 250;

// The page that each page button shows.
int PageOfButton(int id) {
    // An id outside the four cases falls to the preview page, so the result is always a valid
    // index into m_pages.
    switch (id) {
        case ID_VIDEO_PAGE_BUTTON:
            return kVideoCapturePage;
        case ID_CAPTURE_PAGE_BUTTON:
            return kAudioCapturePage;
        case ID_PLAYBACK_PAGE_BUTTON:
            return kAudioPlaybackPage;
        case ID_PREVIEW_PAGE_BUTTON:
        default:
            return kPreviewPage;
    }
}

// A picture button that draws only its picture and shows its text as tooltip.
wxBitmapButton* PictureButton(wxWindow* parent, int id, const wxBitmap& picture,
                              const wxString& tooltip, const wxBitmap& disabled = wxNullBitmap) {
    auto* button = new wxBitmapButton(parent, id, picture, wxDefaultPosition, wxDefaultSize,
                                      wxBU_AUTODRAW | wxBORDER_NONE);
    // The default wxNullBitmap is not Ok, so a button made without a disabled picture keeps the
    // toolkit's own disabled look.
    if (disabled.IsOk()) button->SetBitmapDisabled(disabled);
    button->SetToolTip(tooltip);
    return button;
}

// Shares its name with the member PagePanel(int), which hides it inside the class; the methods
// there must write ::PagePanel to reach this one.
wxPanel* PagePanel(wxWindow* parent, int id, const wxColour& background) {
    auto* panel = new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    panel->SetBackgroundColour(background);
    return panel;
}

wxPanel* PreviewArea(wxWindow* parent, int id, const wxSize& size) {
    auto* area = new wxPanel(parent, id, wxDefaultPosition, size, wxTAB_TRAVERSAL);
    area->SetBackgroundColour(*wxBLACK);
    return area;
}

wxStaticLine* Line(wxWindow* parent) {
    return new wxStaticLine(parent, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
}

// The width of -1 leaves the width to the sizer, so a caller must add the meter with wxEXPAND or a
// proportion. Only the height is fixed.
wxProgress* Meter(wxWindow* parent, int id) {
    return new wxProgress(parent, id, kMeterRange, wxDefaultPosition, wxSize(-1, kMeterHeight));
}

// Wrap puts line breaks into the text at 250 pixels, so a long translation makes the page taller
// instead of wider.
wxStaticText* Hint(wxWindow* parent, const wxString& text) {
    auto* hint = new wxStaticText(parent, wxID_STATIC, text);
    hint->Wrap(kHintWrapWidth);
    return hint;
}

// The row at the top of the device pages: the page's sign and its device choice.
wxBoxSizer* SignAndChoiceRow(wxWindow* page, int signId, const wxBitmap& sign, int choiceId) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(page, signId, sign), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxChoice(page, choiceId), 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return row;
}

// An audio page's layout: the sign and the device choice on top, then a column
// that takes the rest of the page, which the caller fills.
wxBoxSizer* AudioPageColumn(wxPanel* page, int signId, const wxBitmap& sign, int choiceId) {
    // The page owns the outer sizer, which owns the column. The caller only adds to the returned
    // pointer and must not delete it.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(outer);
    outer->Add(SignAndChoiceRow(page, signId, sign, choiceId), 0, wxEXPAND | wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, 5);
    return column;
}

}  // namespace

// Command events of the controls on the page panels climb from child to parent, which is how they
// reach this table. Both "Enable Video" boxes share one handler, and so do the four page buttons,
// which OnPageButton tells apart by the event's id.
wxBEGIN_EVENT_TABLE(devprobedlg, wxDialog)
    EVT_INIT_DIALOG(devprobedlg::OnInitDialog)
    EVT_CLOSE(devprobedlg::OnCloseWindow)
    EVT_LEFT_DOWN(devprobedlg::OnLeftDown)
    EVT_LEFT_UP(devprobedlg::OnLeftUp)
    EVT_MOTION(devprobedlg::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(devprobedlg::OnCaptureLost)
    EVT_TIMER(ID_MIC_TEST_TIMER, devprobedlg::OnMicTestTimeout)
    EVT_BUTTON(ID_EXIT, devprobedlg::OnExitClick)
    EVT_BUTTON(ID_PREVIEW_PAGE_BUTTON, devprobedlg::OnPageButton)
    EVT_BUTTON(ID_VIDEO_PAGE_BUTTON, devprobedlg::OnPageButton)
    EVT_BUTTON(ID_CAPTURE_PAGE_BUTTON, devprobedlg::OnPageButton)
    EVT_BUTTON(ID_PLAYBACK_PAGE_BUTTON, devprobedlg::OnPageButton)
    EVT_CHOICE(ID_CAMERAS, devprobedlg::OnVideoDeviceSelected)
    EVT_BUTTON(ID_SELECT_INPUT, devprobedlg::OnSelectInput)
    EVT_BUTTON(ID_VIDEO_SETTING, devprobedlg::OnVideoSetting)
    EVT_CHECKBOX(ID_VIDEO_ENABLE, devprobedlg::OnEnableVideo)
    EVT_CHOICE(ID_MICROPHONES, devprobedlg::OnCaptureDeviceSelected)
    EVT_BUTTON(ID_TEST_MICROPHONE, devprobedlg::OnTestMicrophone)
    EVT_SLIDER(ID_CAPTURE_VOLUME, devprobedlg::OnCaptureVolume)
    EVT_BUTTON(ID_ADVANCED_CAPTURE, devprobedlg::OnAdvancedCapture)
    EVT_CHOICE(ID_SPEAKERS, devprobedlg::OnPlaybackDeviceSelected)
    EVT_BUTTON(ID_PLAY_TEST_SOUND, devprobedlg::OnPlayTestSound)
    EVT_SLIDER(ID_PLAYBACK_VOLUME, devprobedlg::OnPlaybackVolume)
    EVT_BUTTON(ID_ADVANCED_PLAYBACK, devprobedlg::OnAdvancedPlayback)
    EVT_CHECKBOX(ID_PREVIEW_VIDEO_ENABLE, devprobedlg::OnEnableVideo)
    EVT_BUTTON(ID_ENTER, devprobedlg::OnEnterClick)
wxEND_EVENT_TABLE()

devprobedlg::devprobedlg() { Init(); }

devprobedlg::devprobedlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos, const wxSize& size, long style,
                         std::unique_ptr<CDeviceLogic> logic) {
    // Init has to come first: it installs the base logic, and after the move below it would throw
    // away the logic the caller passed in. A null `logic` keeps the base one.
    Init();
    if (logic) m_pLogic = std::move(logic);
    Create(parent, id, caption, pos, size, style);
}

// Members are destroyed in reverse order of declaration: the timer goes first and stops, so it
// cannot fire into a logic object that is already gone.
devprobedlg::~devprobedlg() = default;

// Both constructors pass through here, so m_pLogic is never null and the handlers may call it
// without a check. The timer's id must match the EVT_TIMER entry, or the end of a microphone test
// would not arrive.
void devprobedlg::Init() {
    m_pLogic = std::make_unique<CDeviceLogic>();
    m_nCurrentPage = kPreviewPage;
    m_nDragX = 0;
    m_nDragY = 0;
    m_micTestTimer.SetOwner(this, ID_MIC_TEST_TIMER);
}

bool devprobedlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos, const wxSize& size, long style) {
    // The button handlers skip their events, which lets them travel on. This style stops them at
    // the dialog instead of letting them reach the parent window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();

    // The window takes the size its layout needs, whatever size it was given:
    // the largest of the pages', so that every page fits when it is shown.
    wxSize needed = m_pMainSizer->CalcMin();
    // A sizer gives hidden windows no room, so each page is shown alone and measured in turn.
    // IncTo raises width and height separately: pages needing 320x300 and 350x250 give 350x300,
    // which fits both.
    for (int page = 0; page < kPageCount; ++page) {
        for (int other = 0; other < kPageCount; ++other) PagePanel(other)->Show(other == page);
        needed.IncTo(m_pMainSizer->CalcMin());
    }
    // The measuring loop leaves the last page visible, so the current page is put back before the
    // final layout.
    for (int page = 0; page < kPageCount; ++page) PagePanel(page)->Show(page == m_nCurrentPage);
    SetMinClientSize(needed);
    SetClientSize(needed);
    Layout();
    Centre(wxBOTH);
    return true;
}

void devprobedlg::CreateControls() {
    // The pictures come first because the buttons below take their bitmaps from m_pictures.
    m_pictures = LoadDevprobePictures(v7::common::GetProgramDir());
    SetBackgroundColour(kDialogBackground);

    m_pMainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_pMainSizer);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pMainSizer->Add(top, 0, wxEXPAND, 0);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Meetingdesk A/V Test")), 0,
             wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
    // A spacer with proportion 1 takes the spare width and so pushes the Exit button to the right
    // edge.
    top->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(PictureButton(this, ID_EXIT, m_pictures.exit, _("Exit")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* pageButtons = new wxBoxSizer(wxHORIZONTAL);
    m_pMainSizer->Add(pageButtons, 0, wxEXPAND, 0);
    const struct {
        int id;
        int page;
        wxString tooltip;
    } buttons[] = {
        {ID_PREVIEW_PAGE_BUTTON, kPreviewPage, _("Preview")},
        {ID_VIDEO_PAGE_BUTTON, kVideoCapturePage, _("Adjust Video Capture")},
        {ID_CAPTURE_PAGE_BUTTON, kAudioCapturePage, _("Adjust Audio Capture")},
        {ID_PLAYBACK_PAGE_BUTTON, kAudioPlaybackPage, _("Adjust Audio Playback")},
    };
    // The order of the table is the order on screen, while the picture is picked by page number.
    // With proportion 1 each, the four buttons share the width evenly.
    for (const auto& button : buttons) {
        pageButtons->Add(
            PictureButton(this, button.id, m_pictures.pages[static_cast<size_t>(button.page)],
                          button.tooltip),
            1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }

    m_pages[kVideoCapturePage] = CreateVideoCapturePage();
    m_pages[kAudioCapturePage] = CreateAudioCapturePage();
    m_pages[kAudioPlaybackPage] = CreateAudioPlaybackPage();
    m_pages[kPreviewPage] = CreatePreviewPage();
    // All four panels sit in the main sizer, one after the other. As hidden ones take no room, the
    // single visible panel fills the whole middle of the window.
    for (int page : {kVideoCapturePage, kAudioCapturePage, kAudioPlaybackPage, kPreviewPage}) {
        m_pMainSizer->Add(PagePanel(page), 1, wxEXPAND, 0);
        PagePanel(page)->Show(page == m_nCurrentPage);
    }
    // Must agree with m_nCurrentPage, which is the preview page here: ShowPage returns early for
    // the current page and would not set it.
    m_pPreviewWindow = m_pPreviewArea;

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    m_pMainSizer->Add(bottom, 0, wxEXPAND, 0);
    auto* enter = PictureButton(this, ID_ENTER, m_pictures.enter, _("Enter Conference Room"));
    enter->SetDefault();
    bottom->Add(enter, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_pDontShowAgain =
        new wxCheckBox(this, ID_DONT_SHOW_AGAIN, _("Don't show this dialog next time"));
    // Holds only until OnInitDialog sets the box from the loaded settings.
    m_pDontShowAgain->SetValue(true);
    m_pMainSizer->Add(m_pDontShowAgain, 0, wxALL, 5);

    enter->SetFocus();
    // Only shows the capture volume: the system's mixer sets it.
    FindWindow(ID_CAPTURE_VOLUME)->Disable();
}

wxPanel* devprobedlg::CreateVideoCapturePage() {
    wxPanel* page = ::PagePanel(this, ID_VIDEO_PAGE, *wxWHITE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(column);
    column->Add(
        SignAndChoiceRow(page, ID_VIDEO_SIGN, m_pictures.small[kSmallVideoSign], ID_CAMERAS), 0,
        wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 1, wxEXPAND, 0);
    m_pVideoPreviewArea = PreviewArea(page, ID_VIDEO_PREVIEW_AREA, wxSize(240, 180));
    row->Add(m_pVideoPreviewArea, 1, wxEXPAND | wxALL, 5);
    // Kept in a member because ShowPage lays this column out again after showing or hiding "Select
    // Input".
    m_pVideoButtonColumn = new wxBoxSizer(wxVERTICAL);
    row->Add(m_pVideoButtonColumn, 0, wxEXPAND, 0);
    m_pSelectInput =
        PictureButton(page, ID_SELECT_INPUT, m_pictures.small[kSmallSettings], _("Select Input"));
    m_pVideoButtonColumn->Add(m_pSelectInput, 0, wxALL, 5);
    m_pVideoButtonColumn->Add(
        PictureButton(page, ID_VIDEO_SETTING, m_pictures.small[kSmallSettings], _("Video Setting")),
        0, wxALL, 5);

    // SaveSettings reads m_pPreviewVideoEnable, not this box, so a choice made here is saved only
    // once it stands in that box too.
    auto* enable = new wxCheckBox(page, ID_VIDEO_ENABLE, _("Enable Video"));
    enable->SetValue(true);
    column->Add(enable, 0, wxEXPAND | wxALL, 5);
    return page;
}

wxPanel* devprobedlg::CreateAudioCapturePage() {
    wxPanel* page = ::PagePanel(this, ID_CAPTURE_PAGE, *wxWHITE);
    wxBoxSizer* column =
        AudioPageColumn(page, ID_CAPTURE_SIGN, m_pictures.small[kSmallCaptureSign], ID_MICROPHONES);
    column->Add(Line(page), 0, wxEXPAND | wxALL, 5);

    auto* testRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(testRow, 0, wxEXPAND, 0);
    testRow->Add(PictureButton(page, ID_TEST_MICROPHONE, m_pictures.small[kSmallStart],
                               _("Test Microphone"), m_pictures.small[kSmallStartDisabled]),
                 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    testRow->Add(texts, 1, wxALIGN_CENTER_VERTICAL, 0);
    m_pMicTestInstruction =
        new wxStaticText(page, wxID_STATIC, _("Please click test button and read following:"));
    texts->Add(m_pMicTestInstruction, 0, wxEXPAND | wxALL, 5);
    auto* sentence = new wxStaticText(page, wxID_STATIC, _("I am testing microphone"));
    // Kept for MicTestSentence(), through which code outside the dialog reaches the text.
    m_pMicTestSentence = sentence;
    sentence->SetForegroundColour(kTestSentenceColour);
    // Where Tahoma is not installed, the swiss family lets the toolkit choose another sans-serif
    // face.
    sentence->SetFont(
        wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
    texts->Add(sentence, 0, wxEXPAND | wxALL, 5);

    AddVolumeControls(
        page, column, ID_CAPTURE_VOLUME, ID_ADVANCED_CAPTURE, _("Advanced Audio Capture Settings"),
        ID_CAPTURE_METER,
        _("Please adjust the microphone volume control to get proper audio input level"));
    return page;
}

wxPanel* devprobedlg::CreateAudioPlaybackPage() {
    wxPanel* page = ::PagePanel(this, ID_PLAYBACK_PAGE, *wxWHITE);
    wxBoxSizer* column =
        AudioPageColumn(page, ID_PLAYBACK_SIGN, m_pictures.small[kSmallPlaybackSign], ID_SPEAKERS);
    column->Add(Line(page), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    column->Add(5, 5, 0, 0, 0);
    column->Add(PictureButton(page, ID_PLAY_TEST_SOUND, m_pictures.small[kSmallStart],
                              _("Play Test Sound"), m_pictures.small[kSmallStartDisabled]),
                0, wxALL, 5);

    // The helper builds both sliders enabled and CreateControls disables the capture one alone, so
    // this one can be dragged and sends its events to OnPlaybackVolume.
    AddVolumeControls(page, column, ID_PLAYBACK_VOLUME, ID_ADVANCED_PLAYBACK,
                      _("Advanced Audio Playback Settings"), ID_PLAYBACK_METER,
                      _("Please adjust speakers volume control to get proper audio playback"));
    return page;
}

// The lower part of both audio pages: the volume slider with the button of the
// system's volume panel, the level meter, a line and the adjustment hint.
void devprobedlg::AddVolumeControls(wxPanel* page, wxBoxSizer* column, int sliderId, int advancedId,
                                    const wxString& advancedTooltip, int meterId,
                                    const wxString& hint) {
    auto* volumeRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(volumeRow, 0, wxEXPAND, 0);
    // The 0 is just a starting position in the range 0 to 100; this class never sets the slider to
    // a real volume.
    volumeRow->Add(
        new wxSlider(page, sliderId, 0, 0, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL),
        1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
    volumeRow->Add(PictureButton(page, advancedId, m_pictures.small[kSmallSettings],
                                 advancedTooltip, m_pictures.small[kSmallSettingsDisabled]),
                   0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(Meter(page, meterId), 0, wxEXPAND | wxALL, 5);
    column->Add(5, 5, 0, 0, 0);
    column->Add(Line(page), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    column->Add(Hint(page, hint), 0, wxEXPAND | wxALL, 5);
}

wxPanel* devprobedlg::CreatePreviewPage() {
    wxPanel* page = ::PagePanel(this, ID_PREVIEW_PAGE, kDialogBackground);
    auto* column = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(column);
    m_pPreviewArea = PreviewArea(page, ID_PREVIEW_AREA, wxSize(320, 240));
    column->Add(m_pPreviewArea, 1, wxEXPAND, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxEXPAND | wxALL, 5);
    m_pPreviewVideoEnable = new wxCheckBox(page, ID_PREVIEW_VIDEO_ENABLE, _("Enable Video"));
    m_pPreviewVideoEnable->SetValue(true);
    // Set explicitly, because a check box may paint a background of its own that would stand out
    // from the grey page.
    m_pPreviewVideoEnable->SetBackgroundColour(kDialogBackground);
    row->Add(m_pPreviewVideoEnable, 0, wxALIGN_CENTER_VERTICAL, 0);
    row->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(Meter(page, ID_PREVIEW_METER), 1, wxALIGN_CENTER_VERTICAL, 0);
    return page;
}

// Works in a fixed order: stop what belongs to the page being left, switch m_nCurrentPage, prepare
// the devices for the new page, and only then show its panel. The valid numbers are 0 to 3; the
// others, and the page already shown, return before anything is touched.
void devprobedlg::ShowPage(int page) {
    if (page == m_nCurrentPage || page < 0 || page >= kPageCount) return;
    // Has to run while m_nCurrentPage still names the page being left; after the switch below, a
    // microphone test would go on unnoticed.
    if (m_nCurrentPage == kAudioCapturePage) m_pLogic->ToggleMicTest(false);
    for (wxPanel* panel : m_pages) panel->Hide();
    m_nCurrentPage = page;
    // The test sound belongs to the playback page alone, so a switch to one of the other three
    // ends it.
    if (page != kAudioPlaybackPage && m_pLogic->IsOutputStarted()) m_pLogic->StopTestSound();

    switch (page) {
        case kPreviewPage:
            // The target is set before MovePreview, so that GetPreviewWindow already returns the
            // new area when the preview moves. The video page keeps the same order.
            m_pPreviewWindow = m_pPreviewArea;
            if (m_pLogic->IsPreviewRunning()) m_pLogic->MovePreview();
            // The audio capture page stops metering and this page starts it again. Going from
            // capture to video or playback does not restart it here, so metering may or may not be
            // running on arrival; the check avoids a second start.
            if (!m_pLogic->IsMeteringRunning()) m_pLogic->StartMetering();
            break;
        case kVideoCapturePage: {
            m_pPreviewWindow = m_pVideoPreviewArea;
            const bool previewRuns = m_pLogic->IsPreviewRunning();
            if (previewRuns) m_pLogic->MovePreview();
            // The button shows only while a preview runs on a camera with a crossbar. The Layout
            // call then closes or opens its gap, so that "Video Setting" moves up or down.
            m_pSelectInput->Show(previewRuns && m_pLogic->SelectedCameraHasCrossbar());
            m_pVideoButtonColumn->Layout();
            break;
        }
        case kAudioCapturePage:
            // The microphone test has this page to itself: metering stops on entry, and leaving
            // the page ends the test.
            m_pLogic->StopMetering();
            break;
        case kAudioPlaybackPage:
            m_pLogic->UpdateTestSoundUi();
            break;
        default:
            break;
    }

    PagePanel(page)->Show();
    PagePanel(page)->Layout();
    // The main sizer passed over this panel while it was hidden, so the panel gets its share of
    // the window only with this call.
    m_pMainSizer->Layout();
    Refresh(true);
}

bool devprobedlg::LoadSettings() {
    std::string error;
    const DeviceSettingsRead read =
        LoadDeviceSettings(ProfileConfigPath(general_ini::kFileName), m_settings, &error);
    // Only an unreadable file is logged. Any other result but kRead returns false without a
    // message, and OnInitDialog carries on with m_settings in either case.
    if (read == DeviceSettingsRead::kUnreadable) {
        V7_LOG_ERROR("devprobe", "the device settings were not read: %s", error.c_str());
    }
    return read == DeviceSettingsRead::kRead;
}

void devprobedlg::SaveSettings(bool showAVWizard) {
    // The box is the opposite of the setting: ticked means bShowAVWizard is false. m_settings
    // takes the value at every ending, but the argument `showAVWizard` decides whether it is
    // written.
    m_settings.bShowAVWizard = !m_pDontShowAgain->GetValue();
    // Without a camera the box says nothing about the user's wish, so the stored bVideoDisabled
    // stays. With one, an unticked box gives true.
    if (m_pLogic->CameraCount() >= 1)
        m_settings.bVideoDisabled = !m_pPreviewVideoEnable->GetValue();
    // An empty result leaves the stored name and id alone, here and for the two audio devices
    // below. A headset that is unplugged today is thus not forgotten by the settings.
    if (const std::optional<SelectedDevice> camera = m_pLogic->SelectedCamera()) {
        m_settings.strVideoCaptureDeviceName = camera->strName;
        m_settings.strVideoCaptureDeviceIDString = camera->strId;
    }
    if (const std::optional<SelectedDevice> microphone = m_pLogic->SelectedMicrophone()) {
        m_settings.strAudioCaptureDeviceName = microphone->strName;
        m_settings.strAudioCaptureDeviceIDString = microphone->strId;
    }
    if (const std::optional<SelectedDevice> speaker = m_pLogic->SelectedSpeaker()) {
        m_settings.strAudioPlaybackDeviceName = speaker->strName;
        m_settings.strAudioPlaybackDeviceIDString = speaker->strId;
    }
    std::string error;
    if (!SaveDeviceSettings(ProfileConfigPath(general_ini::kFileName), m_settings, showAVWizard,
                            &error)) {
        V7_LOG_ERROR("devprobe", "the device settings were not saved: %s", error.c_str());
    }
}

void devprobedlg::Finish(int code, bool showAVWizard) {
    // A second ending queued behind the first (a double click, a close
    // request) changes neither the settings nor the result.
    if (m_bEnded) return;
    // Set before the work below, so that an ending that arrives while the devices stop or the
    // settings are saved is turned away as well.
    m_bEnded = true;
    // SaveSettings asks the logic for the selected devices after this call, so StopDevices must
    // leave the selections and the camera count in place.
    m_pLogic->StopDevices();
    SaveSettings(showAVWizard);
    // EndModal is allowed only while ShowModal runs. A wizard opened with Show is hidden instead,
    // and its caller finds the code through GetReturnCode. Neither branch destroys the window.
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

void devprobedlg::OnInitDialog(wxInitDialogEvent& event) {
    // The toolkit initialises a dialog each time it is shown; a minimised
    // wizard brought back shows it again.
    if (m_bInitialised) {
        // Running the rest again would replace the user's unsaved choices with the stored ones and
        // start the device logic a second time. Skipping still lets the toolkit do its own work.
        event.Skip();
        return;
    }
    m_bInitialised = true;
    // The settings are loaded before the logic gets the dialog, so that it finds the stored
    // devices in Settings(). A failed load does not stop the wizard.
    LoadSettings();
    m_pDontShowAgain->SetValue(!m_settings.bShowAVWizard);
    m_pLogic->OnInitDialog(*this);
    event.Skip();
}

// The event is not skipped, so the toolkit's default close handling does not follow; Finish alone
// ends the dialog.
void devprobedlg::OnCloseWindow(wxCloseEvent&) { Finish(wxID_CANCEL, false); }

void devprobedlg::OnEnterClick(wxCommandEvent& event) {
    Finish(wxID_OK, true);
    event.Skip();
}

void devprobedlg::OnExitClick(wxCommandEvent& event) {
    Finish(wxID_CANCEL, false);
    event.Skip();
}

void devprobedlg::OnPageButton(wxCommandEvent& event) { ShowPage(PageOfButton(event.GetId())); }

// The window has no caption: it is moved by dragging its own background.
// Mouse events over the pages and controls go to them, not here.
void devprobedlg::OnLeftDown(wxMouseEvent& event) {
    // With the mouse captured, motion events keep coming when a quick drag takes the pointer
    // outside the window. The check avoids a second capture that the single release in OnLeftUp
    // would not undo.
    if (!HasCapture()) CaptureMouse();
    // Remembers where in the window it was gripped. With the pointer at (500, 300) and the window
    // at (420, 280) the offset is (80, 20); when the pointer reaches (510, 305), OnMotion moves
    // the window to (430, 285).
    const wxPoint offset = wxGetMousePosition() - GetPosition();
    m_nDragX = offset.x;
    m_nDragY = offset.y;
    event.Skip();
}

void devprobedlg::OnMotion(wxMouseEvent& event) {
    // HasCapture ties the move to a press that began on this background. Once the capture is lost
    // it is false, so the window stops following even if the button is still down.
    if (event.Dragging() && event.LeftIsDown() && HasCapture()) {
        Move(wxGetMousePosition() - wxPoint(m_nDragX, m_nDragY));
    }
    event.Skip();
}

void devprobedlg::OnLeftUp(wxMouseEvent& event) {
    // Releasing without holding the capture is an error in the toolkit, and the capture may be
    // gone by now or never have been taken here.
    if (HasCapture()) ReleaseMouse();
    event.Skip();
}

// Another window took the pointer (a menu, a grab): the drag ends.
void devprobedlg::OnCaptureLost(wxMouseCaptureLostEvent&) {}

// This class never starts the timer itself; it is reached through MicTestTimer(), and its expiry
// comes back here by the id set in Init.
void devprobedlg::OnMicTestTimeout(wxTimerEvent& event) { m_pLogic->OnMicTestTimeout(event); }

// Each device control hands its event to the device logic and lets it go on
// to the toolkit's default processing.
#define V7_FORWARD_TO_LOGIC(Handler)                   \
    void devprobedlg::Handler(wxCommandEvent& event) { \
        m_pLogic->Handler(event);                      \
        event.Skip();                                  \
    }
// The macro uses one name for both sides, so each handler must be called the same in CDeviceLogic.
// A new device control needs that method, a declaration in the class, an entry in the event table
// and a line here.
V7_FORWARD_TO_LOGIC(OnVideoDeviceSelected)
V7_FORWARD_TO_LOGIC(OnSelectInput)
V7_FORWARD_TO_LOGIC(OnVideoSetting)
V7_FORWARD_TO_LOGIC(OnEnableVideo)
V7_FORWARD_TO_LOGIC(OnCaptureDeviceSelected)
V7_FORWARD_TO_LOGIC(OnTestMicrophone)
V7_FORWARD_TO_LOGIC(OnCaptureVolume)
V7_FORWARD_TO_LOGIC(OnAdvancedCapture)
V7_FORWARD_TO_LOGIC(OnPlaybackDeviceSelected)
V7_FORWARD_TO_LOGIC(OnPlayTestSound)
V7_FORWARD_TO_LOGIC(OnPlaybackVolume)
V7_FORWARD_TO_LOGIC(OnAdvancedPlayback)
#undef V7_FORWARD_TO_LOGIC
