#pragma once
// The small floating window the sharing user sees while the local screen is
// shared: it says so, stops the share, takes back or grants control, switches
// the screen marker, lists who asks for control (with a sound when more ask)
// and slides up to the top edge when the pointer leaves it, leaving 28 pixels
// visible when pinned and 2 when not. GUI thread only.

#include <wx/imaglist.h>

#include <functional>
#include <memory>
#include <vector>

#include "frame/data_panel/screen_share_tip.h"
#include "popups/flywindow.h"

class MiscPanelPresentation;
class wxAnimationCtrl;
class wxBitmapButtonEx;
class wxBitmapComboBox;
class wxBitmapToggleButtonEx;
class wxCheckBox;
class wxHyperlinkCtrl;
class wxHyperlinkEvent;
class wxPanel;
class wxStaticText;
namespace v7::platform {
class SoundPlayer;
}

class wxScrShareTipWnd : public wxAniWindow, public IScreenShareTip {
public:
    enum {
        ID_PIN = 14800,
        ID_CLOSE = 14801,
        ID_STOP_LINK = 14810,
        ID_TAKE_BACK_LINK = 14811,
        ID_MARK = 14812,
        ID_USERS = 14820,
        kStepMs = 100,
        kPinnedVisible = 28,
        kUnpinnedVisible = 2,
        kSlideStep = 8,
        kDropDownTicks = 20,
        kMaxFirstList = 50
    };
    enum State { kCollapsed = 0, kShown = 2, kSliding = 3 };

    wxScrShareTipWnd();
    explicit wxScrShareTipWnd(MiscPanelPresentation* presentation);
    ~wxScrShareTipWnd() override;
    bool Create(MiscPanelPresentation* presentation);

    bool Show(bool show = true) override;
    // Fills the list: control holders first, then those asking, then the rest.
    void UpdateRequestList(const std::vector<IUser*>& users);
    // The animation tick: pops back under a resting pointer, slides up after it left.
    void OnAniTimer() override;
    bool IsMouseInside() override;

    // IScreenShareTip.
    void ShowTip(bool show) override { Show(show); }
    void SetUserList(const std::vector<IUser*>& users) override { UpdateRequestList(users); }
    void ClearMark() override;
    void CloseTip() override;
    void SetOnClosed(std::function<void()> onClosed) override { m_onClosed = std::move(onClosed); }

    [[nodiscard]] bool IsClosing() const { return m_bClosing; }
    [[nodiscard]] int GetState() const { return m_iState; }
    [[nodiscard]] wxPoint GetHome() const { return wxPoint(m_iHomeX, m_iHomeY); }
    [[nodiscard]] bool IsPinned() const { return m_bPinned; }
    [[nodiscard]] wxBitmapComboBox* GetUserCombo() const { return m_pUserCombo; }
    [[nodiscard]] wxAnimationCtrl* GetRequestAnimation() const { return m_pRequestAni; }
    [[nodiscard]] wxStaticText* GetRequestCountText() const { return m_pRequestCount; }
    [[nodiscard]] wxCheckBox* GetMarkCheck() const { return m_pMarkCheck; }
    [[nodiscard]] wxBitmapToggleButtonEx* GetPinButton() const { return m_pPinBtn; }
    [[nodiscard]] wxBitmapButtonEx* GetCloseButton() const { return m_pCloseBtn; }
    [[nodiscard]] const wxString& GetSoundPath() const { return m_strSoundPath; }
    // The user id an item of the list stands for; 0 for none.
    [[nodiscard]] int GetItemUserId(unsigned item) const;

private:
    friend struct wxScrShareTipWndTestAccess;

    void BuildContents();
    void OnButton(wxCommandEvent& event);
    void OnLink(wxHyperlinkEvent& event);
    void OnGrant(wxCommandEvent& event);
    void OnMark(wxCommandEvent& event);
    void UpdateRequestAnimation();

    wxPanel* m_pPanel = nullptr;
    wxStaticText* m_pTitle = nullptr;
    wxBitmapToggleButtonEx* m_pPinBtn = nullptr;
    wxBitmapButtonEx* m_pCloseBtn = nullptr;
    wxHyperlinkCtrl* m_pStopLink = nullptr;
    wxHyperlinkCtrl* m_pTakeBackLink = nullptr;
    wxCheckBox* m_pMarkCheck = nullptr;
    wxStaticText* m_pGrantLabel = nullptr;
    wxBitmapComboBox* m_pUserCombo = nullptr;
    wxAnimationCtrl* m_pRequestAni = nullptr;
    wxStaticText* m_pRequestCount = nullptr;
    wxImageList m_Images;
    std::unique_ptr<v7::platform::SoundPlayer> m_Sound;
    wxString m_strSoundPath;
    bool m_bPinned = true;
    int m_iDropDownTicks = kDropDownTicks;
    int m_iRequests = 0;
    MiscPanelPresentation* m_pPresentation = nullptr;
    std::function<void()> m_onClosed;
    bool m_bClosing = false;
    wxDECLARE_DYNAMIC_CLASS(wxScrShareTipWnd);
};
