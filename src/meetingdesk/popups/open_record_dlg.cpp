/*
 * Shows the notice of a finished recording and starts the programs that open it. Create builds the
 * controls and binds them; SetRecordInfo then fills in the file name and folder, which OpenRecord
 * and OpenFolder read back later. A click here only hides the window and passes the event on, so
 * whoever handles it next makes the call that opens something. Both open methods end in Start,
 * which picks the launcher and logs a failure.
 */
#include "open_record_dlg.h"

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "platform/process/child_program.h"
#include "platform/process/program_launcher.h"
#include "log_engine.h"
#include "v7_common/program_dir.h"

namespace {
constexpr char kSource[] = "./open_record_dlg";
}  // namespace

bool wxOpenRecordDlg::Create(wxWindow* parent, const wxString& title) {
    m_curRecordPath.clear();
    if (!wxFlyWindow::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW |
                                 wxTAB_TRAVERSAL | wxSTAY_ON_TOP,
                             "wxOpenRecordDlg")) {
        wxFAIL_MSG(
            "wxFlyWindow::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | "
            "wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxTAB_TRAVERSAL | wxSTAY_ON_TOP, "
            "\"wxOpenRecordDlg\")");
        return false;
    }
    BuildControls();
    // This binds a range of ids, so the two link ids must stay next to each other, with no
    // unrelated id between them.
    Bind(wxEVT_HYPERLINK, &wxOpenRecordDlg::OnCommand, this, ID_OPEN_FILE, ID_OPEN_FOLDER);
    Bind(wxEVT_BUTTON, &wxOpenRecordDlg::OnCommand, this, ID_OK);
    return true;
}

void wxOpenRecordDlg::BuildControls() {
    SetBackgroundColour(wxColour(240, 240, 240));
    m_pOuterSizer = new wxBoxSizer(wxVERTICAL);
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxTAB_TRAVERSAL);
    m_pPanel->SetMinSize(wxSize(300, 200));
    m_pPanel->SetBackgroundColour(*wxWHITE);
    m_pPanelSizer = new wxBoxSizer(wxVERTICAL);
    // The only stretching item in the panel: it takes the spare height and pushes the rest down.
    m_pPanelSizer->AddStretchSpacer();
    m_pIconSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pIcon = new wxStaticBitmap(m_pPanel, wxID_ANY,
                                 wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX));
    m_pIcon->SetBackgroundColour(*wxWHITE);
    m_pTitle = new wxStaticText(m_pPanel, wxID_ANY, _("Conference Recorded"));
    m_pIconSizer->Add(m_pIcon, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_pIconSizer->Add(m_pTitle, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_pPanelSizer->Add(m_pIconSizer, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    // Empty until SetRecordInfo; the label is also where OpenRecord gets the file name from.
    m_pFile = new wxStaticText(m_pPanel, wxID_ANY, wxEmptyString);
    m_pPanelSizer->Add(m_pFile, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    m_pOpenFile =
        new wxHyperlinkCtrl(m_pPanel, ID_OPEN_FILE, _("Open File"), wxEmptyString,
                            wxDefaultPosition, wxDefaultSize, wxNO_BORDER | wxHL_ALIGN_CENTRE);
    m_pOpenFolder =
        new wxHyperlinkCtrl(m_pPanel, ID_OPEN_FOLDER, _("Open Directory"), wxEmptyString,
                            wxDefaultPosition, wxDefaultSize, wxNO_BORDER | wxHL_ALIGN_CENTRE);
    m_pPanelSizer->Add(m_pOpenFile, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    m_pPanelSizer->Add(m_pOpenFolder, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    m_pPanel->SetSizer(m_pPanelSizer);
    m_pOuterSizer->Add(m_pPanel, 1, wxEXPAND);
    m_pButtonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pOk = new wxButton(this, ID_OK, _("Ok"));
    m_pButtonSizer->Add(m_pOk, 0, wxALL, 5);
    m_pOuterSizer->Add(m_pButtonSizer, 0, wxALIGN_RIGHT);
    m_pOk->SetFocus();
    // Comes after every control is in its sizer, since the window's size is computed from them;
    // centring in turn needs that final size.
    SetSizerAndFit(m_pOuterSizer);
    Centre(wxBOTH);
}

void wxOpenRecordDlg::OnCommand(wxCommandEvent& event) {
    // The frame opens the file or the folder; the notice goes.
    event.Skip();
    // Hidden, not destroyed: the label and the folder remain for the handler that the skipped
    // event reaches next.
    Show(false);
}

void wxOpenRecordDlg::SetRecordInfo(const wxString& name, const wxString& folder) {
    m_pFile->SetLabel(name);
    if (!folder.empty()) m_curRecordPath = folder;
    // The new name has another width, so the line must be centred again.
    m_pPanel->Layout();
}

void wxOpenRecordDlg::ShowLink(bool show, int linkId) {
    // An id other than the two links, ID_OK included, gives null and changes nothing.
    wxWindow* link =
        linkId == ID_OPEN_FILE ? m_pOpenFile : (linkId == ID_OPEN_FOLDER ? m_pOpenFolder : nullptr);
    if (link == nullptr) return;
    link->Show(show);
    // A hidden link takes no room in the sizer, so the remaining controls move.
    m_pPanel->Layout();
}

// The vector must hold at least the program, as front() is read unconditionally. An empty program
// name counts as a failed start without the launcher being asked.
bool wxOpenRecordDlg::Start(const std::vector<std::string>& argv) {
    v7::platform::CProgramLauncher process;
    v7::platform::IProgramLauncher& launcher = m_pLauncher ? *m_pLauncher : process;
    const bool started = !argv.front().empty() && launcher.Start(argv);
    if (!started)
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "could not start %s", argv.front().c_str());
    return started;
}

// Needs a name from SetRecordInfo; without one it asserts and starts nothing.
void wxOpenRecordDlg::OpenRecord() {
    const wxString file = m_pFile->GetLabel();
    if (file.IsEmpty()) {
        wxFAIL_MSG("!file.IsEmpty()");
        return;
    }
    const std::string player = v7::common::GetProgramDir() + "/player";
    if (wxFileName::IsFileExecutable(wxString::FromUTF8(player))) {
        // The folder "/tmp/rec" and the name "a b.mp4" give "/tmp/rec/a b.mp4", passed as one
        // element of the vector, so the space does not split it.
        const wxFileName path(m_curRecordPath, file);
        Start({player, path.GetFullPath().utf8_string()});
        return;
    }
    // Without the player the recording's folder is shown.
    Start({v7::platform::HelperProgramPath("xdg-open"), m_curRecordPath.utf8_string()});
}

// Unlike OpenRecord it needs only the folder, not the file name.
void wxOpenRecordDlg::OpenFolder() {
    if (m_curRecordPath.IsEmpty()) {
        wxFAIL_MSG("!m_curRecordPath.IsEmpty()");
        return;
    }
    // The busy cursor lasts until this method returns, so it covers the start of the program, not
    // its run.
    wxBusyCursor busy;
    Start({v7::platform::HelperProgramPath("xdg-open"), m_curRecordPath.utf8_string()});
}
