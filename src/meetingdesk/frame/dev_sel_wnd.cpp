/*
 * Lists the engine's cameras and microphones in choices, works out which picture sizes suit the
 * selected camera, and on Ok turns the selection into one start record for the engine. Create must
 * run before Show, because Show fills controls that BuildControls makes. LoadDevices fills the two
 * device vectors, and the choices refer back to them by index. TakeSelectedVideo, FillQuality and
 * RunOk copy the picked records into m_chosenVideo and m_chosenAudio, so BuildStartRecord no
 * longer depends on the controls. VideoDeviceUseList is shared with other code: loading the
 * cameras drops its kind 1 entry and Ok adds a new one.
 */
#include "dev_sel_wnd.h"

#include <wx/statbox.h>

#include <cstring>

#include "logic/core/conf_config.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/misc_panel_model.h"
#include "logic/ui_frame_helper.h"
#include "logic/user_collection.h"
#include "logic/video_device_use_list.h"
#include "logic/view_model.h"
#include "popups/log_engine.h"

namespace {

// Source name passed with the log lines written here.
constexpr char kSource[] = "./dev_sel_wnd";
// More devices than any machine has: a count from the engine beyond it is not believed.
constexpr int32_t kMaxDevices = 256;

// One selectable picture size. The text is both what the user sees and the key by which RunOk
// finds the row again, so the texts must stay unique.
struct QualityEntry {
    const char* text;
    int width;
    int height;
    int kbps;
};
// Kept in ascending order: FillQuality appends the rows as they stand and preselects the second
// one that fits, so a new order would change the default size.
constexpr QualityEntry kQualities[] = {
    {"320x240", 320, 240, 128}, {"480x360", 480, 360, 256}, {"640x480", 640, 480, 384},
    {"800x600", 800, 600, 512}, {"960x720", 960, 720, 768}, {"1280x720", 1280, 720, 1024},
};

// Reads a fixed UTF-16 field of count units that may lack a terminator: the search stops at the
// first NUL or at the end of the field. The converter takes a length in bytes, hence the doubling;
// a 5-unit name is passed as 10 bytes.
wxString TextOf(const char16_t* area, size_t count) {
    const size_t length = static_cast<size_t>(std::find(area, area + count, u'\0') - area);
    return wxString(reinterpret_cast<const char*>(area), wxMBConvUTF16(), length * 2);
}

// A size packs the width in the low 16 bits and the height in the high 16 bits. For 0x01E00280
// this gives 0x280 = 640 here and 0x1E0 = 480 from HeightOf.
int WidthOf(int32_t size) { return size & 0xFFFF; }
int HeightOf(int32_t size) { return (size >> 16) & 0xFFFF; }

}  // namespace

// Puts the values back to their defaults before the window is made, so the result reads as Cancel
// until Ok is pressed. Returns false, with no controls built, when the base window can't be
// created.
bool wxDevSelWnd::Create(wxWindow* parent) {
    m_nWidth = m_nHeight = 0;
    m_nBitRate = 128;
    m_nFrameRate = 15;
    m_nFixed16 = 16;
    m_bAudioLoaded = m_bVideoLoaded = false;
    m_nResult = kResultCancel;
    if (!wxFlyWindow::Create(parent, wxID_ANY, _("Select A/V Devices"), wxDefaultPosition,
                             wxDefaultSize,
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW |
                                 wxTAB_TRAVERSAL | wxSTAY_ON_TOP,
                             "wxDevSelWnd")) {
        wxFAIL_MSG(
            "wxFlyWindow::Create(parent, wxID_ANY, _(\"Select A/V Devices\"), wxDefaultPosition, "
            "wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxTAB_TRAVERSAL "
            "| wxSTAY_ON_TOP, \"wxDevSelWnd\")");
        return false;
    }
    BuildControls();
    SetClientSize(400, 360);
    // The last two arguments are an id range. It covers both buttons because ID_OK and ID_CANCEL
    // are consecutive, 17500 and 17501; an id placed outside that range would need its own Bind.
    Bind(wxEVT_BUTTON, &wxDevSelWnd::OnButton, this, ID_OK, ID_CANCEL);
    // Bound on the choice itself, so it has to follow BuildControls, which creates it.
    m_pVideoChoice->Bind(wxEVT_CHOICE, &wxDevSelWnd::OnVideoChoice, this);
    return true;
}

// Builds the controls under one panel. The two lambdas add to the grid as they create, so the
// order of the calls is the layout: the grid has two columns, and a label must be followed by its
// choice.
void wxDevSelWnd::BuildControls() {
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxTAB_TRAVERSAL);
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pBox = new wxStaticBoxSizer(wxVERTICAL, m_pPanel, _("Select Devices"));
    m_pGrid = new wxFlexGridSizer(2, 5, 5);
    // Column 1 is the second one, so extra width goes to the choices and not to the labels.
    m_pGrid->AddGrowableCol(1);
    auto label = [&](const wxString& text) {
        auto* control =
            new wxStaticText(m_pBox->GetStaticBox(), wxID_ANY, text, wxDefaultPosition,
                             wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        m_pGrid->Add(control, 0, wxALIGN_CENTER_VERTICAL);
        return control;
    };
    auto choice = [&] {
        auto* control = new wxChoice(m_pBox->GetStaticBox(), wxID_ANY);
        m_pGrid->Add(control, 1, wxEXPAND);
        return control;
    };
    m_pVideoLabel = label(_("Video:"));
    m_pVideoChoice = choice();
    m_pAudioLabel = label(_("Audio:"));
    m_pAudioChoice = choice();
    m_pQualityLabel = label(_("Quality:"));
    m_pQualityChoice = choice();
    // The label and the choice are hidden together so that no half row shows. The hidden choice
    // still has to exist: LoadAudioDevices selects its first item and RunOk reads that selection.
    m_pAudioLabel->Hide();
    m_pAudioChoice->Hide();
    m_pBox->Add(m_pGrid, 1, wxEXPAND | wxALL, 5);
    m_pSizer->Add(m_pBox, 1, wxEXPAND | wxALL, 5);
    m_pButtonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pOk = new wxButton(m_pPanel, ID_OK, _("Ok"));
    m_pCancel = new wxButton(m_pPanel, ID_CANCEL, _("Cancel"));
    m_pButtonSizer->Add(m_pOk, 0, wxALL, 5);
    m_pButtonSizer->Add(m_pCancel, 0, wxALL, 5);
    m_pSizer->Add(m_pButtonSizer, 0, wxALIGN_RIGHT);
    m_pPanel->SetSizer(m_pSizer);
    m_pSizer->Fit(m_pPanel);
}

// Reloads the devices at each showing, so a camera plugged in since the last time appears. The
// order matters: the quality list depends on the selected camera, which depends on the loaded
// list.
bool wxDevSelWnd::Show(bool show) {
    if (show) {
        CentreOnParent(wxBOTH);
        LoadVideoDevices();
        LoadAudioDevices();
        if (m_pVideoChoice->GetSelection() != wxNOT_FOUND) {
            TakeSelectedVideo();
            FillQuality();
        } else {
            // No camera: no sizes of the one there was last time.
            m_pQualityChoice->Clear();
        }
    } else {
        ClearChoices();
    }
    // The parent is disabled while this window is up, which makes it behave like a modal dialog
    // without a loop of its own. Each Show(true) therefore needs a matching Show(false), or the
    // parent stays disabled.
    if (wxWindow* parent = GetParent())
        parent->Enable(!show);
    else
        wxFAIL_MSG("m_parent");
    return wxFlyWindow::Show(show);
}

// Empties the two device choices but keeps the device vectors and the chosen records.
void wxDevSelWnd::ClearChoices() {
    m_pVideoChoice->Clear();
    m_pAudioChoice->Clear();
}

// Asks the engine twice: first with a null buffer to learn the count, then with a buffer of that
// size. The records are swapped in at the very end, so on any failure the caller's vector keeps
// its earlier content.
bool wxDevSelWnd::LoadDevices(bool video, std::vector<DeviceInfoRecord>& records) {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    if (media == nullptr) return false;
    auto list = [&](DeviceInfoRecord* out, int32_t* count) {
        return video ? media->GetVideoDevices(out, count) : media->GetCaptureDevices(out, count);
    };
    int32_t count = 0;
    if (!list(nullptr, &count)) return false;
    // The test comes before the cast to size_t below, where a negative count would turn into a
    // huge allocation.
    if (count < 0 || count > kMaxDevices) {
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "device count %d refused", count);
        return false;
    }
    std::vector<DeviceInfoRecord> fresh(static_cast<size_t>(count));
    // Zeroed so that a field the engine leaves alone reads as an empty string or 0.
    for (DeviceInfoRecord& record : fresh) std::memset(&record, 0, sizeof record);
    int32_t filled = count;
    if (count > 0 && !list(fresh.data(), &filled)) return false;
    // The second call may report another number than the first. With a count of 3, a filled value
    // of 2 keeps 2 records, 5 keeps 3 and -1 keeps none.
    fresh.resize(static_cast<size_t>(std::max(0, std::min(filled, count))));
    records.swap(fresh);
    return true;
}

void wxDevSelWnd::LoadVideoDevices() {
    if (ConfUIModelMediator::Instance()->GetMedia() == nullptr) return;
    if (!LoadDevices(true, m_videoDevices)) return;
    // Done after a successful load, so a failed one leaves the use list as it was. RunOk adds the
    // entry for the new choice.
    VideoDeviceUseList::Instance()->RemoveKind(1);
    m_pVideoChoice->Clear();
    for (size_t i = 0; i < m_videoDevices.size(); ++i)
        m_pVideoChoice->Append(TextOf(m_videoDevices[i].name, 512), reinterpret_cast<void*>(i));
    // Ok is enabled only when there is a camera to pick, and the first one is preselected.
    if (m_pVideoChoice->GetCount() > 0) {
        m_pOk->Enable(true);
        m_pVideoChoice->SetSelection(0);
        m_bVideoLoaded = true;
    } else {
        m_pOk->Enable(false);
    }
}

// Fills the hidden audio choice and selects its first item, which is how the microphone gets
// chosen without the user.
void wxDevSelWnd::LoadAudioDevices() {
    if (ConfUIModelMediator::Instance()->GetMedia() == nullptr) return;
    if (!LoadDevices(false, m_audioDevices)) return;
    const wxString playback =
        meetingdesk::ConfigHolder::Instance()->GetGeneral().GetAudioPlaybackDeviceId();
    m_pAudioChoice->Clear();
    for (size_t i = 0; i < m_audioDevices.size(); ++i) {
        // Skips the capture device whose id equals the configured playback device. From here on,
        // positions in the choice and in the vector can differ: if device 1 of 0, 1, 2 is skipped,
        // item 1 carries index 2. That is why the index travels as client data.
        if (TextOf(m_audioDevices[i].id, 512) == playback) continue;
        m_pAudioChoice->Append(TextOf(m_audioDevices[i].name, 512), reinterpret_cast<void*>(i));
    }
    if (m_pAudioChoice->GetCount() > 0) {
        m_pAudioChoice->SetSelection(0);
        m_bAudioLoaded = true;
    }
}

// Copies the whole record, so the choice and the vector may change afterwards. With no selection,
// or an index beyond the vector, the earlier m_chosenVideo stays.
void wxDevSelWnd::TakeSelectedVideo() {
    const int selection = m_pVideoChoice->GetSelection();
    if (selection == wxNOT_FOUND) return;
    const auto index = reinterpret_cast<size_t>(m_pVideoChoice->GetClientData(selection));
    if (index < m_videoDevices.size()) m_chosenVideo = m_videoDevices[index];
}

// The caller sets the outputs to usable defaults first, as FillQuality and RunOk do with 128 kbps
// and 15 fps. A view other than the four listed is looked up as 10304.
void wxDevSelWnd::GetSecondVideoParams(int32_t* size, int* kbps, int* fps) {
    int view = ConfStateHolder::Instance()->GetViewId();
    if (view != 10301 && view != 10302 && view != 10303 && view != 10304) view = 10304;
    ConfCommandDistributor distributor;
    distributor.GetSlideLayoutVideoParams(
        view, meetingdesk::ConfigHolder::Instance()->GetSession().GetVideoQuality(), size, kbps,
        fps);
}

// Narrows the size in steps: the configured quality gives a start value, the view's parameters may
// replace it, and the camera's supported sizes settle it. The list is cleared first, so every
// early return leaves it empty.
void wxDevSelWnd::FillQuality() {
    m_pQualityChoice->Clear();
    int32_t size = UIFrameHelper::CaptureSizeFromIndex(
        meetingdesk::ConfigHolder::Instance()->GetVideoQuality());
    int kbps = 128;
    int fps = 15;
    GetSecondVideoParams(&size, &kbps, &fps);
    const int selection = m_pVideoChoice->GetSelection();
    if (selection == wxNOT_FOUND) return;
    const auto index = reinterpret_cast<size_t>(m_pVideoChoice->GetClientData(selection));
    if (index >= m_videoDevices.size()) return;
    // A copy goes to SnapToSupportedSize, which takes a non-const pointer, so the stored record
    // stays as the engine reported it.
    DeviceInfoRecord device = m_videoDevices[index];
    ConfCommandDistributor distributor;
    if (!distributor.SnapToSupportedSize(&size, &device)) return;
    m_chosenVideo = m_videoDevices[index];
    // Both dimensions must fit. A settled size of 640x480 offers 320x240, 480x360 and 640x480, and
    // 480x360 is preselected; at 320x240 a single row is left and gets selected.
    for (const QualityEntry& entry : kQualities)
        if (entry.width <= WidthOf(size) && entry.height <= HeightOf(size))
            m_pQualityChoice->Append(entry.text);
    if (m_pQualityChoice->GetCount() >= 2)
        m_pQualityChoice->SetSelection(1);
    else if (m_pQualityChoice->GetCount() == 1)
        m_pQualityChoice->SetSelection(0);
}

void wxDevSelWnd::OnVideoChoice(wxCommandEvent& /*event*/) {
    if (m_pVideoChoice->GetSelection() == wxNOT_FOUND) {
        m_pQualityChoice->Clear();
        return;
    }
    TakeSelectedVideo();
    FillQuality();
}

// The result is stored before Dismiss, so it can already be read while the window goes away.
void wxDevSelWnd::OnButton(wxCommandEvent& event) {
    if (event.GetId() == ID_OK) {
        RunOk();
    } else if (event.GetId() == ID_CANCEL) {
        m_nResult = kResultCancel;
        Dismiss();
    }
    event.Skip();
}

// The record is zeroed first, so whatever is not assigned below reaches the engine as 0. The frame
// rate and m_nFixed16 keep the values set in Create, while size and bit rate come from RunOk.
SecondVideoStartParams wxDevSelWnd::BuildStartRecord() const {
    SecondVideoStartParams record;
    std::memset(&record, 0, sizeof record);
    record.kind = 1;
    record.video = m_chosenVideo;
    record.audio = m_chosenAudio;
    record.fps = m_nFrameRate;
    record.width = m_nWidth;
    record.height = m_nHeight;
    record.kbps = m_nBitRate;
    record.fixed16 = m_nFixed16;
    record.audioListLoaded = m_bAudioLoaded ? 1 : 0;
    record.videoListLoaded = m_bVideoLoaded ? 1 : 0;
    record.hwEncodeCaps = ConfStateHolder::Instance()->GetHwEncodeCaps();
    return record;
}

// Reads the controls first, then dismisses, then talks to the engine. The reading must come first
// because hiding through Show(false) empties the device choices.
void wxDevSelWnd::RunOk() {
    if (m_bVideoLoaded) {
        TakeSelectedVideo();
        const int audio = m_pAudioChoice->GetSelection();
        if (audio != wxNOT_FOUND) {
            const auto index = reinterpret_cast<size_t>(m_pAudioChoice->GetClientData(audio));
            if (index < m_audioDevices.size()) m_chosenAudio = m_audioDevices[index];
        }
        const wxString quality = m_pQualityChoice->GetStringSelection();
        for (const QualityEntry& entry : kQualities) {
            if (quality != entry.text) continue;
            m_nWidth = entry.width;
            m_nHeight = entry.height;
            m_nBitRate = entry.kbps;
            // For 640x480 the table's rate is an upper limit: view parameters of 256 kbps give
            // 256, and 1024 kbps give 384. The other sizes use the table's rate as it stands.
            if (entry.width == 640 && entry.height == 480) {
                int32_t size = UIFrameHelper::PackSize(480, 640);
                int kbps = 128;
                int fps = 15;
                GetSecondVideoParams(&size, &kbps, &fps);
                m_nBitRate = std::min(384, kbps);
            }
        }
    }
    // kResultOk tells that Ok was pressed, not that the video started: the return below for a
    // missing command comes after it.
    m_nResult = kResultOk;
    Dismiss();
    const SecondVideoStartParams record = BuildStartRecord();
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    IConferenceCommand* command = mediator->GetCommand();
    if (command == nullptr) return;
    if (IViewModel* frame = mediator->GetModel(kFrameModelId)) {
        std::shared_ptr<IUser> self = frame->GetSelf();
        // A missing self user is treated like one who is not presenter, so the role is requested
        // in both cases.
        if (!(self && self->IsPresenter())) {
            if (auto* model = dynamic_cast<AbsViewModel*>(frame)) model->RequestPresenter();
        }
        ConfStateHolder* state = ConfStateHolder::Instance();
        // The share is stopped only if it is the local user's own; the id comparison leaves
        // somebody else's share running.
        if (state->m_nLocalScreenShareState == 2 &&
            state->GetScreenShareUserId() == frame->GetSelfId()) {
            if (auto* misc = dynamic_cast<MiscPanelModel*>(mediator->GetModel(kMiscPanelModelId)))
                misc->StopScreenShare();
        }
    }
    const wxString id = TextOf(m_chosenVideo.id, 512);
    // The entry is added before the start command, so the use list already names the camera when
    // the engine gets the request.
    VideoDeviceUseList::Instance()->Add(std::make_unique<VideoDeviceUseEntry>(1, id));
    command->StartSecondVideo(&record);
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetSecondVideoCaptureDeviceId(id);
    ClearChoices();
}
