#include "updater_dialog.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "patchrunner_handoff.h"
#include "platform/process/component_registration.h"
#include "platform/core/log.h"
#include "save_versions.h"
#include "update_thread.h"
#include "updater_config.h"
#include "updater_startup.h"

wxDEFINE_EVENT(EVT_GET_PATCH, CGetPatchEvent);
wxDEFINE_EVENT(EVT_DOWNLOAD, CDownloadEvent);

namespace {

constexpr int kTimerMillis = 500;
constexpr int kMaxDots = 5;
const wxColour kGreyRow(220, 220, 220);
const wxColour kRefusedText(222, 0, 0);
const wxColour kFailedText(222, 0, 0);
const wxColour kDownloadedText(0, 0, 222);
const wxColour kSucceededText(0, 144, 0);
constexpr int kStatusColumn = 4;

// The running executable.
std::string RunningExecutable() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length <= 0 ? std::string() : std::string(path, static_cast<size_t>(length));
}

void Trace(const wxString& text) { V7_LOG_INFO("updater", "%s", text.utf8_string().c_str()); }

wxString Translated(const char* text) { return wxGetTranslation(text); }

}  // namespace

CGetPatchEvent::CGetPatchEvent(bool success, int number)
    : wxCommandEvent(EVT_GET_PATCH, CUpdaterDialog::kPatchEventId),
      m_bSuccess(success),
      m_nNumber(number) {}

CDownloadEvent::CDownloadEvent(const DownloadEventData& data)
    : wxCommandEvent(EVT_DOWNLOAD, data.nId), m_data(data) {}

CUpdaterDialog::CUpdaterDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long style,
                               UpdaterDialogSettings settings)
    : wxDialog(parent, id, title, pos, size, style),
      m_settings(std::move(settings)),
      m_timer(this, kTimerId),
      m_fnMessage([this](const wxString& text, const wxString& caption, long style) {
          return wxMessageBox(text, caption, style | wxCENTRE, this);
      }),
      m_state([this](bool success, int number) {
          wxQueueEvent(this, new CGetPatchEvent(success, number));
      }) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_pFileList = new wxListCtrl(this, kListId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    m_pFileList->InsertColumn(0, "", wxLIST_FORMAT_LEFT, 0);
    m_pFileList->InsertColumn(1, Translated("Name"), wxLIST_FORMAT_LEFT, 140);
    m_pFileList->InsertColumn(2, Translated("Size(bytes)"), wxLIST_FORMAT_RIGHT, 80);
    m_pFileList->InsertColumn(3, Translated("Modified time"), wxLIST_FORMAT_LEFT, 130);
    m_pFileList->InsertColumn(4, Translated("Status"), wxLIST_FORMAT_LEFT, 90);
    sizer->Add(m_pFileList, 1, wxEXPAND | wxALL, 5);

    m_pStatusText = new wxStaticText(this, kStatusId, "");
    sizer->Add(m_pStatusText, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_pActionButton = new wxButton(this, kUpdateId, Translated("Update"));
    m_pActionButton->Disable();
    buttons->Add(m_pActionButton, 0, wxALL, 5);
    m_pCancelButton = new wxButton(this, kCancelId, Translated("Cancel"));
    buttons->Add(m_pCancelButton, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);
    SetClientSize(480, 360);
    Centre(wxBOTH);
    // Escape presses Cancel, whose id is not the toolkit's own.
    SetEscapeId(kCancelId);

    Bind(wxEVT_BUTTON, &CUpdaterDialog::OnButton, this, kUpdateId);
    Bind(wxEVT_BUTTON, &CUpdaterDialog::OnButton, this, kFinishId);
    Bind(wxEVT_BUTTON, &CUpdaterDialog::OnCancel, this, kCancelId);
    Bind(wxEVT_CLOSE_WINDOW, &CUpdaterDialog::OnClose, this);
    Bind(EVT_GET_PATCH, &CUpdaterDialog::OnPatchListEvent, this, kPatchEventId);
    Bind(wxEVT_TIMER, &CUpdaterDialog::OnTimer, this, kTimerId);
    Bind(EVT_DOWNLOAD, &CUpdaterDialog::OnDownloadEvent, this, kDownloadEventProgress,
         kDownloadEventEnd);
    Bind(wxEVT_MENU, &CUpdaterDialog::OnUpdateEvent, this, kUpdateEventId);

    StartGetPatch();
}

CUpdaterDialog::~CUpdaterDialog() {
    m_timer.Stop();
    m_state.Stop();
    m_pInstallThread.reset();
    m_pDownloadThread.reset();
    m_pPatchThread.reset();
}

wxString CUpdaterDialog::CheckingText() const {
    return Translated("Please wait. Checking for updates") + " " +
           wxString::FromUTF8(UpdaterConfig::Instance().GetCurrentServer());
}

void CUpdaterDialog::StartGetPatch() {
    if (m_pPatchThread) return;
    m_bBuilding = false;
    PatchListSettings settings;
    settings.strProgramDir = m_settings.strProgramDir;
    settings.strServerFile = m_settings.strProfileDir + "/config/server.ini";
    settings.strConfigDir = m_settings.strProfileDir + "/config";
    settings.nTimeoutSeconds = m_settings.nRequestTimeoutSeconds;
    settings.strPatchDir = m_settings.strProfileDir + "/patch";
    auto thread = std::make_unique<CGetPatchThread>(m_state, std::move(settings));
    if (!thread->Start()) {
        wxLogError("%s", Translated("Cannot create thread!"));
        return;
    }
    m_pPatchThread = std::move(thread);
    m_pStatusText->SetLabel(CheckingText() + ".");
    m_timer.Start(kTimerMillis);
}

void CUpdaterDialog::StartDownload() {
    if (m_pDownloadThread) return;
    std::unique_ptr<CUpdaterThread> thread =
        m_fnMakeDownloadThread ? m_fnMakeDownloadThread(*this) : MakeDownloadThread();
    if (!thread || !thread->Start()) {
        wxLogError("%s", Translated("Cannot create thread!"));
        return;
    }
    m_pDownloadThread = std::move(thread);
}

wxString CUpdaterDialog::SizeText(uint64_t bytes) {
    if (bytes < 1024) return wxString::Format("%ld B", static_cast<long>(bytes));
    if (bytes < 1048576) return wxString::Format("%.02f KB", static_cast<double>(bytes) / 1024.0);
    if (bytes < 1073741824)
        return wxString::Format("%.02f MB", static_cast<double>(bytes) / 1048576.0);
    return wxString::Format("%.02f GB", static_cast<double>(bytes) / 1073741824.0);
}

void CUpdaterDialog::FillFileList() {
    std::vector<PatchFile>& files = m_state.GetPatchListData().selection.files;
    std::stable_sort(files.begin(), files.end(),
                     [](const PatchFile& a, const PatchFile& b) { return a.nSize < b.nSize; });
    m_pFileList->DeleteAllItems();
    for (size_t i = 0; i < files.size(); ++i) {
        const PatchFile& file = files[i];
        const long row = m_pFileList->InsertItem(static_cast<long>(i), "");
        m_pFileList->SetItem(row, 1, wxString::FromUTF8(file.strName));
        m_pFileList->SetItem(row, 2, SizeText(file.nSize));
        wxString modified = wxString::FromUTF8(file.lastModification.strText);
        if (file.lastModification.bValid) {
            const wxDateTime when(static_cast<time_t>(file.lastModification.nMillis / 1000));
            modified = when.Format("%Y-%m-%d %H:%M:%S");
        }
        m_pFileList->SetItem(row, 3, modified);
        // A refused entry is shown, so that the user sees why the update will fail.
        m_pFileList->SetItem(row, kStatusColumn,
                             file.IsRefused() ? Translated("Refused") : Translated("Pending"));
        m_pFileList->SetItemBackgroundColour(row, row % 2 == 0 ? *wxWHITE : kGreyRow);
        if (file.IsRefused()) m_pFileList->SetItemTextColour(row, kRefusedText);
    }
    FitColumns();
}

void CUpdaterDialog::FitColumns() {
    // Fixed widths cut the time and the longer statuses in the fonts of many
    // desktops: the toolkit measures the heading and the texts instead.
    // Column 0 stays hidden.
    for (int column = 1; column < m_pFileList->GetColumnCount(); ++column) {
        m_pFileList->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        const int heading = m_pFileList->GetColumnWidth(column);
        m_pFileList->SetColumnWidth(column, wxLIST_AUTOSIZE);
        const int texts = m_pFileList->GetColumnWidth(column);
        int width = std::max(heading, texts);
        if (column == kStatusColumn) {
            // The statuses a row goes through while its file arrives, so that
            // the column need not widen then: each with the margin the
            // toolkit gave the statuses shown now.
            int shown = 0;
            for (long row = 0; row < m_pFileList->GetItemCount(); ++row)
                shown = std::max(
                    shown, m_pFileList->GetTextExtent(m_pFileList->GetItemText(row, column)).x);
            const int margin = std::max(0, texts - shown);
            for (const wxString& status :
                 {wxString::Format("%4.2f%%", 100.0), Translated("Downloaded"),
                  Translated("Failed"), Translated("Failed, retrying"), Translated("Successful")}) {
                width = std::max(width, m_pFileList->GetTextExtent(status).x + margin);
            }
        }
        m_pFileList->SetColumnWidth(column, width);
    }
}

void CUpdaterDialog::SaveVersions() {
    const std::string path = m_settings.strProgramDir + "/config/version.ini";
    // The indexes written are for the tests; a version not written is offered again next run.
    (void)::SaveVersions(path, UpdaterConfig::Instance().GetProducts(), GetAnnounced()[0]);
}

bool CUpdaterDialog::IsUpToDate() {
    return ::IsUpToDate(UpdaterConfig::Instance().GetProducts(), GetAnnounced());
}

void CUpdaterDialog::SelectFiles() {
    PatchListData& data = m_state.GetPatchListData();
    // The number of files looked at is for the tests; the selection is what counts.
    (void)::SelectFiles(
        data.all, UpdaterConfig::Instance().GetProducts(), m_settings.strProgramDir,
        [this] { return IsStopping(); }, data.selection);
}

void CUpdaterDialog::QueueClick(int id) {
    auto* click = new wxCommandEvent(wxEVT_BUTTON, id);
    click->SetEventObject(m_pActionButton);
    wxQueueEvent(this, click);
}

void CUpdaterDialog::EndWith(int code) {
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

void CUpdaterDialog::OnButton(wxCommandEvent& event) {
    if (event.GetId() == kUpdateId) {
        StartDownload();
        m_pActionButton->Disable();
    } else if (event.GetId() == kFinishId) {
        EndWith(kFinishCode);
    }
}

void CUpdaterDialog::OnCancel(wxCommandEvent& /*event*/) { Cancel(); }

void CUpdaterDialog::OnClose(wxCloseEvent& /*event*/) { Cancel(); }

void CUpdaterDialog::Cancel() {
    if (m_nExitStatus == kUpdaterOk) m_nExitStatus = kUpdaterCancelled;
    EndWith(kCancelCode);
}

void CUpdaterDialog::Fail(const wxString& text) {
    m_nExitStatus = kUpdaterFailed;
    Trace(text);
}

void CUpdaterDialog::OnTimer(wxTimerEvent& /*event*/) {
    m_nDotCount = m_nDotCount % kMaxDots + 1;
    const wxString dots(wxUniChar('.'), static_cast<size_t>(m_nDotCount));
    m_pStatusText->SetLabel(
        (m_bBuilding ? Translated("Building file list, Please wait") : CheckingText()) + dots);
}

void CUpdaterDialog::OnPatchListEvent(CGetPatchEvent& event) {
    if (event.IsSuccess() && event.GetNumber() == kPatchEventBuilding) {
        m_bBuilding = true;
        return;
    }
    m_timer.Stop();
    if (!event.IsSuccess()) {
        const wxString server = wxString::FromUTF8(UpdaterConfig::Instance().GetCurrentServer());
        wxString text;
        switch (event.GetNumber()) {
            case kPatchEventBadSignature:
                text = wxString::Format(
                    Translated("The update list of %s is not signed with this installation's key. "
                               "Nothing was installed."),
                    server);
                break;
            case kPatchEventUntrustedFile:
                text = wxString::Format(
                    Translated("The update list of %s was refused: %s. Nothing was installed."),
                    server, wxString::FromUTF8(m_state.GetPatchListData().strRefusal));
                break;
            default:
                text = Translated("Cannot connect to server") + " " + server + ".";
                break;
        }
        m_pStatusText->SetLabel(text);
        // A refusal says which file and why: in lines that fit the window.
        m_pStatusText->Wrap(GetClientSize().GetWidth() - 10);
        Layout();
        m_pActionButton->Disable();
        Fail(text);
        // Nobody watches an unattended run: it ends, with its failure status.
        if (IsUpdaterUnattended()) {
            Hide();
            EndWith(kCancelCode);
        }
        return;
    }
    if (!GetSelectedFiles().empty()) {
        FillFileList();
        SetClientSize(480, 360);
        m_pActionButton->Enable();
        m_pStatusText->Hide();
        m_pFileList->Show();
        Layout();
        // The list's columns settle only once it is on the screen.
        CallAfter([this] { Layout(); });
        if (IsUpdaterUnattended()) QueueClick(kUpdateId);
        return;
    }
    SaveVersions();
    m_pStatusText->SetLabel(Translated("Your version is up to date."));
    m_pActionButton->SetId(kFinishId);
    m_pActionButton->SetLabel(Translated("Finish"));
    m_pActionButton->Enable();
    Layout();
    // Hiding a modal dialog here would end its loop as cancelled; the queued
    // Finish ends it with its own code and hides it.
    if (IsUpdaterUnattended()) QueueClick(kFinishId);
}

std::unique_ptr<CUpdaterThread> CUpdaterDialog::MakeDownloadThread() {
    const UpdaterConfig& config = UpdaterConfig::Instance();
    DownloadThreadSettings settings;
    settings.strPatchDir = m_settings.strProfileDir + "/patch";
    settings.strServer = config.GetRequestServer();
    const ServerProtocol protocol = GetServerProtocolState();
    settings.bHttps = config.UseSsl() || protocol.bAlwaysHttps || protocol.nType == 3;
    settings.proxy =
        MakeProxySettings(config.GetProxyServer(), config.GetProxyUser(), config.GetProxyPassword(),
                          config.GetProxyPort(), 0, config.GetProxyUseType());
    // Each attempt of a file waits for a silent server as long as a request of the check.
    settings.nStallSeconds = m_settings.nRequestTimeoutSeconds;
    // An unattended run ends at the first file lost; the dialog a person
    // watches fetches every file, each to its last attempt.
    settings.bEndAtFirstLoss = IsUpdaterUnattended();
    return std::make_unique<CDownloadThread>(
        m_state, GetSelectedFiles(), std::move(settings),
        [this](const DownloadEventData& data) { wxQueueEvent(this, new CDownloadEvent(data)); });
}

std::unique_ptr<CUpdaterThread> CUpdaterDialog::MakeInstallThread() {
    UpdateThreadSettings settings{m_settings.strProgramDir, m_settings.strProfileDir + "/patch",
                                  OwnExecutable()};
    return std::make_unique<CUpdateThread>(GetSelectedFiles(), std::move(settings),
                                           [this](int number, const std::string& text, int result) {
                                               auto* event =
                                                   new wxCommandEvent(wxEVT_MENU, kUpdateEventId);
                                               event->SetInt(number);
                                               event->SetString(wxString::FromUTF8(text));
                                               event->SetExtraLong(result);
                                               wxQueueEvent(this, event);
                                           });
}

void CUpdaterDialog::ShowFinish() {
    m_pActionButton->SetId(kFinishId);
    m_pActionButton->SetLabel(Translated("Finish"));
    m_pActionButton->Enable();
    Layout();
    if (IsUpdaterUnattended()) QueueClick(kFinishId);
}

void CUpdaterDialog::StartInstall() {
    if (m_pInstallThread) return;
    std::unique_ptr<CUpdaterThread> thread =
        m_fnMakeInstallThread ? m_fnMakeInstallThread(*this) : MakeInstallThread();
    if (!thread || !thread->Start()) {
        wxLogError("%s", Translated("Cannot create thread!"));
        return;
    }
    m_pInstallThread = std::move(thread);
}

void CUpdaterDialog::OnDownloadEvent(CDownloadEvent& event) {
    const DownloadEventData& data = event.GetData();
    if (data.nId == kDownloadEventEnd) {
        if (m_nDownloadsFailed > 0) {
            // The files of a list go in together: an update with a file that
            // did not arrive as the list describes it installs none of them,
            // so that no program meets the libraries of another level.
            Fail(wxString::Format(
                "%d files did not arrive as the list describes them: nothing was installed",
                m_nDownloadsFailed));
            if (!IsUpdaterUnattended()) {
                m_fnMessage(
                    Translated(
                        "Some files failed to update, please run 'Check for updates' again."),
                    Translated("Message"), wxOK | wxICON_INFORMATION);
            }
            ShowFinish();
        } else if (data.nRow <= 0 || !CloseRunningPrograms()) {
            ShowFinish();
        } else {
            StartInstall();
        }
        return;
    }
    const long row = data.nRow;
    if (row < 0 || row >= m_pFileList->GetItemCount()) return;
    switch (data.nId) {
        case kDownloadEventProgress: {
            const double percent = data.dTotal > 0 ? data.dDone * 100.0 / data.dTotal : 0.0;
            m_pFileList->SetItemTextColour(row, *wxBLACK);
            m_pFileList->SetItem(row, kStatusColumn, wxString::Format("%4.2f%%", percent));
            break;
        }
        case kDownloadEventArrived:
            m_pFileList->SetItemTextColour(row, kDownloadedText);
            m_pFileList->SetItem(row, kStatusColumn, Translated("Downloaded"));
            break;
        case kDownloadEventFailed:
            // The thread has queued the next attempt itself; after the last
            // one the file stays failed and the run goes on to its end.
            m_pFileList->SetItemTextColour(row, kFailedText);
            m_pFileList->SetItem(
                row, kStatusColumn,
                data.bFinal ? Translated("Failed") : Translated("Failed, retrying"));
            if (data.bFinal) ++m_nDownloadsFailed;
            break;
        default:
            return;
    }
    m_pFileList->EnsureVisible(row);
}

void CUpdaterDialog::OnUpdateEvent(wxCommandEvent& event) {
    const int number = event.GetInt();
    if (number == kUpdateEventRegister) {
        RegisterAgain(event.GetString());
        return;
    }
    if (number == kUpdateEventEnd) {
        if (auto* install = dynamic_cast<CUpdateThread*>(m_pInstallThread.get())) {
            m_bOwnFile = install->HasOwnFile();
            m_nOwnFileRow = install->GetOwnFileRow();
        }
        m_pActionButton->SetId(kFinishId);
        m_pActionButton->SetLabel(Translated("Finish"));
        m_pActionButton->Enable();
        Layout();
        if (m_nFailed == 0) {
            SaveVersions();
        } else if (!IsUpdaterUnattended()) {
            // version.ini keeps the old level, so the next check fetches them again.
            m_fnMessage(
                Translated("Some files failed to update, please run 'Check for updates' again."),
                Translated("Message"), wxOK | wxICON_INFORMATION);
            m_nExitStatus = kUpdaterFailed;
        } else {
            Fail(wxString::Format("%d files failed to update", m_nFailed));
        }
        FinishUpdate();
        if (IsUpdaterUnattended()) {
            Hide();
            QueueClick(kFinishId);
        }
        return;
    }
    if (number < 0 || number >= m_pFileList->GetItemCount()) return;
    // A plug-in that failed counts as failed in unattended mode too: counted
    // as installed, version.ini would advance and the stale file would never
    // be fetched again.
    const bool installed = event.GetExtraLong() != 0;
    (installed ? m_nSucceeded : m_nFailed)++;
    m_pFileList->SetItemTextColour(number, installed ? kSucceededText : kFailedText);
    m_pFileList->SetItem(number, kStatusColumn,
                         installed ? Translated("Successful") : Translated("Failed"));
    m_pFileList->EnsureVisible(number);
}

void CUpdaterDialog::RegisterAgain(const wxString& path) {
    const std::string file = path.utf8_string();
    if (!wxFileExists(path)) return;
    if (!v7::platform::RegisterComponent(file)) {
        const wxString text = wxString::Format(Translated("Failed to register '%s'"), path);
        // An unattended run shows no box: it logs, and ends with its failure status.
        if (IsUpdaterUnattended()) {
            Fail(text);
        } else {
            m_nExitStatus = kUpdaterFailed;
            m_fnMessage(text, "updater", wxOK | wxICON_ERROR);
        }
    }
}

std::string CUpdaterDialog::OwnExecutable() const {
    return m_settings.strOwnExecutable.empty() ? RunningExecutable() : m_settings.strOwnExecutable;
}

std::string CUpdaterDialog::OwnFileName() const {
    const std::string full = OwnExecutable();
    return full.substr(full.rfind('/') + 1);
}

void CUpdaterDialog::FinishUpdate() {
    if (m_closed.bServiceStopped) {
        if (m_pServices != nullptr) {
            if (!StartScheduleService(*m_pServices, m_settings.nServiceLimitMillis))
                V7_LOG_WARN("updater", "%s", "the schedule service did not start again");
        } else {
            v7::platform::CSystemctlServices services(m_settings.services);
            if (!StartScheduleService(services, m_settings.nServiceLimitMillis))
                V7_LOG_WARN("updater", "%s", "the schedule service did not start again");
        }
    }
    // The recorder is not started again: it starts with the conference.
    if (m_closed.bConsoleClosed) {
        if (!m_pLauncher->Start({m_settings.strProgramDir + "/zel.exe", "-skip"}))
            V7_LOG_WARN("updater", "the console %s/zel.exe did not start again",
                        m_settings.strProgramDir.c_str());
    }
    const std::vector<PatchFile>& files = GetSelectedFiles();
    if (m_bOwnFile && m_nOwnFileRow >= 0 && static_cast<size_t>(m_nOwnFileRow) < files.size()) {
        // The install thread handed the file on only with the list's digest,
        // which patchrunner checks the copy against.
        const PatchFile& own = files[static_cast<size_t>(m_nOwnFileRow)];
        if (!m_pLauncher->Start(
                PatchrunnerArguments(m_settings.strProgramDir, OwnFileName(), own))) {
            Fail("patchrunner cannot be started");
        }
    }
}

bool CUpdaterDialog::CloseRunningPrograms() {
    CloseProgramsSettings settings;
    settings.strProgramDir = m_settings.strProgramDir;
    settings.strOwnExecutable = OwnExecutable();
    settings.bUnattended = IsUpdaterUnattended();
    settings.nServiceLimitMillis = m_settings.nServiceLimitMillis;
    settings.nEndMillis = m_settings.nEndProcessMillis;
    v7::platform::CSystemProcessTable processes;
    v7::platform::CSystemctlServices services(m_settings.services);
    auto ask = [this] {
        return wxMessageBox(Translated(kCloseProgramsQuestion), Translated(kCloseProgramsCaption),
                            wxOK | wxCANCEL | wxICON_WARNING | wxSTAY_ON_TOP, this) == wxOK;
    };
    auto pause = [] { wxMilliSleep(1000); };
    return ::CloseRunningPrograms(GetSelectedExecutables(), settings, processes, services, ask,
                                  pause, m_closed);
}
