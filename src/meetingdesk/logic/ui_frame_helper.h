#pragma once
// The rules that the main frame, the frame model and the connection code share:
// which layouts and capture sizes the conference's quality allows, the two
// packings of a size into one integer, the high-definition threshold, the size
// fitting of captured and shared pictures and the Layout menu by role. Free
// functions without state; the size functions are pure and allocate nothing.

#include <wx/string.h>

#include <map>
#include <vector>

class wxMenu;
class wxMenuBar;
class wxPreviewWnd;
class FramePresentation;

namespace meetingdesk {
class CSessionConfig;
}

// What the helpers need of the layout popup.
class IViewSelPopup {
public:
    virtual ~IViewSelPopup() = default;
    // Hides every entry, then shows the listed positions (0-13 = layouts 10300-10313).
    virtual void SetAvailableViews(const std::vector<int>& positions) = 0;
    // Replaces the popup's per-layout list; returns its length.
    virtual int SetHitCounts(const std::vector<int>& positions) = 0;
};

// What the helpers need of the status bar.
class IExtraPaneBar {
public:
    virtual ~IExtraPaneBar() = default;
    virtual void ShowExtraPane(bool show) = 0;
};

// The local user's roles as the Layout menu looks at them.
struct LocalRoles {
    bool bBoss = false;
    bool bHost = false;
    bool bPresenter = false;
};

// Receives the checked capture-size button (2 = checked).
class IButtonStateSink {
public:
    virtual ~IButtonStateSink() = default;
    virtual void UpdateButtonState(int index, int state) = 0;
};

namespace UIFrameHelper {

enum {
    ID_QUALITY_640 = 10122,
    ID_QUALITY_1280 = 10123,
    ID_QUALITY_1920 = 10124,
    ID_QUALITY_800 = 10125,
    ID_QUALITY_960 = 10127,
    ID_LAYOUT_FIRST = 10300,
    ID_LAYOUT_LAST = 10313,
};

// a in the high half, b in the low one.
int PackSize(int a, int b);
// Exchanges the halves: converts between the capture packing (width low) and
// the menu-key packing (width high).
int PackedSizeSwap(int value);
// Capture packing (width + height * 65536) of a quality index; 640x480 for
// an index out of range.
int CaptureSizeFromIndex(int index);
int IndexFromCaptureSize(int size);
int QualityMenuIdFromIndex(int index);
int AdjustLayoutForSize(int size, int layout);
bool IsAtLeastHd(int width, int height);
bool IsAboveHd(float pixels);
void RoundSize(int& width, int& height, int& outWidth, int& outHeight);
void ScaleToArea(int& width, int& height, int& outWidth, int& outHeight);
bool FitTo19200(int width, int height, int& outWidth, int& outHeight);

// The layout family of a quality: enabled commands, disabled commands and the
// popup's positions in order.
struct LayoutFamily {
    std::vector<int> enabled;
    std::vector<int> disabled;
    std::vector<int> popup;
};
LayoutFamily LayoutFamilyFor(int videoQuality, bool thirdVideo);
// The family's positions that the custom session "ZEL" keeps in `confMode`.
std::vector<int> CustomSessionPositions(const std::vector<int>& family, int confMode);
// Whether the Layout menu belongs in the menu bar.
bool LayoutMenuBelongs(int confMode, const LocalRoles& roles);

void CheckQualityItem(int index, wxMenu* menu);
void CheckCaptureSizeItem(int size, IButtonStateSink* model);
void FillCaptureSizeLabels(std::map<int, wxString>& labels);
void BuildCaptureSizeMenu(wxMenu* menu, const std::map<int, wxString>& labels, int qualityPower,
                          int videoQuality);
void BuildCaptureSizeMenu(wxMenu* menu, const std::map<int, wxString>& labels);
void RemoveMenu(wxMenuBar* bar, const wxString& title);
bool InsertMenu(wxMenuBar* bar, wxMenu* menu, const wxString& title, int position);
void ReloadConfLayoutMenu(wxMenu* menu, IViewSelPopup* popup,
                          const meetingdesk::CSessionConfig& session, int confMode);
void ReloadConfLayoutMenu(wxMenu* menu, IViewSelPopup* popup);
// Inserts the Layout menu at position 2 or removes it; the status bar's extra
// pane follows. Returns whether the menu belongs.
bool ShowLayoutMenu(wxMenuBar* bar, wxMenu* layoutMenu, int confMode, const LocalRoles& roles,
                    IExtraPaneBar* statusBar);

// The volume steps of the menus: the preview's slider value + step, kept in
// 0-100, goes to the slider and to the presentation. Without a preview window
// nothing happens.
void AdjustMicVolume(wxPreviewWnd* preview, FramePresentation* presentation, int step);
void AdjustSpeakerVolume(wxPreviewWnd* preview, FramePresentation* presentation, int step);

}  // namespace UIFrameHelper
