// The frame helper's size rules, its menus on real wxMenus, the layout
// families with the popup and the Layout menu by role; the hot-key table.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "logic/core/conf_config.h"
#include "popup_test_env.h"
#include "logic/keyboard_hook.h"
#include "logic/ui_frame_helper.h"

namespace H = UIFrameHelper;

namespace {

constexpr int Capture(int w, int h) { return w + h * 65536; }

TEST(FrameHelperSizes, TheCasesThatMatter) {
    EXPECT_EQ(H::IndexFromCaptureSize(Capture(800, 600)), 1);
    EXPECT_EQ(H::IndexFromCaptureSize(Capture(1024, 768)), 1);
    EXPECT_EQ(H::IndexFromCaptureSize(Capture(640, 480)), 0);
    EXPECT_EQ(H::IndexFromCaptureSize(Capture(1920, 1080)), 4);
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(H::IndexFromCaptureSize(H::CaptureSizeFromIndex(index)), index);
    EXPECT_EQ(H::CaptureSizeFromIndex(7), Capture(640, 480));
    EXPECT_EQ(H::QualityMenuIdFromIndex(-1), 10122);
    EXPECT_EQ(H::PackSize(1280, 720), 1280 * 65536 + 720);
    EXPECT_EQ(H::PackedSizeSwap(Capture(1280, 720)), H::PackSize(1280, 720));
    EXPECT_TRUE(H::IsAtLeastHd(1280, 720));
    EXPECT_FALSE(H::IsAtLeastHd(1279, 720));
    EXPECT_TRUE(H::IsAboveHd(921599.5f));
    EXPECT_FALSE(H::IsAboveHd(921599.4f));
    EXPECT_EQ(H::AdjustLayoutForSize(Capture(640, 480), 10309), 10307);
    EXPECT_EQ(H::AdjustLayoutForSize(Capture(960, 720), 10309), 10308);
    EXPECT_EQ(H::AdjustLayoutForSize(Capture(1280, 720), 10309), 10309);

    int w = 0, h = 0;
    EXPECT_TRUE(H::FitTo19200(160, 120, w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(160, 120));
    EXPECT_TRUE(H::FitTo19200(1280, 720, w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(976, 544));
    EXPECT_TRUE(H::FitTo19200(640, 480, w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(480, 368));
    EXPECT_FALSE(H::FitTo19200(0, 480, w, h));

    int sw = 1366, sh = 768, ow = 1280, oh = 720;
    H::ScaleToArea(sw, sh, ow, oh);
    EXPECT_EQ(std::make_pair(sw, sh), std::make_pair(1364, 768));
    EXPECT_EQ(std::make_pair(ow, oh), std::make_pair(1264, 720));
    sw = 800, sh = 600, ow = 1280, oh = 720;
    H::ScaleToArea(sw, sh, ow, oh);
    EXPECT_EQ(std::make_pair(ow, oh), std::make_pair(1104, 816));
    int rw = 1366, rh = 771, rOutW = 0, rOutH = 0;
    H::RoundSize(rw, rh, rOutW, rOutH);
    EXPECT_EQ(std::make_tuple(rw, rh, rOutW, rOutH), std::make_tuple(1364, 768, 1360, 768));
}

// The same arithmetic in NumPy's float32, over a grid of sizes.
TEST(FrameHelperSizes, SinglePrecisionMatchesAFloat32Reference) {
    const char* script =
        "import numpy as np, sys\n"
        "f=np.float32\n"
        "for w in range(100, 2000, 97):\n"
        "  for h in range(100, 1200, 89):\n"
        "    A=f(w)*f(h)*f(0.6); oh=np.sqrt(A/(f(w)/f(h))); ow=A/oh\n"
        "    fw=(int(ow)//16)*16; fh=(int(oh)//16)*16\n"
        "    w4=w&~3; h4=h&~3\n"
        "    k=np.sqrt(f(1280)*f(720))/np.sqrt(f(w4)*f(h4))\n"
        "    sw=(int(np.floor(f(w4)*k+f(0.5)))//16)*16; sh=(int(np.floor(f(h4)*k+f(0.5)))//16)*16\n"
        "    print(w,h,fw,fh,sw,sh)\n";
    FILE* pipe =
        ::popen(("timeout 60 /usr/bin/python3 -c '" + std::string(script) + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0) << "Debian's python3 with python3-numpy is needed";
    std::istringstream lines(out);
    int w, h, fw, fh, sw, sh, count = 0;
    while (lines >> w >> h >> fw >> fh >> sw >> sh) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        int outW = 0, outH = 0;
        if (w * h > 19200) {
            ASSERT_TRUE(H::FitTo19200(w, h, outW, outH));
            EXPECT_EQ(outW, fw);
            EXPECT_EQ(outH, fh);
        }
        int iw = w, ih = h, ow = 1280, oh = 720;
        H::ScaleToArea(iw, ih, ow, oh);
        EXPECT_EQ(ow, sw);
        EXPECT_EQ(oh, sh);
        ++count;
    }
    EXPECT_GT(count, 200);
}

std::vector<wxString> Labels(wxMenu& menu) {
    std::vector<wxString> labels;
    for (wxMenuItem* item : menu.GetMenuItems()) labels.push_back(item->GetItemLabelText());
    return labels;
}

wxString Checked(wxMenu& menu) {
    for (wxMenuItem* item : menu.GetMenuItems())
        if (item->IsChecked()) return item->GetItemLabelText();
    return wxString();
}

using FrameHelperMenus = popup_test::PopupTest;

TEST_F(FrameHelperMenus, TheQualityMenuForEveryPowerAndQuality) {
    std::map<int, wxString> labels;
    H::FillCaptureSizeLabels(labels);
    EXPECT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels[H::PackSize(1920, 1080)], "1920x1080");
    const std::vector<wxString> all{"1280x720", "960x720", "800x600", "640x480"};
    // For each power: the items for qualities 0-4 in menu order.
    const std::vector<std::vector<std::vector<wxString>>> expected{
        {{"640x480"}, all, all, all, all},
        {{"800x600", "640x480"}, {"800x600", "640x480"}, all, all, all},
        {{"960x720", "800x600", "640x480"},
         {"960x720", "800x600", "640x480"},
         {"960x720", "800x600", "640x480"},
         all,
         all},
        {all, all, all, all, all},
        {{"1920x1080", "1280x720", "960x720", "800x600", "640x480"}},
    };
    const wxString sizeOf[] = {"640x480", "800x600", "960x720", "1280x720", "1920x1080"};
    for (int power = 0; power < 5; ++power) {
        for (int quality = 0; quality < 5; ++quality) {
            SCOPED_TRACE("power " + std::to_string(power) + " quality " + std::to_string(quality));
            wxMenu menu;
            H::BuildCaptureSizeMenu(&menu, labels, power, quality);
            const auto& want =
                expected[power].size() > 1 ? expected[power][quality] : expected[power][0];
            EXPECT_EQ(Labels(menu), want);
            // The item of the quality is checked when the menu has it; else the
            // radio group keeps its first item.
            const bool has = std::find(want.begin(), want.end(), sizeOf[quality]) != want.end();
            EXPECT_EQ(Checked(menu), has ? sizeOf[quality] : want.front());
            // Built again: nothing doubles.
            H::BuildCaptureSizeMenu(&menu, labels, power, quality);
            EXPECT_EQ(menu.GetMenuItemCount(), want.size());
        }
    }
    wxMenu none;
    H::BuildCaptureSizeMenu(&none, labels, 5, 0);
    EXPECT_EQ(none.GetMenuItemCount(), 0u);
}

class RecordingPopup : public IViewSelPopup {
public:
    void SetAvailableViews(const std::vector<int>& positions) override { available = positions; }
    int SetHitCounts(const std::vector<int>& positions) override {
        hits = positions;
        ++hitCalls;
        return static_cast<int>(positions.size());
    }
    std::vector<int> available, hits;
    int hitCalls = 0;
};

TEST_F(FrameHelperMenus, LayoutFamiliesFollowTheQualityThirdVideoAndTheCustomSession) {
    struct Case {
        int quality;
        bool thirdVideo;
        std::vector<int> popup;
        std::vector<int> disabled;
    } cases[] = {
        {0, false, {1, 2, 3, 4, 13, 5, 6, 7, 11}, {10308, 10309, 10310, 10312}},
        {0, true, {1, 2, 3, 4, 13, 5, 6, 7}, {10308, 10309, 10310, 10311, 10312}},
        {2, false, {1, 2, 3, 4, 13, 5, 6, 7, 8, 11}, {10309, 10310}},
        {4, true, {1, 2, 3, 4, 13, 5, 6, 7, 8, 9}, {10310, 10311}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("quality " + std::to_string(c.quality) + (c.thirdVideo ? " third video" : ""));
        meetingdesk::CSessionConfig session;
        session.SetQualityPower(4);
        session.SetVideoQuality(c.quality);
        session.SetThirdVideo(c.thirdVideo);
        wxMenu menu;
        for (int id = 10300; id <= 10313; ++id) menu.Append(id, wxString::Format("%d", id));
        RecordingPopup popup;
        H::ReloadConfLayoutMenu(&menu, &popup, session, 0);
        EXPECT_EQ(popup.available, c.popup);
        EXPECT_EQ(popup.hitCalls, 0);
        std::vector<int> disabled;
        for (int id = 10300; id <= 10313; ++id)
            if (!menu.IsEnabled(id)) disabled.push_back(id);
        EXPECT_EQ(disabled, c.disabled);
    }
    // An unknown quality: the assertion, then the rules of 0.
    meetingdesk::CSessionConfig odd;
    odd.SetVideoQuality(9);
    RecordingPopup oddPopup;
    H::ReloadConfLayoutMenu(nullptr, &oddPopup, odd, 0);
    EXPECT_EQ(oddPopup.available, (std::vector<int>{1, 2, 3, 4, 13, 5, 6, 7, 11}));
    EXPECT_EQ(popup_test::TakeAssertions().size(), 1u);

    // The custom session "ZEL" keeps the mode's positions that the family has.
    struct ZelCase {
        int mode;
        int quality;
        std::vector<int> hits;
    } zel[] = {
        {0, 0, {1, 4, 5, 2}}, {1, 0, {4, 2}}, {1, 4, {4, 2, 8, 9}}, {4, 2, {1, 7, 8}}, {3, 4, {}}};
    for (const ZelCase& c : zel) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        meetingdesk::CSessionConfig session;
        session.SetQualityPower(4);
        session.SetVideoQuality(c.quality);
        session.SetCustomSession(wxT("ZEL  "));
        RecordingPopup popup;
        H::ReloadConfLayoutMenu(nullptr, &popup, session, c.mode);
        EXPECT_EQ(popup.hits, c.hits);
        EXPECT_EQ(popup.hitCalls, c.hits.empty() ? 0 : 1);
    }
}

class RecordingBar : public IExtraPaneBar {
public:
    void ShowExtraPane(bool show) override { shown.push_back(show); }
    std::vector<bool> shown;
};

TEST_F(FrameHelperMenus, TheLayoutMenuBelongsByRoleAndMode) {
    struct Case {
        int mode;
        LocalRoles roles;
        bool belongs;
    } cases[] = {
        {0, {false, false, true}, true},  {0, {true, true, false}, false},
        {1, {false, false, true}, true},  {3, {true, false, false}, true},
        {3, {false, true, true}, true},   {3, {false, false, true}, false},
        {3, {false, true, false}, false}, {4, {false, false, false}, false},
    };
    wxMenuBar bar;
    bar.Append(new wxMenu(), "Conference");
    bar.Append(new wxMenu(), "Conference Mode");
    bar.Append(new wxMenu(), "Conference Quality");
    auto* layout = new wxMenu();  // the bar's while inserted
    RecordingBar status;
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        EXPECT_EQ(H::ShowLayoutMenu(&bar, layout, c.mode, c.roles, &status), c.belongs);
        const int index = bar.FindMenu("Layout");
        EXPECT_EQ(index, c.belongs ? 2 : wxNOT_FOUND);
        EXPECT_EQ(bar.GetMenuCount(), c.belongs ? 4u : 3u);
        ASSERT_FALSE(status.shown.empty());
        EXPECT_EQ(status.shown.back(), c.belongs);
    }
    if (bar.FindMenu("Layout") == wxNOT_FOUND) delete layout;
}

TEST(HotKeys, TheTable) {
    struct Case {
        const char* name;
        int key;
        bool leftShift, esc, alt;
        int value;
    } cases[] = {
        {"Esc", 27, false, false, false, 100},
        {"Esc with left Shift held", 27, true, false, false, 107},
        {"left Shift with Esc held", 160, false, true, false, 107},
        {"left Shift alone", 160, false, false, false, -1},
        {"right Shift with Esc held", 161, false, true, false, -1},
        {"F2", 113, false, false, false, 101},
        {"Alt+F2", 113, false, false, true, 101},
        {"F3", 114, false, false, false, 102},
        {"F4", 115, false, false, false, 103},
        {"F5", 116, false, false, false, 104},
        {"F6 to F10", 117, false, false, false, -1},
        {"F11", 122, false, false, false, 105},
        {"F12", 123, false, false, false, 106},
        {"Alt+Left", 37, false, false, true, 247},
        {"Alt+Down", 40, false, false, true, 250},
        {"Left without Alt", 37, false, false, false, -1},
        {"Alt+0", 48, false, false, true, 48},
        {"Alt+3", 51, false, false, true, 51},
        {"Alt+M", 77, false, false, true, 77},
        {"Alt+Q", 81, false, false, true, 81},
        {"Alt+S", 83, false, false, true, 83},
        {"Alt+V", 86, false, false, true, 86},
        {"Alt+A", 65, false, false, true, -1},
        {"Alt+keypad 3", 99, false, false, true, 204},
        {"Alt+keypad 9", 105, false, false, true, 210},
        {"M without Alt", 77, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HotKeyValue(c.key, c.leftShift, c.esc, c.alt), c.value);
    }
}

}  // namespace
