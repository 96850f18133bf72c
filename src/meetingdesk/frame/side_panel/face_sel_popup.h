#pragma once
// The chat's emoticon picker: a transient popup with the 50 animated
// emoticons in ten columns, each with its text code as tooltip. Hovering
// frames an emoticon in blue; a click closes the popup and reports the
// emoticon to the parent (wxEVT_FACE_SELECTED). The animations run only
// while the popup is shown. GUI thread only.

#include <wx/animate.h>
#include <wx/popupwin.h>

#include <array>
#include <map>
#include <memory>

class wxGridSizer;
class wxPanel;

// One emoticon: its animation (owned), the picture's path, tooltip and code.
struct AniInfo {
    std::unique_ptr<wxAnimation> animation;
    wxString path;
    wxString tooltip;
    wxString code;
};

// The emoticon table, indexed 0 to 49.
constexpr int kFaceCount = 50;
constexpr int kFaceColumns = 10;
constexpr int kFaceFirstId = 13400;
const std::array<wxString, kFaceCount>& FaceFileNames();
const std::array<wxString, kFaceCount>& FaceNames();
const std::array<wxString, kFaceCount>& FaceCodes();

// Id: the popup's; object: the popup; integer: the emoticon's index; client
// data: its AniInfo, or null when the index has none.
wxDECLARE_EVENT(wxEVT_FACE_SELECTED, wxCommandEvent);

class wxAnimationCtrl;

class wxFaceSelPopup : public wxPopupTransientWindow {
public:
    wxFaceSelPopup() = default;
    wxFaceSelPopup(wxWindow* parent, int style = wxBORDER_NONE);
    ~wxFaceSelPopup() override;
    bool Create(wxWindow* parent, int style = wxBORDER_NONE);

    bool Show(bool show = true) override;

    [[nodiscard]] wxPanel* GetInnerPanel() const { return m_pPanel; }
    [[nodiscard]] wxAnimationCtrl* GetCell(int index) const;
    [[nodiscard]] const std::map<int, std::unique_ptr<AniInfo>>& GetAnimations() const {
        return m_Animations;
    }
    // The rectangle framed for the hovered emoticon (in the panel), empty for none.
    [[nodiscard]] const wxRect& GetHoverFrame() const { return m_hoverFrame; }

protected:
    void CreateAnimations();
    void CreateControls();

private:
    void OnMouse(wxMouseEvent& event);
    void OnPanelPaint(wxPaintEvent& event);

    wxPanel* m_pPanel = nullptr;
    wxGridSizer* m_pGrid = nullptr;
    std::array<wxAnimationCtrl*, kFaceCount> m_cells{};
    std::map<int, std::unique_ptr<AniInfo>> m_Animations;
    wxRect m_hoverFrame;

    wxDECLARE_DYNAMIC_CLASS(wxFaceSelPopup);
};
