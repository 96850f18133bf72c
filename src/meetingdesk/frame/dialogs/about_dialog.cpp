/*
 * Holds two dialogs and the functions that run them. The About dialog shows a logo, three version
 * lines and a link read from the version ini. SelectVideoDev lists the cameras through m_loader,
 * previews the selected one in a panel, and on Ok ends the preview and notes the camera in
 * VideoDeviceUseList as kind 2. RunSelectVideoDev opens the channel only after the dialog has
 * closed, with the same loader, so the dialog object must outlive its modal loop.
 */
#include "frame/dialogs/about_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

#include "logic/core/conf_config.h"
#include "popups/session_info_wnd.h"
#include "popups/program_folder.h"

#ifdef __WXGTK__
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

namespace {

// The configured path wins; an empty one falls back to config/version.ini in the program folder.
// Whether the file exists is left to the caller.
wxString VersionIniPath() {
    wxString path = meetingdesk::ConfigHolder::Instance()->GetVersion().GetFilePath();
    if (path.empty()) path = GetProgramFolder() + wxT("/config/version.ini");
    return path;
}

// The native window the engine draws the preview into.
void* PreviewWindow(wxWindow* window) {
#ifdef __WXGTK__
    // A GTK widget has no GdkWindow until it is realized, so there is no X id before that. The
    // type test is needed because gdk_x11_window_get_xid accepts X11 windows only, and GTK can
    // also run on other backends such as Wayland.
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (gdk != nullptr && GDK_IS_X11_WINDOW(gdk))
        return reinterpret_cast<void*>(static_cast<uintptr_t>(gdk_x11_window_get_xid(gdk)));
#endif
    return window;
}

}  // namespace

// ---- About -----------------------------------------------------------------------------------

bool wxAboutDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style, const wxString& name) {
    // The first half of two-step creation: SetVersionInfo and SetHyperLink fail until this has
    // made the controls.
    if (!wxDialog::Create(parent, id, title, pos, size, style, name)) {
        wxFAIL_MSG("wxDialog::Create(parent, id, title, pos, size, style, name)");
        return false;
    }
    auto* box = new wxBoxSizer(wxVERTICAL);
    wxImage logo;
    const wxString logoPath = GetConferenceImageFolder() + wxT("logo/about.png");
    if (wxFileName::FileExists(logoPath)) {
        // Mutes wxWidgets log messages to the end of this block, so a damaged image doesn't raise
        // an error box; the logo then simply stays invalid.
        wxLogNull quiet;
        logo.LoadFile(logoPath, wxBITMAP_TYPE_PNG);
    }
    // Scales to a height of 150 and keeps the proportions: 400x200 becomes 300x150. The lower
    // limit of 1 matters for very narrow images, as 1x200 would come out with a width of 0.
    if (logo.IsOk() && logo.GetHeight() > 0)
        logo.Rescale(std::max(1, logo.GetWidth() * 150 / logo.GetHeight()), 150,
                     wxIMAGE_QUALITY_HIGH);
    // Without a usable logo, a bitmap 1 pixel wide keeps the same height, so the layout below it
    // doesn't move.
    m_pLogo = new wxStaticBitmap(this, wxID_ANY, logo.IsOk() ? wxBitmap(logo) : wxBitmap(1, 150));
    box->Add(m_pLogo, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Start texts; SetVersionInfo replaces all three.
    m_pVersion = new wxStaticText(this, wxID_ANY, _("Version : ") + wxT("7.0"));
    m_pLoad = new wxStaticText(this, wxID_ANY, _("Load : "));
    m_pPatch = new wxStaticText(this, wxID_ANY, _("Patch : "));
    for (wxStaticText* label : {m_pVersion, m_pLoad, m_pPatch})
        box->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxString label, url;
    ReadAboutLink(&label, &url);
    // wxHyperlinkCtrl asserts when label and URL are both empty, as they are when the ini is
    // missing, so a single space takes the place of an empty one.
    m_pHLink = new wxHyperlinkCtrl(this, wxID_ANY, label.empty() ? wxString(wxT(" ")) : label,
                                   url.empty() ? wxString(wxT(" ")) : url);
    row->Add(m_pHLink, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pOk = new wxButton(this, ID_OK, _("OK"));
    row->Add(m_pOk, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    box->AddStretchSpacer();
    box->Add(row, 0, wxEXPAND | wxALL, 5);
    SetSizer(box);
    SetClientSize(400, 300);
    Layout();
    m_pOk->SetFocus();
    // The char hook sees a key before the focused child does, so Escape works whichever control
    // has the focus.
    Bind(wxEVT_CHAR_HOOK, &wxAboutDlg::OnKey, this);
    Bind(wxEVT_BUTTON, &wxAboutDlg::OnOk, this, ID_OK);
    return true;
}

// Needs all three labels and changes none of them if one is missing, so the lines can't end up
// half updated.
bool wxAboutDlg::SetVersionInfo(const wxString& version, const wxString& load,
                                const wxString& patch) {
    if (!m_pVersion || !m_pLoad || !m_pPatch) {
        wxFAIL_MSG("m_pVersion&&m_pLoad&&m_pPatch");
        return false;
    }
    m_pVersion->SetLabel(_("Version : ") + version);
    m_pLoad->SetLabel(_("Load : ") + load);
    m_pPatch->SetLabel(_("Patch : ") + patch);
    return true;
}

// Replaces the link that Create read from the ini.
bool wxAboutDlg::SetHyperLink(const wxString& label, const wxString& url) {
    if (!m_pHLink) {
        wxFAIL_MSG("m_pHLink");
        return false;
    }
    m_pHLink->SetLabel(label);
    m_pHLink->SetURL(url);
    return true;
}

// Centres on the screen, not on the parent, at every modal showing.
int wxAboutDlg::ShowModal() {
    CentreOnScreen();
    return wxDialog::ShowModal();
}

// Escape ends the dialog with wxID_CANCEL although there is no cancel button. It is consumed here;
// other keys are skipped so that normal handling, such as Tab, goes on.
void wxAboutDlg::OnKey(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            SetReturnCode(wxID_CANCEL);
        return;
    }
    event.Skip();
}

void wxAboutDlg::OnOk(wxCommandEvent& /*event*/) {
    // EndModal is valid only inside ShowModal, so a dialog shown in another way just gets its
    // return code set.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

// Either pointer may be null. If the file is missing, both strings stay untouched, so callers
// should pass them in with the value they want as default.
void ReadAboutLink(wxString* label, wxString* url) {
    const wxString path = VersionIniPath();
    if (!wxFileName::FileExists(path)) return;
    // The path is given as the global file and no local file is used. wxFileConfig only reads a
    // global file, so the ini can't be changed from here.
    wxFileConfig file(wxEmptyString, wxEmptyString, wxEmptyString, path, wxCONFIG_USE_GLOBAL_FILE);
    // The address is read before the label because it serves as the label's default: an ini with
    // WebAddress but no WebLabel shows the address itself as the link text.
    if (url) *url = file.Read(wxT("/about/WebAddress"), wxEmptyString);
    if (label) *label = file.Read(wxT("/about/WebLabel"), url ? *url : wxString());
}

// Version texts are set after Create, since the labels don't exist earlier. A failed Create is
// reported as wxID_CANCEL, the same as a dismissed dialog.
int RunAboutDialog(wxWindow* parent, const wxString& version, const wxString& load,
                   const wxString& patch) {
    wxAboutDlg dialog;
    if (!dialog.Create(parent, wxID_ANY, _("About..."))) return wxID_CANCEL;
    dialog.SetVersionInfo(version, load, patch);
    return dialog.ShowModal();
}

// ---- The second camera ------------------------------------------------------------------------

void VideoDeviceListView::AddDevice(const wxString& name, int index) {
    // Stores the loader's index in the item's client data, not a real pointer. The step through
    // intptr_t keeps the sign, so a negative index comes back negative in SelectionStep.
    m_pChoice->Append(name, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
}

// Builds the controls and leaves the camera list empty. It is filled in OnInitDialog, which runs
// when the dialog is about to be shown.
SelectVideoDev::SelectVideoDev(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxStaticText(this, wxID_ANY, _("Please select video device:")), 0, wxALL, 5);
    m_pChoice = new wxChoice(this, wxID_ANY);
    box->Add(m_pChoice, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    m_pPreview = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(320, 240));
    m_pPreview->SetBackgroundColour(*wxBLACK);
    box->Add(m_pPreview, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer();
    m_pOk = new wxButton(this, wxID_OK);
    m_pCancel = new wxButton(this, wxID_CANCEL);
    buttons->AddButton(m_pOk);
    buttons->AddButton(m_pCancel);
    buttons->Realize();
    box->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(box);
    Layout();
    Bind(wxEVT_INIT_DIALOG, &SelectVideoDev::OnInitDialog, this);
    Bind(wxEVT_CHOICE, &SelectVideoDev::OnChoice, this, m_pChoice->GetId());
    Bind(wxEVT_BUTTON, &SelectVideoDev::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &SelectVideoDev::OnCancel, this, wxID_CANCEL);
}

void SelectVideoDev::OnInitDialog(wxInitDialogEvent& event) {
    // Skipped so that the default dialog initialization still runs.
    event.Skip();
    // Ok stays disabled until SelectionStep accepts a camera, which also covers a failed load and
    // an empty list.
    m_pOk->Disable();
    VideoDeviceListView view(m_pChoice);
    if (!m_loader.Load() || !m_loader.FillView(&view)) {
        SessionInfoAddLine(wxT("Load video device list error"), 0);
        return;
    }
    // SetSelection sends no choice event, so the step that starts the preview has to be called by
    // hand.
    if (m_pChoice->GetCount() > 0) {
        m_pChoice->SetSelection(0);
        SelectionStep();
    }
}

void SelectVideoDev::OnChoice(wxCommandEvent& /*event*/) { SelectionStep(); }

// Shared by the first selection and by later changes. An item with a negative index stands for no
// usable camera and disables Ok; any other index starts the preview in the panel.
void SelectVideoDev::SelectionStep() {
    const int selection = m_pChoice->GetSelection();
    if (selection == wxNOT_FOUND) return;
    const int index =
        static_cast<int>(reinterpret_cast<intptr_t>(m_pChoice->GetClientData(selection)));
    if (index < 0) {
        m_pOk->Disable();
        return;
    }
    VideoDeviceSelector selector(&m_loader);
    selector.SelectDevice(index, 1, PreviewWindow(m_pPreview));
    m_pOk->Enable();
}

// The preview is closed and stopped first, before the choice is recorded and the dialog ends, so
// the channel is free when OpenSecondChannel opens it again.
void SelectVideoDev::OnOk(wxCommandEvent& /*event*/) {
    VideoDeviceSelector selector(&m_loader);
    selector.CloseChannel(1);
    selector.StopChannel(1);
    const int selection = m_pChoice->GetSelection();
    const int index =
        selection == wxNOT_FOUND
            ? -1
            : static_cast<int>(reinterpret_cast<intptr_t>(m_pChoice->GetClientData(selection)));
    // The index is -1 without a selection. The upper bound guards DeviceAt against an index beyond
    // the loaded list; in both cases the use list is left alone.
    if (index >= 0 && index < m_loader.GetCount()) {
        // The use list knows cameras by their device id, as the other choosers do.
        const DeviceInfoRecord& device = m_loader.DeviceAt(index);
        const char16_t* id = device.id;
        // The search is limited to the array's own length, so an id that fills the whole field
        // without a terminator is still read correctly.
        std::u16string text(id,
                            std::find(id, id + sizeof(device.id) / sizeof(device.id[0]), u'\0'));
        auto item = std::make_unique<DeviceSwitchItem>();
        item->nKind = 2;
        item->strDeviceId = wxString(std::wstring(text.begin(), text.end()));
        // The old kind 2 entry goes first, so the earlier camera doesn't remain listed next to the
        // new one.
        VideoDeviceUseList::Instance()->RemoveKind(2);
        VideoDeviceUseList::Instance()->Add(std::move(item));
    }
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

// Closes the preview channel but leaves the use list as it was, so an earlier choice of camera
// survives a cancel.
void SelectVideoDev::OnCancel(wxCommandEvent& /*event*/) {
    VideoDeviceSelector(&m_loader).CloseChannel(1);
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        SetReturnCode(wxID_CANCEL);
}

// Relies on the loader that the dialog filled and the selector worked on, so call it on the same
// dialog object after Ok. Control is set before the channel is opened.
bool SelectVideoDev::OpenSecondChannel() {
    VideoDeviceSelector selector(&m_loader);
    selector.SetChannelControl(1);
    return selector.OpenChannel(1);
}

// Returns wxID_OK only if the channel really opened. A failed open gives wxID_CANCEL, so the
// caller can't tell it from the user's own cancel.
int RunSelectVideoDev(wxWindow* parent) {
    SelectVideoDev dialog(parent, wxID_ANY, _("Video Device"), wxDefaultPosition, wxSize(403, 389));
    const int result = dialog.ShowModal();
    if (result != wxID_OK) return result;
    return dialog.OpenSecondChannel() ? wxID_OK : wxID_CANCEL;
}
