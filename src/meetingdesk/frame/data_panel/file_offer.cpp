/*
 * Asks the user about each file offered to them and reports the answer to the browser window.
 * CFileWndMgr::ShowOffer checks the offered name, opens a CFTS dialog and files it under the user
 * and file ids. The dialog's buttons settle a name and path, then call back into the manager,
 * which passes a download record or a cancellation to the browser. Received byte counts come in
 * through UpdateProgress, which finds the dialog by the same two ids. SetInfo has to run before
 * any progress is set, because the dialog measures progress against the size stored there.
 */
#include "frame/data_panel/file_offer.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "pages/offered_file_name.h"
#include "platform/process/child_program.h"
#include "platform/process/program_launcher.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./data_panel/file_offer";

// One chooser shared by all dialogs, built on first use. While it is empty, OnSaveAs shows the
// ordinary file dialog instead.
CFTS::SaveAsChooser& Chooser() {
    static CFTS::SaveAsChooser chooser;
    return chooser;
}

// A small document with a downward arrow, drawn once.
wxBitmap OfferPicture() {
    wxImage image(30, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool page = x >= 6 && x < 24 && y >= 3 && y < 27;
            const bool edge = page && (x == 6 || x == 23 || y == 3 || y == 26);
            const int cx = x - 15;
            // The shaft covers x 14 to 16. The head narrows by one pixel on each side per row,
            // from 4 either side of the centre at y 17 to a single pixel at y 21.
            const bool arrow = (y >= 8 && y < 17 && cx >= -1 && cx <= 1) ||
                               (y >= 17 && y < 22 && std::abs(cx) <= 21 - y);
            unsigned char r = 0xF4, g = 0xF4, b = 0xF4;
            if (page) r = g = b = 0xFF;
            if (edge) r = g = b = 0x70;
            if (arrow) {
                r = 0x20;
                // The green darkens towards the top. The arrow ends at y 21, where 112 + 63 = 175
                // still fits the byte.
                g = 0x70 + static_cast<unsigned char>(y * 3);
                b = 0xD0;
            }
            image.SetRGB(x, y, r, g, b);
        }
    }
    return wxBitmap(image);
}
}  // namespace

// ---- CFTS -------------------------------------------------------------------------------------

void CFTS::SetSaveAsChooser(SaveAsChooser chooser) { Chooser() = std::move(chooser); }

// If Create fails, the constructor returns before any control exists; the null tests in SetTitle,
// Relayout, GetGaugeValue and SetProgress cover that state. The buttons' events travel up to the
// dialog, so binding here by id is enough.
CFTS::CFTS(wxWindow* parent, wxWindowID id, const wxString& title, CFileWndMgr* manager)
    : m_pMgr(manager) {
    if (!wxDialog::Create(parent, id, title, wxDefaultPosition, wxDefaultSize, 0x00080000,
                          L"CFTS")) {
        wxFAIL_MSG(
            "wxDialog::Create(parent, id, title, wxDefaultPosition, wxDefaultSize, 0x00080000, L\"CFTS\")");
        return;
    }
    CreateControls(title);
    Centre();
    Bind(wxEVT_BUTTON, &CFTS::OnAccept, this, ID_ACCEPT);
    Bind(wxEVT_BUTTON, &CFTS::OnSaveAs, this, ID_SAVE_AS);
    Bind(wxEVT_BUTTON, &CFTS::OnDecline, this, ID_DECLINE);
    Bind(wxEVT_BUTTON, &CFTS::OnCancel, this, ID_CANCEL);
}

// Accept, Save As and Decline share one row, while Cancel sits below the gauge, outside that row.
// It therefore stays visible during a download, after the answer buttons have been hidden.
void CFTS::CreateControls(const wxString& title) {
    m_pMainSizer = new wxBoxSizer(wxVERTICAL);
    m_pInfoSizer = new wxFlexGridSizer(0, 2, 0, 0);
    m_pInfoSizer->AddGrowableCol(1);
    m_pIcon = new wxStaticBitmap(this, wxID_ANY, OfferPicture(), wxDefaultPosition, wxDefaultSize,
                                 wxBORDER_NONE, "staticBitmap");
    m_pInfoSizer->Add(m_pIcon, 1, wxEXPAND | wxALL, 5);
    m_pText =
        new wxStaticText(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_pInfoSizer->Add(m_pText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pMainSizer->Add(m_pInfoSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 10);
    m_pMainSizer->AddStretchSpacer(1);

    m_pBtnSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pBtnAccept = new wxButton(this, ID_ACCEPT, _("Accept"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    m_pBtnAccept->SetDefault();
    m_pBtnSaveAs = new wxButton(this, ID_SAVE_AS, _("Save As"));
    m_pBtnDecline = new wxButton(this, ID_DECLINE, _("Decline"));
    for (wxButton* button : {m_pBtnAccept, m_pBtnSaveAs, m_pBtnDecline})
        m_pBtnSizer->Add(button, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pMainSizer->Add(m_pBtnSizer, 0, wxALIGN_CENTER_HORIZONTAL);

    // The range of 100 matches the percentage that SetProgress computes.
    m_pGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 10), wxGA_HORIZONTAL,
                           wxDefaultValidator, "gauge");
    m_pMainSizer->Add(m_pGauge, 0, wxEXPAND | wxALL, 5);
    m_pBtnCancel = new wxButton(this, ID_CANCEL, _("Cancel"));
    m_pMainSizer->Add(m_pBtnCancel, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);
    m_pMainSizer->AddSpacer(10);
    SetSizer(m_pMainSizer);
    m_pMainSizer->Fit(this);
}

// The offer text is both the window title and the label in the dialog, so both change together.
// Before the label exists only the window title is set.
void CFTS::SetTitle(const wxString& title) {
    wxDialog::SetTitle(title);
    if (m_pText == nullptr) return;
    m_pText->SetLabel(title);
    Relayout();
}

void CFTS::Relayout() {
    if (m_pInfoSizer) m_pInfoSizer->Layout();
    if (m_pMainSizer) m_pMainSizer->Layout();
}

// Puts the dialog back to an unanswered offer with nothing received. At this point the save path
// is the receive folder; OnSaveAs later replaces it with the full path of a file.
void CFTS::SetInfo(const FileOffer& offer, const wxString& localName) {
    m_nUserId = offer.userId;
    m_nFileId = offer.fileId;
    m_nFileSize = offer.size;
    m_strFileName = offer.fileName;
    m_strSavePath = offer.receiveFolder;
    m_strSender = offer.sender;
    m_strExtra = offer.extra;
    m_strLocalName = localName;
    m_nReceived = 0;
    m_bAccepted = false;
    m_bSavedAs = false;
}

int CFTS::GetGaugeValue() const { return m_pGauge ? m_pGauge->GetValue() : 0; }

wxButton* CFTS::GetButton(int id) const {
    switch (id) {
        case ID_ACCEPT:
            return m_pBtnAccept;
        case ID_SAVE_AS:
            return m_pBtnSaveAs;
        case ID_DECLINE:
            return m_pBtnDecline;
        case ID_CANCEL:
            return m_pBtnCancel;
        default:
            return nullptr;
    }
}

// The save path has two meanings. After Save As it is a file such as /home/u/docs/a.pdf, so the
// folder is /home/u/docs; after a plain Accept it is already the folder and is returned unchanged.
wxString CFTS::GetFolderToOpen() const {
    if (m_bSavedAs) return wxFileName(m_strSavePath).GetPath();
    return m_strSavePath;
}

// Moves the gauge and, once the whole file is there, turns the dialog into its finished form: Save
// As becomes Open Folder and Cancel becomes Close. The handlers stay bound to the same ids, so
// they ask IsComplete to tell which meaning a click has.
void CFTS::SetProgress(int64_t received) {
    if (m_pGauge == nullptr) return;
    // Counts outside the file are clamped: 120 bytes reported for a file of 100 count as 100,
    // which also triggers the finished form below.
    received = std::max<int64_t>(0, std::min(received, m_nFileSize));
    // An empty file is whole as soon as it is offered.
    const int percent = m_nFileSize <= 0
                            ? 100
                            : static_cast<int>(static_cast<double>(received) * 100.0 / m_nFileSize);
    // The cast above cuts off the fraction, so 1500 of 6000 bytes gives 25 and 999 of 1000 gives
    // 99.
    m_pGauge->SetValue(std::min(100, std::max(0, percent)));
    m_nReceived = received;
    if (received == m_nFileSize) {
        m_pBtnAccept->Hide();
        m_pBtnDecline->Hide();
        m_pBtnCancel->Hide();
        m_pBtnSaveAs->SetLabel(_("Open Folder"));
        m_pBtnSaveAs->Show();
        m_pBtnCancel->SetLabel(_("Close"));
        m_pBtnCancel->Show();
        Relayout();
    }
}

// Call this only after the local name and save path are final, since the manager reads both from
// the dialog when it builds the download record. The Accept button comes back as Hide, and
// m_bAccepted makes its next click hide the window instead of accepting again.
void CFTS::MarkAccepted() {
    m_bAccepted = true;
    m_pBtnAccept->SetLabel(_("Hide"));
    m_pBtnAccept->Show();
    if (m_pMgr) m_pMgr->OnAccepted(this);
}

// Serves two clicks: the first accepts the file into the receive folder, later ones hide the
// dialog while the download goes on.
void CFTS::OnAccept(wxCommandEvent& /*event*/) {
    if (m_bAccepted) {
        if (m_pMgr) m_pMgr->HideDialog(this);
        return;
    }
    // The configured folder is made on the first file it receives.
    if (!m_strSavePath.empty() && !wxFileName::DirExists(m_strSavePath))
        wxFileName::Mkdir(m_strSavePath, 0700, wxPATH_MKDIR_FULL);
    const std::optional<std::string> name =
        meetingdesk::FreeReceiveName(m_strSavePath.utf8_string(), m_strFileName.utf8_string());
    // Without a free name the offer ends as cancelled, so the browser is told and the dialog is
    // destroyed. Nothing may follow this call but the return.
    if (!name) {
        HxLogWrite(kHxLogFailure, kSource, __LINE__,
                   "no free name in the receive folder for file %d of %d", m_nFileId, m_nUserId);
        if (m_pMgr) m_pMgr->OnDialogDone(this, kCancelled);
        return;
    }
    m_pBtnSaveAs->Hide();
    m_pBtnDecline->Hide();
    m_pBtnAccept->Hide();
    // The name settled here may differ from the one offered; the download record carries this one.
    m_strLocalName = wxString::FromUTF8(*name);
    if (m_pMgr) MarkAccepted();
    Relayout();
}

// Before completion this picks the target file; afterwards the same button opens the folder and
// closes the dialog.
void CFTS::OnSaveAs(wxCommandEvent& /*event*/) {
    if (IsComplete()) {
        const wxString folder = GetFolderToOpen();
        if (m_pMgr) {
            m_pMgr->OpenFolder(folder);
            m_pMgr->OnDialogDone(this, kFinished);
        }
        return;
    }
    wxString chosen;
    bool ok = false;
    if (Chooser()) {
        ok = Chooser()(m_strLocalName, chosen);
    } else {
        wxFileDialog dialog(this, wxEmptyString, wxStandardPaths::Get().GetDocumentsDir(),
                            m_strLocalName, _("All Files(*.*)|*.*"),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        ok = dialog.ShowModal() == wxID_OK;
        if (ok) chosen = dialog.GetPath();
    }
    // Backing out of the choice changes nothing, so the offer stays open with all its buttons.
    if (!ok || chosen.empty()) return;
    const wxFileName path(chosen);
    m_strLocalName = path.GetFullName();
    // Unlike Accept, this stores the full path, file name included, and m_bSavedAs records that
    // for GetFolderToOpen. No free name is sought, because the file dialog itself asks before an
    // existing file is replaced.
    m_strSavePath = path.GetFullPath();
    m_bSavedAs = true;
    m_pBtnSaveAs->Hide();
    m_pBtnDecline->Hide();
    m_pBtnAccept->Hide();
    MarkAccepted();
    Relayout();
}

void CFTS::OnDecline(wxCommandEvent& /*event*/) {
    if (m_pMgr) m_pMgr->OnDialogDone(this, IsComplete() ? kFinished : kDeclined);
}

// Also ends a download that was already accepted: until the file is whole the code is kCancelled,
// which the manager reports to the browser. Once it is whole, the button reads Close and nothing
// is reported.
void CFTS::OnCancel(wxCommandEvent& /*event*/) {
    if (m_pMgr) m_pMgr->OnDialogDone(this, IsComplete() ? kFinished : kCancelled);
}

// ---- CFileWndMgr ------------------------------------------------------------------------------

CFileWndMgr::CFileWndMgr(wxWindow* /*page*/, CWebBrowserWin* browser) : m_pBrowser(browser) {}

// The dialogs are children of the application's top window, not of this object, and they hold a
// plain pointer back to it. They are destroyed here so that none is left calling a manager that is
// gone.
CFileWndMgr::~CFileWndMgr() {
    for (auto& entry : m_Dialogs)
        if (CFTS* dialog = entry.second.get()) dialog->Destroy();
    m_Dialogs.clear();
}

// Drops entries whose dialog pointer reads null. erase returns the next iterator, so the loop
// advances by itself only when it keeps an entry.
void CFileWndMgr::ForgetClosed() {
    for (auto it = m_Dialogs.begin(); it != m_Dialogs.end();) {
        if (it->second.get() == nullptr)
            it = m_Dialogs.erase(it);
        else
            ++it;
    }
}

size_t CFileWndMgr::GetCount() const {
    size_t open = 0;
    for (const auto& entry : m_Dialogs)
        if (entry.second.get() != nullptr) ++open;
    return open;
}

// Fills the area in columns from the bottom up, then moves right. With 4 rows, n = 5 gives column
// 1, row 1: the second place from the bottom in the second column. When the grid is full, or the
// area is too small for one cell, the dialog goes to the bottom right corner.
wxPoint CFileWndMgr::PlaceFor(const wxRect& area, size_t n) {
    const int rows = area.height / kRowHeight;
    const int columns = area.width / kColumnWidth;
    if (rows > 0 && columns > 0 && n < static_cast<size_t>(rows) * static_cast<size_t>(columns)) {
        const int column = static_cast<int>(n / static_cast<size_t>(rows));
        const int row = static_cast<int>(n % static_cast<size_t>(rows));
        return wxPoint(area.x + column * kColumnWidth,
                       area.y + area.height - 184 - row * kRowHeight);
    }
    return wxPoint(area.x + area.width - 297, area.y + area.height - 184);
}

bool CFileWndMgr::ShowOffer(const FileOffer& offer) {
    // Closed dialogs must go first: a stale entry would make a repeated offer look as if it were
    // still shown, and would count towards kMaxOpenOffers.
    ForgetClosed();
    const int64_t key = Key(offer.userId, offer.fileId);
    // A second offer with the same user and file ids leaves the first dialog as it is.
    if (m_Dialogs.count(key) != 0) return true;
    const std::optional<std::string> name =
        meetingdesk::OfferedBaseName(offer.fileName.utf8_string());
    if (!name || m_Dialogs.size() >= kMaxOpenOffers) {
        if (name)
            HxLogWrite(kHxLogFailure, kSource, __LINE__,
                       "file %d of %d declined: %d offer windows are open", offer.fileId,
                       offer.userId, static_cast<int>(m_Dialogs.size()));
        else
            HxLogWrite(kHxLogFailure, kSource, __LINE__,
                       "file %d of %d refused: its name is no usable file name", offer.fileId,
                       offer.userId);
        // An unusable name and too many open windows end alike: no dialog appears and the browser
        // hears that the download is cancelled.
        if (m_pBrowser) m_pBrowser->NotifyDownloadCancelled(offer.fileId, offer.userId);
        return true;
    }
    FileOffer kept = offer;
    // From here on the checked base name replaces the one the sender gave, in the text shown as
    // well as in the stored offer.
    kept.fileName = wxString::FromUTF8(*name);
    const wxString text = offer.sender + wxGetTranslation(" send you a file: \n") + kept.fileName;
    auto* dialog = new CFTS(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, text, this);
    dialog->SetInfo(kept, kept.fileName);
    const wxRect area = m_workArea.IsEmpty() ? wxGetClientDisplayRect() : m_workArea;
    // The new dialog is not in the map yet, so the size is the number of dialogs already open and
    // the first one gets place 0.
    dialog->Move(PlaceFor(area, m_Dialogs.size()));
    m_Dialogs[key] = dialog;
    if (kept.size <= 0) {
        // Nothing to download: the empty file is made here, under a free name.
        if (!wxFileName::DirExists(kept.receiveFolder))
            wxFileName::Mkdir(kept.receiveFolder, 0700, wxPATH_MKDIR_FULL);
        const std::optional<std::string> free =
            meetingdesk::FreeReceiveName(kept.receiveFolder.utf8_string(), name.value());
        if (free) {
            const std::string path = kept.receiveFolder.utf8_string() + "/" + *free;
            // O_EXCL makes the open fail if a file of that name has appeared since the name was
            // picked, so an existing file is never taken over.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        // For a size of 0 this counts as 0 of 0 bytes, so the dialog first appears in its finished
        // form, with Open Folder and Close.
        dialog->SetProgress(0);
    }
    dialog->Show();
    return true;
}

// Null means either that there is no such entry or that its dialog has gone; callers need not tell
// these apart.
CFTS* CFileWndMgr::Find(int userId, int fileId) const {
    const auto found = m_Dialogs.find(Key(userId, fileId));
    return found == m_Dialogs.end() ? nullptr : found->second.get();
}

// A hidden dialog keeps its gauge current while data arrives. When the last byte comes, a visible
// dialog switches to its finished form, while a hidden one is removed and destroyed without any
// message to the browser.
void CFileWndMgr::UpdateProgress(int userId, int fileId, int64_t received) {
    CFTS* dialog = Find(userId, fileId);
    if (dialog == nullptr) return;
    if (received != dialog->GetFileSize() || dialog->IsShown()) dialog->SetProgress(received);
    if (received == dialog->GetFileSize() && !dialog->IsShown()) {
        Forget(dialog);
        dialog->Destroy();
    }
}

// The entry stays in the map, so UpdateProgress still finds the dialog.
void CFileWndMgr::HideDialog(CFTS* dialog) {
    if (dialog) dialog->Hide();
}

// Searches by pointer rather than by key, and returns right after the erase because the iterator
// is no longer valid.
void CFileWndMgr::Forget(CFTS* dialog) {
    for (auto it = m_Dialogs.begin(); it != m_Dialogs.end(); ++it) {
        if (it->second.get() == dialog) {
            m_Dialogs.erase(it);
            return;
        }
    }
}

// The common end of a dialog, whatever the answer. Declined and cancelled offers are reported to
// the browser, finished ones are not. Destroy comes last because the ids are read from the dialog.
void CFileWndMgr::OnDialogDone(CFTS* dialog, int code) {
    if (dialog == nullptr) return;
    Forget(dialog);
    if ((code == CFTS::kDeclined || code == CFTS::kCancelled) && m_pBrowser)
        m_pBrowser->NotifyDownloadCancelled(dialog->GetFileId(), dialog->GetUserId());
    dialog->Destroy();
}

void CFileWndMgr::OnAccepted(CFTS* dialog) {
    if (dialog == nullptr || m_pBrowser == nullptr) return;
    DownloadFileRecord record;
    record.userId = dialog->GetUserId();
    record.fileId = dialog->GetFileId();
    record.localName = dialog->GetLocalName();
    record.size = dialog->GetFileSize();
    record.extra = dialog->GetExtra();
    // This is the receive folder after Accept but a full file path after Save As.
    record.savePath = dialog->GetSavePath();
    m_pBrowser->AddDownloadFile(record);
}

// Returns false for an empty folder, without a log entry, and when the file manager could not be
// started. A launcher set in m_pLauncher takes the place of the local one.
bool CFileWndMgr::OpenFolder(const wxString& folder) {
    if (folder.empty()) return false;
    wxBusyCursor busy;
    v7::platform::CProgramLauncher process;
    v7::platform::IProgramLauncher& launcher = m_pLauncher ? *m_pLauncher : process;
    // The folder is passed as an argument of its own, so spaces in its name need no quoting.
    const bool started =
        launcher.Start({v7::platform::HelperProgramPath("xdg-open"), folder.utf8_string()});
    if (!started)
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "%s", "could not start the file manager");
    return started;
}
