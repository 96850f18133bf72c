/*
 * Turns the conference's quality, mode and the local user's roles into menu contents, popup
 * positions and picture sizes. A quality index from 0 to 4 is the common key: it picks a capture
 * size, a menu command and the set of layouts that may be used. Sizes travel as one integer in two
 * packings, width low for capture and width high for label lookup, so a value must stay with the
 * functions of its own packing. The menu builders can be called again on the same menu or bar,
 * because they look for an entry before they add, enable or remove it.
 */
#include "logic/ui_frame_helper.h"

#include <wx/debug.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>

#include "popups/hor_slider.h"
#include "logic/core/conf_config.h"
#include "popups/preview_wnd.h"
#include "logic/conf_state_holder.h"
#include "logic/frame_presentation.h"

namespace UIFrameHelper {
namespace {

// One capture size and the menu command that selects it.
struct QualityRow {
    int width;
    int height;
    int menuId;
};
// The row number is the quality index, so the order matters: CaptureSizeFromIndex and
// QualityMenuIdFromIndex subscript this table, while their limit of 4 and the cases in
// IndexFromCaptureSize repeat it by hand. A new row must be added in all of them. The command ids
// don't follow the order of the sizes.
constexpr QualityRow kQualities[] = {
    {640, 480, ID_QUALITY_640},   {800, 600, ID_QUALITY_800},    {960, 720, ID_QUALITY_960},
    {1280, 720, ID_QUALITY_1280}, {1920, 1080, ID_QUALITY_1920},
};

// Width sits in the low half and height in the high half, the reverse of PackSize.
constexpr int Capture(int width, int height) { return width + height * 65536; }

// An id already in the menu is left where it is, which lets the menu be extended by a second
// build. A negative or too large position means the end.
void AddQualityItem(wxMenu* menu, const std::map<int, wxString>& labels, int id, int position) {
    if (menu->FindItem(id) != nullptr) return;
    wxString label;
    for (const QualityRow& row : kQualities) {
        if (row.menuId != id) continue;
        // The label map is keyed by PackSize, so a Capture value would not be found here.
        const auto found = labels.find(PackSize(row.width, row.height));
        if (found != labels.end()) label = found->second;
    }
    const size_t count = menu->GetMenuItemCount();
    if (position < 0 || static_cast<size_t>(position) > count) position = static_cast<int>(count);
    menu->InsertRadioItem(static_cast<size_t>(position), id, label);
}

// Both titles are compared without mnemonics and accelerators, so "&Layout" in the bar matches
// "Layout".
int FindMenuByTitle(wxMenuBar* bar, const wxString& title) {
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        if (wxMenuItem::GetLabelText(bar->GetMenuLabel(i)) == wxMenuItem::GetLabelText(title))
            return static_cast<int>(i);
    }
    return wxNOT_FOUND;
}

}  // namespace

// The unsigned casts keep the shift defined for negative values, and the mask stops a negative b
// from overwriting the half that belongs to a.
int PackSize(int a, int b) {
    return static_cast<int>((static_cast<unsigned>(a) << 16) |
                            (static_cast<unsigned>(b) & 0xFFFFu));
}

// Unsigned shifts bring in zeros instead of copies of the sign bit. Swapping twice gives the value
// back; 0x01E00280, the capture form of 640x480, becomes 0x028001E0, its PackSize form.
int PackedSizeSwap(int value) {
    const unsigned v = static_cast<unsigned>(value);
    return static_cast<int>((v << 16) | (v >> 16));
}

int CaptureSizeFromIndex(int index) {
    if (index < 0 || index > 4) index = 0;
    return Capture(kQualities[index].width, kQualities[index].height);
}

// 800x600 and every size not listed give 1, whereas an index out of range falls back to 0 in
// CaptureSizeFromIndex.
int IndexFromCaptureSize(int size) {
    if (size == Capture(640, 480)) return 0;
    if (size == Capture(960, 720)) return 2;
    if (size == Capture(1280, 720)) return 3;
    if (size == Capture(1920, 1080)) return 4;
    return 1;
}

int QualityMenuIdFromIndex(int index) {
    if (index < 0 || index > 4) return ID_QUALITY_640;
    return kQualities[index].menuId;
}

// Lowers a layout to the highest one in the 10307 to 10309 range that LayoutFamilyFor enables for
// this size. With 10309, 640x480 gives 10307, 960x720 gives 10308 and 1280x720 keeps 10309. Both
// limits have to change together.
int AdjustLayoutForSize(int size, int layout) {
    if (size == Capture(640, 480) && (layout == 10308 || layout == 10309)) return 10307;
    if ((size == Capture(800, 600) || size == Capture(960, 720)) && layout == 10309) return 10308;
    return layout;
}

// The limit is 1280 x 720 = 921600 pixels, itself included. Only the area counts, so 720x1280
// passes too; the product is taken in 64 bits so that large sides can't overflow.
bool IsAtLeastHd(int width, int height) { return static_cast<long long>(width) * height > 921599; }

// Rounds to the nearest whole pixel first, so 921599.5 passes and 921599.4 does not. Exactly
// 921600 counts as above.
bool IsAboveHd(float pixels) { return static_cast<long long>(pixels + 0.5f) > 921599; }

// Changes the inputs as well: they drop to multiples of 4, the outputs to multiples of 16.
// 1366x768 becomes 1364x768 with an output of 1360x768.
void RoundSize(int& width, int& height, int& outWidth, int& outHeight) {
    width &= ~3;
    height &= ~3;
    outWidth = width & ~15;
    outHeight = height & ~15;
}

// The outputs are also inputs: on entry they hold the size whose area is wanted. The source keeps
// its proportions apart from rounding: 1920x1080 with 640x480 on entry gives a factor of about
// 0.385, then 739x416, and 736x416 after the cut to multiples of 16.
void ScaleToArea(int& width, int& height, int& outWidth, int& outHeight) {
    width &= ~3;
    height &= ~3;
    // Checked after the rounding, since a side of 1 to 3 has just become 0 and would be divided by
    // below.
    if (width <= 0 || height <= 0) {
        outWidth = 0;
        outHeight = 0;
        return;
    }
    const float k = std::sqrt(static_cast<float>(outWidth) * static_cast<float>(outHeight)) /
                    std::sqrt(static_cast<float>(width) * static_cast<float>(height));
    outWidth = static_cast<int>(std::floor(static_cast<float>(width) * k + 0.5f)) & ~15;
    outHeight = static_cast<int>(std::floor(static_cast<float>(height) * k + 0.5f)) & ~15;
}

// A zero side returns false and leaves the outputs untouched. An area up to 19200, such as
// 160x120, is passed on without rounding to 16.
bool FitTo19200(int width, int height, int& outWidth, int& outHeight) {
    if (width == 0 || height == 0) return false;
    if (static_cast<long long>(width) * height <= 19200) {
        outWidth = width;
        outHeight = height;
        return true;
    }
    // Larger pictures take 60 percent of their own area at the same ratio. 320x240 gives 46080
    // pixels, about 247x185, and ends as 240x176.
    const float area = static_cast<float>(width) * static_cast<float>(height) * 0.6f;
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    const float h = std::sqrt(area / ratio);
    const float w = area / h;
    outHeight = static_cast<int>(h) & ~15;
    outWidth = static_cast<int>(w) & ~15;
    return true;
}

// Popup positions are command ids less 10300, in display order. Quality 2 without a third video
// enables 10300 to 10308 and 10311 to 10313, leaving 10309 and 10310 disabled.
LayoutFamily LayoutFamilyFor(int videoQuality, bool thirdVideo) {
    LayoutFamily family;
    int lastEnabled = 10307;
    std::vector<int> extra{10313};
    std::vector<int> popup{1, 2, 3, 4, 13, 5, 6, 7};
    switch (videoQuality) {
        case 0:
            break;
        case 1:
        case 2:
            lastEnabled = 10308;
            extra = {10312, 10313};
            popup.push_back(8);
            break;
        case 3:
        case 4:
            lastEnabled = 10309;
            extra = {10312, 10313};
            popup.push_back(8);
            popup.push_back(9);
            break;
        default:
            // After the assertion, an unknown quality goes on with the same lists as quality 0.
            wxFAIL_MSG("unknown VideoQuality");
            break;
    }
    for (int id = 10300; id <= lastEnabled; ++id) family.enabled.push_back(id);
    family.enabled.insert(family.enabled.end(), extra.begin(), extra.end());
    if (!thirdVideo) {
        family.enabled.push_back(10311);
        popup.push_back(11);
    }
    // Disabled is computed as the rest of the id range, so each layout command lands in exactly
    // one of the two lists.
    for (int id = ID_LAYOUT_FIRST; id <= ID_LAYOUT_LAST; ++id) {
        if (std::find(family.enabled.begin(), family.enabled.end(), id) == family.enabled.end())
            family.disabled.push_back(id);
    }
    family.popup = popup;
    return family;
}

// The order comes from the mode's own list; the family only filters it. Mode 1 with the popup
// positions of quality 0 keeps {4, 2}, because 8 and 9 are absent there. Other modes give an empty
// list.
std::vector<int> CustomSessionPositions(const std::vector<int>& family, int confMode) {
    std::vector<int> order;
    switch (confMode) {
        case 0:
            order = {1, 4, 5, 2};
            break;
        case 1:
            order = {4, 2, 8, 9};
            break;
        case 4:
            order = {1, 7, 8, 9};
            break;
        default:
            break;
    }
    std::vector<int> kept;
    for (int position : order) {
        if (std::find(family.begin(), family.end(), position) != family.end())
            kept.push_back(position);
    }
    return kept;
}

// In mode 3 being presenter is not enough: the user must be boss, or host and presenter at once.
bool LayoutMenuBelongs(int confMode, const LocalRoles& roles) {
    if (confMode == 3) return roles.bBoss || (roles.bHost && roles.bPresenter);
    return roles.bPresenter;
}

void CheckQualityItem(int index, wxMenu* menu) {
    if (menu == nullptr) return;
    const int id = QualityMenuIdFromIndex(index);
    // The entry may be absent, since the menu offers only some sizes; then no item is checked
    // here.
    if (wxMenuItem* item = menu->FindItem(id)) item->Check(true);
}

// Expects the capture packing. Only the matching button is told anything; an unlisted size sends
// nothing, and no button is reset here.
void CheckCaptureSizeItem(int size, IButtonStateSink* model) {
    if (model == nullptr) return;
    static const std::pair<int, int> kButtons[] = {
        {Capture(640, 480), 17},  {Capture(800, 600), 18},   {Capture(960, 720), 19},
        {Capture(1280, 720), 21}, {Capture(1920, 1080), 22},
    };
    for (const auto& [packed, button] : kButtons) {
        if (packed == size) model->UpdateButtonState(button, 2);
    }
}

void FillCaptureSizeLabels(std::map<int, wxString>& labels) {
    static const int kSizes[][2] = {{160, 120}, {320, 240},  {640, 480},  {800, 600},
                                    {960, 720}, {1280, 720}, {1920, 1080}};
    for (const auto& size : kSizes)
        labels[PackSize(size[0], size[1])] = wxString::Format(wxT("%dx%d"), size[0], size[1]);
}

// Adds the sizes that this power and quality allow, largest first, and then checks the current
// one. Nothing is removed from a menu that already has entries.
void BuildCaptureSizeMenu(wxMenu* menu, const std::map<int, wxString>& labels, int power,
                          int quality) {
    if (menu == nullptr) return;
    constexpr int kEnd = -1;
    switch (power) {
        case 0:
            if (quality > 0) {
                // Fixed positions put the larger sizes above a 640x480 entry left by an earlier
                // build: a menu holding only that entry becomes 1280, 960, 800, 640.
                AddQualityItem(menu, labels, ID_QUALITY_1280, 0);
                AddQualityItem(menu, labels, ID_QUALITY_960, 1);
                AddQualityItem(menu, labels, ID_QUALITY_800, 2);
            }
            AddQualityItem(menu, labels, ID_QUALITY_640, kEnd);
            break;
        case 1:
            if (quality >= 2) {
                AddQualityItem(menu, labels, ID_QUALITY_1280, 0);
                AddQualityItem(menu, labels, ID_QUALITY_960, 1);
            }
            AddQualityItem(menu, labels, ID_QUALITY_800, kEnd);
            AddQualityItem(menu, labels, ID_QUALITY_640, kEnd);
            break;
        case 2:
            if (quality >= 3) AddQualityItem(menu, labels, ID_QUALITY_1280, 0);
            AddQualityItem(menu, labels, ID_QUALITY_960, kEnd);
            AddQualityItem(menu, labels, ID_QUALITY_800, kEnd);
            AddQualityItem(menu, labels, ID_QUALITY_640, kEnd);
            break;
        case 3:
            AddQualityItem(menu, labels, ID_QUALITY_1280, 0);
            AddQualityItem(menu, labels, ID_QUALITY_960, 1);
            AddQualityItem(menu, labels, ID_QUALITY_800, 2);
            AddQualityItem(menu, labels, ID_QUALITY_640, 3);
            break;
        case 4:
            AddQualityItem(menu, labels, ID_QUALITY_1920, 0);
            AddQualityItem(menu, labels, ID_QUALITY_1280, 1);
            AddQualityItem(menu, labels, ID_QUALITY_960, 2);
            AddQualityItem(menu, labels, ID_QUALITY_800, 3);
            AddQualityItem(menu, labels, ID_QUALITY_640, 4);
            break;
        default:
            // An unknown power leaves both the entries and the check mark alone.
            return;
    }
    CheckQualityItem(quality, menu);
}

void BuildCaptureSizeMenu(wxMenu* menu, const std::map<int, wxString>& labels) {
    const meetingdesk::CSessionConfig& session =
        meetingdesk::ConfigHolder::Instance()->GetSession();
    BuildCaptureSizeMenu(menu, labels, session.GetQualityPower(), session.GetVideoQuality());
}

// Remove only detaches the menu and does not delete it, so the caller owns it again and can insert
// it later.
void RemoveMenu(wxMenuBar* bar, const wxString& title) {
    if (bar == nullptr) return;
    const int index = FindMenuByTitle(bar, title);
    if (index != wxNOT_FOUND) bar->Remove(static_cast<size_t>(index));
}

// On success the bar owns the menu. With a null argument or a title already present it returns
// false and the menu stays with the caller.
bool InsertMenu(wxMenuBar* bar, wxMenu* menu, const wxString& title, int position) {
    if (bar == nullptr || menu == nullptr) return false;
    if (FindMenuByTitle(bar, title) != wxNOT_FOUND) return false;
    if (position < 0) position = 0;
    if (static_cast<size_t>(position) >= bar->GetMenuCount()) return bar->Append(menu, title);
    return bar->Insert(static_cast<size_t>(position), menu, title);
}

void ReloadConfLayoutMenu(wxMenu* menu, IViewSelPopup* popup,
                          const meetingdesk::CSessionConfig& session, int confMode) {
    const LayoutFamily family = LayoutFamilyFor(session.GetVideoQuality(), session.GetThirdVideo());
    if (menu != nullptr) {
        // Enable asserts on an id the menu lacks, hence the lookup first.
        for (int id : family.enabled)
            if (menu->FindItem(id) != nullptr) menu->Enable(id, true);
        for (int id : family.disabled)
            if (menu->FindItem(id) != nullptr) menu->Enable(id, false);
    }
    if (popup == nullptr) return;
    popup->SetAvailableViews(family.popup);
    if (!session.IsZELSession()) return;
    const std::vector<int> kept = CustomSessionPositions(family.popup, confMode);
    // An empty selection is not sent, so the popup keeps the list it had.
    if (!kept.empty()) popup->SetHitCounts(kept);
}

void ReloadConfLayoutMenu(wxMenu* menu, IViewSelPopup* popup) {
    ReloadConfLayoutMenu(menu, popup, meetingdesk::ConfigHolder::Instance()->GetSession(),
                         ConfStateHolder::Instance()->GetConfMode());
}

// Can be called after every role change: a second insertion is refused by title and a missing menu
// is ignored on removal. The result is the role decision, not whether the bar changed.
bool ShowLayoutMenu(wxMenuBar* bar, wxMenu* layoutMenu, int confMode, const LocalRoles& roles,
                    IExtraPaneBar* statusBar) {
    const bool belongs = LayoutMenuBelongs(confMode, roles);
    const wxString title = _("Layout");
    if (belongs)
        InsertMenu(bar, layoutMenu, title, 2);
    else
        RemoveMenu(bar, title);
    if (statusBar != nullptr) statusBar->ShowExtraPane(belongs);
    return belongs;
}

namespace {
// 95 with a step of 10 gives 100, and 3 with a step of -5 gives 0.
int Stepped(int value, int step) { return std::max(0, std::min(value + step, 100)); }
}  // namespace

// The slider's current value is the starting point, so repeated steps add up. Without a slider the
// presentation is not told either; without a presentation the preview still changes.
void AdjustMicVolume(wxPreviewWnd* preview, FramePresentation* presentation, int step) {
    if (preview == nullptr || preview->GetMicSlider() == nullptr) return;
    const int volume = Stepped(preview->GetMicSlider()->GetValue(), step);
    preview->SetMicVolume(volume);
    if (presentation) presentation->SetMicVolume(volume);
}

void AdjustSpeakerVolume(wxPreviewWnd* preview, FramePresentation* presentation, int step) {
    if (preview == nullptr || preview->GetSpeakerSlider() == nullptr) return;
    const int volume = Stepped(preview->GetSpeakerSlider()->GetValue(), step);
    preview->SetSpeakerVolume(volume);
    if (presentation) presentation->SetSpeakerVolume(volume);
}

}  // namespace UIFrameHelper
