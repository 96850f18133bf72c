#include <wx/panel.h>

#include <array>

#include "page_conference.h"
#include "page_general.h"
#include "page_onetouch.h"
#include "page_publish.h"
#include "page_schedule.h"
#include "page_password.h"
#include "page_proxy.h"
#include "page_publish.h"
#include "page_server.h"
#include "page_slide.h"
#include "page_uploader.h"
#include "settings_dialog.h"
#include "settings_ids.h"
#include "settings_page.h"

namespace {

constexpr long kPanelStyle = wxNO_BORDER | wxTAB_TRAVERSAL;

// In PageKind order.
const std::array<SettingsPageInfo, 10> kPages{{
    {kPageServer, "Server", "images/config_server.xpm", kIdServerPanel, kPanelStyle},
    {kPagePassword, "Password", "images/config_password.xpm", kIdPasswordPanel, kPanelStyle},
    {kPageProxy, "Proxy", "images/config_proxy.xpm", kIdProxyPanel, kPanelStyle},
    {kPageConference, "Conference", "images/config_conference.xpm", kIdConferencePanel,
     kPanelStyle},
    {kPageOneTouch, "One Touch", "images/config_recording.xpm", kIdOneTouchPanel, kPanelStyle},
    {kPageSchedule, "Scheduled recording", "images/config_schedule.xpm", kIdSchedulePanel,
     kPanelStyle},
    {kPageSlide, "Slide Recording", "images/config_slide.xpm", kIdSlidePanel, wxTAB_TRAVERSAL},
    {kPagePublish, "Publish", "images/config_publish.xpm", kIdPublishPanel, kPanelStyle},
    {kPageGeneral, "Pellinord", "images/config_general.xpm", kIdGeneralPanel, kPanelStyle},
    {kPageUploader, "Batch Upload", "images/config_uploader.xpm", kIdUploaderPanel,
     wxTAB_TRAVERSAL},
}};

}  // namespace

const SettingsPageInfo& GetPageInfo(PageKind kind) { return kPages.at(static_cast<size_t>(kind)); }

wxWindow* CBlankSettingsPage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(m_kind);
    return new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
}

// The pages' own classes take the place of the blank ones here as they come.
std::unique_ptr<ISettingsPage> MakeSettingsPage(PageKind kind, CSettingsDialog& dialog) {
    switch (kind) {
        case kPageServer:
            return std::make_unique<CServerPage>(dialog);
        case kPagePassword:
            return std::make_unique<CPasswordPage>(dialog);
        case kPageProxy:
            return std::make_unique<CProxyPage>();
        case kPageConference:
            return std::make_unique<CConferencePage>(dialog);
        case kPageOneTouch:
            return std::make_unique<COneTouchPage>(dialog);
        case kPageSchedule:
            return std::make_unique<CSchedulePage>(dialog);
        case kPageGeneral:
            return std::make_unique<CGeneralPage>(dialog);
        case kPageSlide:
            return std::make_unique<CSlidePage>(dialog);
        case kPagePublish:
            return std::make_unique<CPublishSettingsPage>();
        case kPageUploader:
            return std::make_unique<CUploaderPage>();
        default:
            break;
    }
    return std::make_unique<CBlankSettingsPage>(kind);
}
