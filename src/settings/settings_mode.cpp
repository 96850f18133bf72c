#include "settings_mode.h"

#include <array>

namespace {

bool Has(const std::string& joined, const char* switchText) {
    return joined.find(switchText) != std::string::npos;
}

struct ModeRow {
    const char* szSwitch;
    bool s, t, c, l, x;
};

// Only the first switch present, in this order, sets the products.
constexpr std::array<ModeRow, 8> kModes{{
    {"-a", true, true, true, true, false},
    {"-s", true, false, false, false, false},
    {"-m", true, false, true, false, false},
    {"-t", false, true, false, false, false},
    {"-n", false, true, true, false, false},
    {"-c", false, true, true, false, true},
    {"-d", false, false, false, true, false},
    {"-l", false, false, true, true, false},
}};

struct PageSwitch {
    const char* szSwitch;
    PageKind kind;
};

constexpr PageSwitch kServer{"-pserver", kPageServer};
constexpr PageSwitch kPassword{"-ppassword", kPagePassword};
constexpr PageSwitch kProxy{"-pproxy", kPageProxy};
constexpr PageSwitch kConference{"-pconference", kPageConference};
constexpr PageSwitch kGeneral{"-pgeneral", kPageGeneral};
constexpr PageSwitch kRecording{"-precording", kPageOneTouch};
constexpr PageSwitch kSchedule{"-pschedule", kPageSchedule};
constexpr PageSwitch kSlide{"-pslide", kPageSlide};
constexpr PageSwitch kPublish{"-ppublish", kPagePublish};

// The page switches a mode looks at, in the order they are examined.
std::vector<PageSwitch> PageSwitchesOf(const SettingsMode& mode) {
    if (mode.bOneTouch && mode.bScheduler && mode.bSlide) {
        return {kServer,    kPassword, kProxy, kConference, kGeneral,
                kRecording, kSchedule, kSlide, kPublish};
    }
    if (mode.bOneTouch) {
        return {kServer, kPassword, kProxy, kConference, kGeneral, kRecording, kPublish};
    }
    if (mode.bScheduler) {
        return {kServer, kPassword, kProxy, kConference, kGeneral, kSchedule, kPublish};
    }
    if (mode.bSlide) {
        return {kServer, kPassword, kProxy, kConference, kGeneral, kSlide, kPublish};
    }
    return {};
}

// The number of listed pages before `named` in the fixed order: the named
// page's position, or that of the next listed page when the mode leaves it out.
int PositionOf(PageKind named, const SettingsMode& mode) {
    int position = 0;
    for (PageKind kind : PageOrder()) {
        if (kind == named) break;
        if (PageIsListed(kind, mode)) ++position;
    }
    return position;
}

}  // namespace

const std::vector<PageKind>& PageOrder() {
    static const std::vector<PageKind> s_order{
        kPageServer,   kPagePassword, kPageProxy, kPageConference, kPageGeneral,
        kPageOneTouch, kPageSchedule, kPageSlide, kPagePublish,    kPageUploader};
    return s_order;
}

SettingsMode& GetSettingsMode() {
    static SettingsMode s_mode;
    return s_mode;
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
    std::string joined;
    for (const std::string& argument : arguments) {
        joined += argument;
        joined += ' ';
    }
    return joined;
}

bool PageIsListed(PageKind kind, const SettingsMode& mode) {
    switch (kind) {
        case kPagePassword:
            return !mode.bScheduler;
        case kPageConference:
            return mode.bConference;
        case kPageOneTouch:
            return mode.bOneTouch && !mode.bConferenceOnly;
        case kPageSchedule:
            return mode.bScheduler && !mode.bConferenceOnly;
        case kPageSlide:
            return mode.bSlide && !mode.bConferenceOnly;
        case kPageUploader:
            return !mode.bConferenceOnly;
        case kPageServer:
        case kPageProxy:
        case kPageGeneral:
        case kPagePublish:
            return true;
    }
    return false;
}

SettingsCommandLine ReadSettingsCommandLine(const std::string& joined) {
    SettingsCommandLine result;
    result.bHeadless = Has(joined, "-h");
    result.bNoScheduler = Has(joined, "-hc");
    SettingsMode& mode = result.mode;
    if (result.bHeadless) {
        mode.bOneTouch = true;
        mode.bScheduler = !result.bNoScheduler;
        return result;
    }
    for (const ModeRow& row : kModes) {
        if (Has(joined, row.szSwitch)) {
            mode.bScheduler = row.s;
            mode.bOneTouch = row.t;
            mode.bConference = row.c;
            mode.bSlide = row.l;
            mode.bConferenceOnly = row.x;
            break;
        }
    }
    mode.bValidateAll = Has(joined, "-va");
    for (const PageSwitch& page : PageSwitchesOf(mode)) {
        if (Has(joined, page.szSwitch)) {
            mode.nStartPage = PositionOf(page.kind, mode);
            break;
        }
    }
    return result;
}
