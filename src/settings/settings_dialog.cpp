/*
 * Assembles the settings window and answers for its pages. Construction runs Init, then Create,
 * which calls CreateControls to build the pages, load their values and start the watcher thread
 * last. m_pages owns the page objects, m_panels finds the panel of any built page, and m_pageMap
 * holds list positions for listed pages only. The watcher uses the dialog, its change event and
 * its stop flag, so it has to be joined before they go.
 */
#include "settings_dialog.h"

#include <wx/button.h>
#include <wx/iconbndl.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "folder_paths.h"
#include "platform/process/named_pulse_event.h"
#include "settings_event_thread.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"

#include "icons/config_conference.xpm"
#include "icons/config_general.xpm"
#include "icons/config_password.xpm"
#include "icons/config_proxy.xpm"
#include "icons/config_publish.xpm"
#include "icons/config_recording.xpm"
#include "icons/config_schedule.xpm"
#include "icons/config_server.xpm"
#include "icons/config_slide.xpm"
#include "icons/config_uploader.xpm"
#include "icons/settings_16.xpm"
#include "icons/settings_32.xpm"
#include "icons/settings_48.xpm"

wxIMPLEMENT_DYNAMIC_CLASS(CSettingsDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CSettingsDialog, wxDialog)
    EVT_BUTTON(kIdOkButton, CSettingsDialog::OnOkClick)
    EVT_BUTTON(kIdCancelButton, CSettingsDialog::OnCancelClick)
    EVT_BUTTON(kIdApplyButton, CSettingsDialog::OnApplyClick)
    EVT_MENU(kIdSettingsChanged, CSettingsDialog::OnSettingsChanged)
wxEND_EVENT_TABLE()

namespace {
// The image list's order; an icon's position equals its page's kind.
constexpr const char* kIconOrder[] = {
    "images/config_server.xpm",     "images/config_password.xpm",  "images/config_proxy.xpm",
    "images/config_conference.xpm", "images/config_recording.xpm", "images/config_schedule.xpm",
    "images/config_slide.xpm",      "images/config_publish.xpm",   "images/config_general.xpm",
    "images/config_uploader.xpm",
};

// FromUTF8 gives an empty string when the bytes are not valid UTF-8.
wxString Utf8(const std::string& text) { return wxString::FromUTF8(text); }

}  // namespace

// Makes no window yet; Create has to follow before controls or pages exist.
CSettingsDialog::CSettingsDialog() { Init(); }

CSettingsDialog::CSettingsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style)
    : CSettingsDialog(parent, id, title, pos, size, style, &MakeSettingsPage) {}

CSettingsDialog::CSettingsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style,
                                 SettingsPageFactory factory) {
    // The factory is stored between the two calls because Create builds the pages at once and
    // would otherwise fall back to MakeSettingsPage.
    Init();
    m_factory = std::move(factory);
    Create(parent, id, title, pos, size, style);
}

CSettingsDialog::~CSettingsDialog() {
    // The watcher goes first: the event it waits on must outlive its wait.
    StopWatcher();
    m_pChangeEvent.reset();
}

// Puts the members into their state before any window exists. An event that is already open is
// kept, while the request object is made anew.
void CSettingsDialog::Init() {
    m_pListBook = nullptr;
    m_pApplyButton = nullptr;
    m_pageMap.clear();
    m_pages.clear();
    m_panels.clear();
    m_pulse = nullptr;
    m_bStopWatcher = false;
    // Created by the first dialog, opened by the later ones; without it the
    // dialog works unnotified and its saves pulse nothing.
    if (!m_pChangeEvent)
        m_pChangeEvent = v7::platform::CNamedPulseEvent::Open(kSettingsChangeEventName);
    m_pRequest = std::make_unique<CSettingsRequest>();
}

void CSettingsDialog::StartWatcher() {
    // A second call does nothing while a watcher runs, so there is one thread at most.
    if (m_pWatcher) return;
    auto* watcher = new CEventThread(this, m_pChangeEvent.get(), &m_bStopWatcher);
    // A thread that failed to start has nothing to wait for and can be deleted directly.
    // m_pWatcher is set only after a successful start, so StopWatcher never waits for a thread
    // that never ran.
    if (watcher->Create() != wxTHREAD_NO_ERROR || watcher->Run() != wxTHREAD_NO_ERROR) {
        wxLogError("Can't create thread!");
        delete watcher;
        return;
    }
    m_pWatcher = watcher;
}

void CSettingsDialog::StopWatcher() {
    if (!m_pWatcher) return;
    // The flag is raised before Wait, which returns only once the thread has ended; in the
    // opposite order nothing would tell the thread to stop. Deleting the object is left to us, as
    // Wait does not do it.
    m_bStopWatcher = true;
    m_pWatcher->Wait();
    delete m_pWatcher;
    m_pWatcher = nullptr;
}

bool CSettingsDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style) {
    // Covers a dialog made with the default constructor, which brings no factory.
    if (!m_factory) m_factory = &MakeSettingsPage;
    // Command events that the dialog's controls raise and nobody handles stop here instead of
    // climbing to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style, "dialog");
    CreateControls();
    wxIconBundle icons;
    icons.AddIcon(wxIcon(settings_48_xpm));
    icons.AddIcon(wxIcon(settings_32_xpm));
    icons.AddIcon(wxIcon(settings_16_xpm));
    SetIcons(icons);
    // Runs after CreateControls because the smallest allowed size is worked out from the finished
    // controls; centring comes next, when the size is known.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CSettingsDialog::CreateControls() {
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);

    m_pListBook = new wxListbook(this, kIdListBook, wxDefaultPosition, wxDefaultSize, wxBK_DEFAULT);
    // Room for the page list's 80-pixel icons and a page, however few controls
    // the pages bring; pages that need more make the dialog grow.
    m_pListBook->SetMinSize(wxSize(720, 520));
    auto* images = new wxImageList(80, 80, true);
    // AddPage below passes the page's kind as the image index, so adding, leaving out or
    // reordering an icon here must go with the kinds' values.
    for (const char* name : kIconOrder) images->Add(GetIconResource(name));
    // The list book takes ownership of the image list, so it is not deleted here.
    m_pListBook->AssignImageList(images);

    const SettingsMode& mode = GetSettingsMode();
    for (PageKind kind : PageOrder()) {
        // Pages that the mode does not list are built too, so GetPage and GetPagePanel find them
        // all the same.
        std::unique_ptr<ISettingsPage> page = m_factory(kind, *this);
        wxWindow* panel = page->Build(m_pListBook);
        m_panels[kind] = panel;
        if (PageIsListed(kind, mode)) {
            m_pListBook->AddPage(panel, wxGetTranslation(GetPageInfo(kind).szTitle), false, kind);
            // The position counts listed pages only: with two pages already in the book, the next
            // one gets 3 - 1 = 2 whatever its kind.
            m_pageMap[kind] = static_cast<int>(m_pListBook->GetPageCount()) - 1;
        } else {
            // An unlisted panel is still a child of the list book and would show on top of it if
            // it were not hidden.
            panel->Hide();
        }
        m_pages.push_back(std::move(page));
    }
    column->Add(m_pListBook, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    auto* ok = new wxButton(this, kIdOkButton, _("OK"));
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* cancel = new wxButton(this, kIdCancelButton, _("Cancel"));
    buttons->Add(cancel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pApplyButton = new wxButton(this, kIdApplyButton, _("Apply"));
    buttons->Add(m_pApplyButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Enter is OK, Escape and the close box are Cancel, through their handlers.
    ok->SetDefault();
    SetAffirmativeId(kIdOkButton);
    SetEscapeId(kIdCancelButton);

    LoadSettings();
    // The requests take their copy of the saved proxy settings, the video
    // pages compute their dependent fields and the server page its login
    // types, in this order.
    RememberProxySettings();
    // The result of GetPage is used unchecked, so PageOrder has to contain these four kinds even
    // when the mode does not list them.
    for (PageKind kind : {kPageProxy, kPageConference, kPageSlide, kPageServer}) {
        GetPage(kind)->AfterFirstLoad();
    }
    // Started last, so no change notice can arrive while controls are missing or values are still
    // being loaded.
    StartWatcher();
}

// The table is built at the first call and kept. Names must match exactly, and an unknown one
// gives wxNullIcon.
wxIcon CSettingsDialog::GetIconResource(const wxString& name) {
    static const std::map<wxString, const char* const*> s_icons{
        {"images/config_server.xpm", config_server_xpm},
        {"images/config_password.xpm", config_password_xpm},
        {"images/config_proxy.xpm", config_proxy_xpm},
        {"images/config_conference.xpm", config_conference_xpm},
        {"images/config_recording.xpm", config_recording_xpm},
        {"images/config_schedule.xpm", config_schedule_xpm},
        {"images/config_slide.xpm", config_slide_xpm},
        {"images/config_publish.xpm", config_publish_xpm},
        {"images/config_general.xpm", config_general_xpm},
        {"images/config_uploader.xpm", config_uploader_xpm},
    };
    const auto found = s_icons.find(name);
    return found == s_icons.end() ? wxNullIcon : wxIcon(found->second);
}

// Compares what each page reports as its kind and gives nullptr when none matches. The dialog
// keeps ownership of the page.
ISettingsPage* CSettingsDialog::GetPage(PageKind kind) const {
    for (const auto& page : m_pages) {
        if (page->GetKind() == kind) return page.get();
    }
    return nullptr;
}

wxWindow* CSettingsDialog::GetPagePanel(PageKind kind) const {
    const auto found = m_panels.find(kind);
    return found == m_panels.end() ? nullptr : found->second;
}

// Gives -1 for a page that exists but is not listed, so test the result before using it as an
// index.
int CSettingsDialog::GetPagePosition(PageKind kind) const {
    const auto found = m_pageMap.find(kind);
    return found == m_pageMap.end() ? -1 : found->second;
}

void CSettingsDialog::ShowPage(PageKind kind) {
    const auto found = m_pageMap.find(kind);
    // The book selects by position and not by kind; asking for an unlisted page leaves the
    // selection alone.
    if (found != m_pageMap.end()) m_pListBook->SetSelection(static_cast<size_t>(found->second));
}

// This default and the download one start from the user's profile folder, while the schedule and
// banner defaults below start from the program's folder.
wxString CSettingsDialog::GetDefaultAutoSavePath() {
    return Utf8(DefaultAutoSavePath(GetPellinord7ProfileDir()));
}

wxString CSettingsDialog::GetDefaultDownloadPath() {
    return Utf8(DefaultDownloadPath(GetPellinord7ProfileDir()));
}

wxString CSettingsDialog::GetDefaultScheduleAutoSavePath() {
    return Utf8(DefaultScheduleAutoSavePath(v7::common::GetProgramDir()));
}

wxString CSettingsDialog::GetDefaultBannerImagePath() {
    return Utf8(DefaultBannerImagePath(v7::common::GetProgramDir()));
}
