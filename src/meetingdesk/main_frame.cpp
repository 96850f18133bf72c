#include "main_frame.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "core/conferece_notification_receiver.h"
#include "core/message_args.h"
#include "session_info_wnd.h"
#include "ui_logic_layer/conf_ui_model_mediator.h"
#include "ui_logic_layer/conf_state_holder.h"
#include "util/log_engine.h"

namespace {
constexpr char kSource[] = "./main_frame";
}

CMainFrame::~CMainFrame() {
    // Detached from the menu bar, the layout menu is the frame's to delete.
    if (m_pLayoutMenu != nullptr && m_pLayoutMenu->GetMenuBar() == nullptr) delete m_pLayoutMenu;
    m_pLayoutMenu = nullptr;
}

wxDEFINE_EVENT(EVT_MAIN_FRAME_REFRESH_LAYOUT, wxCommandEvent);

void CMainFrame::RefreshLayout() {
    if (m_bLayoutRefreshPending) return;
    m_bLayoutRefreshPending = true;
    wxQueueEvent(this, new wxCommandEvent(EVT_MAIN_FRAME_REFRESH_LAYOUT));
}

void CMainFrame::OnConfMsgNotification(wxConfMsgNotification& event) {
    // A dropped record is only released: it owns whatever it carries.
    if (m_bClosing) return;
    std::shared_ptr<IMessageArgs> record = event.GetArgs();
    if (!record) return;
    if (ConfStateHolder::Instance()->IsIgnoringNotifications()) return;
    if (m_bLeaveAfterRecording && record->GetId() != kMsgRecorderSavingStatus) return;
    DispatchToModels(record);
}

bool CMainFrame::StartConferenceController() {
    bool ok = ConfUIModelMediator::Instance()->StartController(this);
    m_presentation.Init(this);
    return ok;
}

void CMainFrame::StopConferenceController() {
    m_presentation.Detach(0);
    ConfStateHolder::Instance()->Snapshot();
    ConfUIModelMediator::Instance()->StopController();
}

void CMainFrame::DispatchToModels(const std::shared_ptr<IMessageArgs>& record) {
    ConfUIModelMediator::Instance()->Dispatch(record.get());
}

void CMainFrame::OnRefreshLayout(wxCommandEvent& /*event*/) {
    m_bLayoutRefreshPending = false;
    Layout();
}

bool CMainFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, title, pos, size, style)) return false;
    CreateMenus();
    CreatePanels();
    CreateStatusBar(2);
    SetStatusText(_("Ready"), 0);

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnStatisticsTimer, this, ID_STATISTICS_TIMER);
    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnHotKey, this, ID_HOT_KEY);
    Bind(EVT_MAIN_FRAME_REFRESH_LAYOUT, &CMainFrame::OnRefreshLayout, this);
    Bind(wxEVT_CONF_MSG_NOTIFICATION, &CMainFrame::OnConfMsgNotification, this);

    UIFrameHelper::FillCaptureSizeLabels(m_qualityLabels);
    UIFrameHelper::BuildCaptureSizeMenu(m_pQualityMenu, m_qualityLabels);
    m_keyboardHook.Install();
    m_keyboardHook.SetTarget(this, ID_HOT_KEY);
    UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, &m_layoutPopup);
    UIFrameHelper::ShowLayoutMenu(GetMenuBar(), m_pLayoutMenu, ConfStateHolder::Instance()->GetConfMode(),
                                  LocalRoles{}, this);
    m_statisticsTimer.SetOwner(this, ID_STATISTICS_TIMER);
    m_statisticsTimer.Start(1000, wxTIMER_CONTINUOUS);
    return true;
}

void CMainFrame::CreateMenus() {
    auto* bar = new wxMenuBar();
    auto* conference = new wxMenu();
    conference->AppendCheckItem(ID_FOLLOW_LAYOUT, _("Follow layout"));
    conference->Check(ID_FOLLOW_LAYOUT, true);
    conference->AppendCheckItem(ID_HOST_SECOND_VIDEO, _("Host's 2nd Video"));
    conference->AppendSeparator();
    conference->Append(wxID_EXIT, _("Exit"));
    bar->Append(conference, _("Conference"));

    m_pModeMenu = new wxMenu();
    m_pModeMenu->AppendRadioItem(ID_MODE_HOST_CONTROL, _("Host Control"));
    m_pModeMenu->AppendRadioItem(ID_MODE_INTERACTIVE, _("Interactive"));
    m_pModeMenu->AppendRadioItem(ID_MODE_BOSS_SECRETARY, _("Boss/Secretary"));
    m_pModeMenu->AppendRadioItem(ID_MODE_VIDEO_CONFERENCE, _("Video Conference"));
    bar->Append(m_pModeMenu, _("Conference Mode"));

    m_pQualityMenu = new wxMenu();
    bar->Append(m_pQualityMenu, _("Conference Quality"));

    m_pLayoutMenu = new wxMenu();
    struct Item {
        int id;
        const char* label;
    };
    static const Item kLayouts[] = {
        {10301, "Lecture  Alt+1"}, {10304, "2 Video + Slide  Alt+2"}, {10313, "3 Video + Slide  Alt+3"},
        {10302, "4 Video + Slide  Alt+4"}, {10303, "Slide  Alt+0"}, {10305, "1 Video  Alt+5"},
        {10306, "2 Video  Alt+6"}, {10307, "4 Video  Alt+7"}, {10308, "9 Video  Alt+8"},
        {10309, "16 Video  Alt+9"}, {10311, "1 + 5  Alt+q"},
    };
    // The Alt shortcuts are the hot keys' own: shown in the label, not bound as accelerators.
    for (const Item& item : kLayouts) m_pLayoutMenu->Append(item.id, wxGetTranslation(item.label));
    SetMenuBar(bar);
    Bind(wxEVT_COMMAND_MENU_SELECTED, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
}

void CMainFrame::CreatePanels() {
    // Plain stand-ins where the video, participant and document panels go.
    auto* root = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto addPanel = [&](const wxString& label, int proportion, const wxColour& colour) {
        auto* panel = new wxPanel(root, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
        panel->SetBackgroundColour(colour);
        auto* inner = new wxBoxSizer(wxVERTICAL);
        auto* text = new wxStaticText(panel, wxID_ANY, label);
        // Readable on the dark video panel as on the light ones.
        const bool dark = colour.Red() + colour.Green() + colour.Blue() < 384;
        text->SetForegroundColour(dark ? *wxWHITE : *wxBLACK);
        inner->Add(text, 0, wxALL, 8);
        panel->SetSizer(inner);
        sizer->Add(panel, proportion, wxEXPAND | wxALL, 2);
    };
    addPanel(_("Participants"), 1, wxColour(0xEE, 0xEE, 0xF4));
    addPanel(_("Video"), 3, wxColour(0x30, 0x30, 0x38));
    addPanel(_("Documents"), 2, wxColour(0xF8, 0xF8, 0xF8));
    root->SetSizer(sizer);
}

void CMainFrame::StartConference(bool restart, int value) {
    HxLogWrite(3, kSource, __LINE__, "StartConference restart=%d value=%d", restart ? 1 : 0, value);
    int delay = 2;
    if (m_nParticipantCount > 50) {
        delay = ReconnectDelaySeconds(m_nParticipantCount);
        SetStatusText(wxString("Please wait ") << delay << " seconds", 0);
    }
    if (!StartConferenceController())
        HxLogWrite(5, kSource, __LINE__, "%s", "StartConferenceController failed");
    m_presentation.StartOprDelayed(delay, value);
}

bool CMainFrame::HandleKey(int keyCode) {
    if (keyCode != WXK_ESCAPE) return false;
    if (m_bSimulatedFullScreen) {
        ShowFFSAttachWnd(nullptr, false);
        return true;
    }
    if (IsFullScreen()) {
        ShowFullScreen(false);
        return true;
    }
    return false;
}

void CMainFrame::ShowFFSAttachWnd(wxWindow* /*window*/, bool show) { m_bSimulatedFullScreen = show; }

void CMainFrame::ShowExtraPane(bool show) {
    m_bExtraPane = show;
    if (wxStatusBar* bar = GetStatusBar()) {
        const int widths[] = {-1, show ? 160 : 0};
        bar->SetStatusWidths(2, widths);
    }
}

void CMainFrame::ShowConnectStatus(const ChannelConnectionPara& /*channel*/) {}

void CMainFrame::BuildCaptureSizeMenu(int /*value*/) {
    UIFrameHelper::BuildCaptureSizeMenu(m_pQualityMenu, m_qualityLabels);
}

void CMainFrame::ShowNotice(const wxString& text) { SessionInfoAddLine(text, 0); }

void CMainFrame::ExitBigConferenceView() { UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, &m_layoutPopup); }

bool CMainFrame::IsHostSecondVideoOn() {
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(ID_HOST_SECOND_VIDEO) : nullptr;
    return item != nullptr && item->IsEnabled() && item->IsChecked();
}

bool CMainFrame::IsFollowLayout() {
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(ID_FOLLOW_LAYOUT) : nullptr;
    if (item == nullptr || !item->IsEnabled()) return true;
    return item->IsChecked();
}

void CMainFrame::OnStatisticsTimer(wxTimerEvent& /*event*/) { ++m_nStatisticsTicks; }

void CMainFrame::OnHotKey(wxCommandEvent& event) {
    m_hotKeys.push_back(event.GetInt());
    HxLogWrite(3, kSource, __LINE__, "hot key %d", event.GetInt());
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // The final exit: no more hot keys, no more statistics.
    m_bClosing = true;
    m_statisticsTimer.Stop();
    m_keyboardHook.Uninstall();
    StopConferenceController();
    event.Skip();
}

bool FilterKeyForFrame(CMainFrame* frame, wxEvent& event) {
    if (frame == nullptr || event.GetEventType() != wxEVT_KEY_DOWN) return false;
    return frame->HandleKey(static_cast<wxKeyEvent&>(event).GetKeyCode());
}
