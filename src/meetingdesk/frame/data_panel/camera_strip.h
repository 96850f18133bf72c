#pragma once
// The camera buttons of the second-video page: eight toggles (14431-14438)
// that steer the camera of the second video shown. A press starts the move of
// its button (tilt up, tilt down, pan left, pan right, zoom in, zoom out,
// focus near, focus far: actions 101-108), the release stops it (201-208).
// The local user's own second camera is driven at once; another
// participant's only by the host, as a camera command sent to that
// participant. GUI thread only.

#include <wx/panel.h>

#include <array>

class wxToggleButton;
class MiscPanelPresentation;

class wxCameraStrip : public wxPanel {
public:
    enum { ID_FIRST_BUTTON = 14431, ID_LAST_BUTTON = 14438, kButtons = 8 };
    static constexpr int kFirstStart = 101;
    static constexpr int kFirstStop = 201;

    wxCameraStrip(wxWindow* parent, MiscPanelPresentation*& presentation);

    // Whether the local user may steer the second video's camera now: it is
    // his own, or he is the host.
    [[nodiscard]] bool MaySteer() const;
    // All buttons up (the second video ended, or steering is no longer
    // allowed); a held button's move is stopped on the camera it started.
    void ReleaseAll();
    [[nodiscard]] wxToggleButton* GetButton(int id) const;

private:
    void OnButton(wxCommandEvent& event);
    // Sends the action to the camera of the owner's second video.
    void Steer(int owner, int action) const;

    MiscPanelPresentation*& m_pPresentation;  // the page's, set by the data panel
    std::array<wxToggleButton*, kButtons> m_buttons{};
    int m_heldOwner = 0;  // whose camera the held button moves; 0: none held
};
