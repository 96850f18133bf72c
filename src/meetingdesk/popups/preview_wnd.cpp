#include "preview_wnd.h"

#include <wx/statline.h>

#include "bitmap_buttons.h"
#include "hor_slider.h"
#include "progress.h"
#include "program_folder.h"
#include "native_window.h"

namespace {

wxBitmap Picture(const char* name) {
    wxBitmap bitmap;
    bitmap.LoadFile(GetConferenceImageFolder() + name, wxBITMAP_TYPE_PNG);
    return bitmap;
}

// A button is a quarter of its strip wide and as high as the strip.
wxSize FrameSize(const wxBitmap& strip) {
    return strip.IsOk() ? wxSize(strip.GetWidth() / 4, strip.GetHeight()) : wxDefaultSize;
}

}  // namespace

wxPreviewWnd::wxPreviewWnd(wxWindow* owner) {
    if (!Create(owner)) wxFAIL_MSG("Create(parent)");
}

wxPreviewWnd::~wxPreviewWnd() {
    if (m_pTitle) m_pTitle->Unbind(wxEVT_LEFT_DCLICK, &wxPreviewWnd::OnTitleDoubleClick, this);
}

bool wxPreviewWnd::Create(wxWindow* owner) {
    if (!wxFlyWindow::Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP, "wxPreviewWnd")) {
        wxFAIL_MSG(
            "wxFlyWindow::Create(NULL, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, "
            "wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP, \"wxPreviewWnd\")");
        return false;
    }
    m_pOwner = owner;
    BuildControls();
    Bind(wxEVT_BUTTON, &wxPreviewWnd::OnControl, this, ID_CLOSE);
    Bind(wxEVT_TOGGLEBUTTON, &wxPreviewWnd::OnControl, this, ID_SPEAKER_MUTE, ID_VIDEO_SEND);
    Bind(wxEVT_BUTTON, &wxPreviewWnd::OnControl, this, ID_AUDIO_SETTING, ID_VIDEO_SETTING);
    m_pTitle->Bind(wxEVT_LEFT_DCLICK, &wxPreviewWnd::OnTitleDoubleClick, this);
    Bind(wxEVT_COMMAND_SLIDER_UPDATED, &wxPreviewWnd::OnSlider, this, ID_SPEAKER_VOLUME);
    Bind(wxEVT_COMMAND_SLIDER_UPDATED, &wxPreviewWnd::OnSlider, this, ID_MIC_VOLUME);
    return true;
}

void wxPreviewWnd::BuildControls() {
    m_pMain = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                          "wxPreviewWnd::Main");
    m_pSizer = new wxBoxSizer(wxVERTICAL);

    m_pTitleSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pTitle = new wxStaticText(m_pMain, wxID_ANY, _("Preview"), wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL);
    m_pTitleSizer->Add(m_pTitle, 1, wxTOP | wxBOTTOM | wxLEFT | wxALIGN_CENTER_VERTICAL, 2);
    const wxBitmap close = Picture("button/close.png");
    m_pClose = new wxBitmapButtonEx(m_pMain, ID_CLOSE, close, wxDefaultPosition, FrameSize(close),
                                    kImageButtonStyle);
    m_pClose->SetToolTip(_("Close Window"));
    m_pTitleSizer->Add(m_pClose, 0, wxTOP | wxBOTTOM | wxRIGHT, 2);
    m_pSizer->Add(m_pTitleSizer, 0, wxEXPAND);

    m_pRenderer = new wxPanel(m_pMain, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                              "wxPreviewWnd::Renderer");
    m_pRenderer->SetMinSize(wxSize(240, 180));
    m_pRenderer->SetBackgroundColour(*wxBLACK);
    m_pSizer->Add(m_pRenderer, 1, wxEXPAND);

    m_pAudioScale =
        new wxProgress(m_pMain, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 12), wxGA_HORIZONTAL);
    m_pAudioScale->SetMinSize(wxSize(-1, 12));
    m_pSizer->Add(m_pAudioScale, 0, wxEXPAND);

    m_pControlSizer = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap mute = Picture("button/lw_mute.png");
    const wxBitmap micMute = Picture("button/lw_micmute.png");
    const wxBitmap video = Picture("button/lw_video.png");
    const wxBitmap setting = Picture("button/lw_setting.png");
    const wxBitmap thumb = Picture("slider/thumb.png");
    const wxBitmap track = Picture("slider/track.png");
    auto slider = [&](int id) {
        auto* control = new velHorSlider(m_pMain, id, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                                         0, wxDefaultValidator, "velHorSlider");
        if (thumb.IsOk() && track.IsOk()) control->SetImages(thumb, track);
        return control;
    };
    auto separator = [&] {
        auto* line =
            new wxStaticLine(m_pMain, wxID_ANY, wxDefaultPosition, wxSize(-1, 10), wxLI_VERTICAL);
        m_pControlSizer->Add(line, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
    };
    const int side = wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL;

    m_pMuteBtn = new wxBitmapToggleButtonEx(m_pMain, ID_SPEAKER_MUTE, mute, wxDefaultPosition,
                                            FrameSize(mute));
    m_pMuteBtn->SetToolTip(_("Mute"));
    m_pControlSizer->Add(m_pMuteBtn, 0, side, 2);
    m_pVolume = slider(ID_SPEAKER_VOLUME);
    m_pControlSizer->Add(m_pVolume, 1, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    separator();
    m_pMicMuteBtn = new wxBitmapToggleButtonEx(m_pMain, ID_MIC_MUTE, micMute, wxDefaultPosition,
                                               FrameSize(micMute));
    m_pMicMuteBtn->SetToolTip(_("Mute Microphone"));
    m_pControlSizer->Add(m_pMicMuteBtn, 0, side, 2);
    m_pMicVolume = slider(ID_MIC_VOLUME);
    m_pControlSizer->Add(m_pMicVolume, 1, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_pAudioSetting = new wxBitmapButtonEx(m_pMain, ID_AUDIO_SETTING, setting, wxDefaultPosition,
                                           FrameSize(setting), kImageButtonStyle);
    m_pAudioSetting->SetToolTip(_("Audio Setting"));
    m_pControlSizer->Add(m_pAudioSetting, 0, side, 2);
    separator();
    m_pVideoSendBtn = new wxBitmapToggleButtonEx(m_pMain, ID_VIDEO_SEND, video, wxDefaultPosition,
                                                 FrameSize(video));
    m_pVideoSendBtn->SetToolTip(_("Disable Video Sending"));
    m_pControlSizer->Add(m_pVideoSendBtn, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 2);
    m_pVideoSetting = new wxBitmapButtonEx(m_pMain, ID_VIDEO_SETTING, setting, wxDefaultPosition,
                                           FrameSize(setting), kImageButtonStyle);
    m_pVideoSetting->SetToolTip(_("Video Setting"));
    m_pControlSizer->Add(m_pVideoSetting, 0, side, 2);
    m_pSizer->Add(m_pControlSizer, 0, wxEXPAND);

    m_pMain->SetSizer(m_pSizer);
    m_pSizer->Fit(m_pMain);
    Fit();
}

void wxPreviewWnd::Forward(wxEvent& event) {
    if (m_pOwner) m_pOwner->GetEventHandler()->ProcessEvent(event);
}

void wxPreviewWnd::OnControl(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_CLOSE:
            Dismiss();
            break;
        case ID_SPEAKER_MUTE:
            m_pMuteBtn->SetToolTip(m_pMuteBtn->GetValue() ? _("Open") : _("Mute"));
            break;
        case ID_MIC_MUTE:
            m_pMicMuteBtn->SetToolTip(m_pMicMuteBtn->GetValue() ? _("Open Microphone")
                                                                : _("Mute Microphone"));
            if (m_pMicMuteBtn->GetValue()) {
                m_pAudioScale->SetValue(0);
                m_pAudioScale->Update();
            }
            break;
        case ID_VIDEO_SEND:
            m_pVideoSendBtn->SetToolTip(m_pVideoSendBtn->GetValue() ? _("Enable Video Sending")
                                                                    : _("Disable Video Sending"));
            break;
        default:
            break;
    }
    Forward(event);
    event.Skip();
}

void wxPreviewWnd::OnSlider(wxCommandEvent& event) { Forward(event); }

void wxPreviewWnd::OnTitleDoubleClick(wxMouseEvent& event) {
    if (event.ShiftDown()) {
        m_bShowDetail = !m_bShowDetail;
        ShowTitle();
    }
    event.Skip();
}

void wxPreviewWnd::SetTitle(const wxString& title, const wxString& detail) {
    m_strTitle = title;
    m_strDetail = detail;
    ShowTitle();
}

void wxPreviewWnd::ShowTitle() {
    if (!m_pTitle) return;
    if (m_bShowDetail && !m_strDetail.empty())
        m_pTitle->SetLabel(m_strTitle + "[" + m_strDetail + "]");
    else
        m_pTitle->SetLabel(m_strTitle);
}

void wxPreviewWnd::SetAudioMeter(int level) {
    if (!m_pAudioScale) {
        wxFAIL_MSG("m_pAudioScale");
        return;
    }
    // Levels from outside: below 0 is silence, above full scale is full.
    const long long clamped = std::max(0, level);
    m_pAudioScale->SetValue(static_cast<int>(std::min<long long>(clamped * 400 / 32767, 100)));
    m_pAudioScale->Update();
}

void wxPreviewWnd::SetSpeakerVolume(int volume) {
    if (!m_pVolume) {
        wxFAIL_MSG("m_pVolume");
        return;
    }
    m_pVolume->SetValue(volume);
    m_pVolume->SetToolTip(wxString::Format("%d", volume));
}

void wxPreviewWnd::SetMicVolume(int volume) {
    if (!m_pMicVolume) {
        wxFAIL_MSG("m_pMicVolume");
        return;
    }
    m_pMicVolume->SetValue(volume);
    m_pMicVolume->SetToolTip(wxString::Format("%d", volume));
}

void wxPreviewWnd::EnableSpeaker(bool on) {
    if (!m_pMuteBtn) {
        wxFAIL_MSG("m_pMuteBtn");
        return;
    }
    m_pMuteBtn->SetToggleState(!on);
}

void wxPreviewWnd::EnableMicrophone(bool on) {
    if (!m_pMicMuteBtn) {
        wxFAIL_MSG("m_pMicMuteBtn");
        return;
    }
    m_pMicMuteBtn->SetToggleState(!on);
}

void wxPreviewWnd::EnableLocalVideoSend(bool on) {
    if (!m_pVideoSendBtn) {
        wxFAIL_MSG("m_pVideoSendBtn");
        return;
    }
    m_pVideoSendBtn->SetToggleState(!on);
}

void wxPreviewWnd::EnableSpeakerButton(bool enable) {
    if (m_pMuteBtn) m_pMuteBtn->Enable(enable);
    if (m_pVolume) m_pVolume->Enable(enable);
}

void wxPreviewWnd::EnableMicButton(bool enable) {
    if (m_pMicMuteBtn) m_pMicMuteBtn->Enable(enable);
    if (m_pMicVolume) m_pMicVolume->Enable(enable);
}

void wxPreviewWnd::EnableLocalVideoButton(bool enable) {
    if (m_pVideoSendBtn) m_pVideoSendBtn->Enable(enable);
}

void* wxPreviewWnd::GetRenderHandle() {
    if (!m_pRenderer) {
        wxFAIL_MSG("m_pRenderer");
        return nullptr;
    }
    // The engine draws into the renderer's own X window, as into every other.
    return NativeDrawingWindow(m_pRenderer);
}
