#include "frame/data_panel/camera_strip.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "logic/ptz/ptz_control.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/misc_panel_presentation.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./data_panel/camera_strip";
// The second video is the participant's second camera.
constexpr int kSecondCamera = 1;
}  // namespace

wxCameraStrip::wxCameraStrip(wxWindow* parent, MiscPanelPresentation*& presentation)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "cameraStrip"),
      m_pPresentation(presentation) {
    static const char* const kLabels[kButtons] = {"Tilt Up",    "Tilt Down", "Pan Left",
                                                  "Pan Right",  "Zoom In",   "Zoom Out",
                                                  "Focus Near", "Focus Far"};
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < kButtons; ++i) {
        m_buttons[static_cast<size_t>(i)] =
            new wxToggleButton(this, ID_FIRST_BUTTON + i, wxGetTranslation(kLabels[i]),
                               wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
        sizer->Add(m_buttons[static_cast<size_t>(i)], 1, wxEXPAND | wxALL, 1);
    }
    SetSizer(sizer);
    Bind(wxEVT_TOGGLEBUTTON, &wxCameraStrip::OnButton, this, ID_FIRST_BUTTON, ID_LAST_BUTTON);
}

wxToggleButton* wxCameraStrip::GetButton(int id) const {
    if (id < ID_FIRST_BUTTON || id > ID_LAST_BUTTON) return nullptr;
    return m_buttons[static_cast<size_t>(id - ID_FIRST_BUTTON)];
}

bool wxCameraStrip::MaySteer() const {
    if (m_pPresentation == nullptr) return false;
    const int owner = ConfStateHolder::Instance()->GetSecondVideoUserId();
    if (owner <= 0) return false;
    if (owner == m_pPresentation->GetSelfId()) return true;
    std::shared_ptr<IUser> self = m_pPresentation->GetSelf();
    return self && self->IsHost();
}

void wxCameraStrip::ReleaseAll() {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons[i]->GetValue()) continue;
        m_buttons[i]->SetValue(false);
        if (m_heldOwner > 0) Steer(m_heldOwner, kFirstStop + static_cast<int>(i));
    }
    m_heldOwner = 0;
}

void wxCameraStrip::Steer(int owner, int action) const {
    if (m_pPresentation != nullptr && owner == m_pPresentation->GetSelfId()) {
        PtzControlCamera(PtzCameraMoves(kSecondCamera), action, kSecondCamera);
    } else if (!ConfCommandHelper().SendCustomMessage(owner, action, kSecondCamera)) {
        HxLogWrite(kHxLogConnection, kSource, __LINE__, "camera command %d to %d not sent", action,
                   owner);
    }
}

void wxCameraStrip::OnButton(wxCommandEvent& event) {
    const int index = event.GetId() - ID_FIRST_BUTTON;
    if (!event.IsChecked()) {
        // A release stops the move on the camera its press started.
        const int owner = m_heldOwner;
        bool held = false;
        for (wxToggleButton* button : m_buttons) held = held || button->GetValue();
        if (!held) m_heldOwner = 0;
        if (owner > 0) Steer(owner, kFirstStop + index);
        return;
    }
    if (!MaySteer()) {
        if (wxToggleButton* button = GetButton(event.GetId())) button->SetValue(false);
        return;
    }
    m_heldOwner = ConfStateHolder::Instance()->GetSecondVideoUserId();
    Steer(m_heldOwner, kFirstStart + index);
}
