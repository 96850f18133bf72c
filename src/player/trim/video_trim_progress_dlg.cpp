/*
 * Shows the progress of writing a trimmed video and carries the editor's reports over to the GUI
 * thread. The receiver makes and owns the progress window. Opening that window disables its
 * parent's top-level window, and closing, cancelling or deleting it enables that one again.
 * OnStatus does not move the bar itself: it copies the payload out, stores results under the mutex
 * and posts a command event to the trim dialog. The bar moves when SetProgress is called on the
 * receiver, which hands the value to the window.
 */
#include "trim/video_trim_progress_dlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <cmath>
#include <cstring>

// The id doubles as the event type, so a handler must be bound to the raw number itself, for
// example 11012 for progress.
wxEventType TrimJobEventType(int id) { return static_cast<wxEventType>(id); }

wxIMPLEMENT_DYNAMIC_CLASS(VideoTrimProgressDlg, wxDialog);

wxBEGIN_EVENT_TABLE(VideoTrimProgressDlg, wxDialog)
    EVT_CLOSE(VideoTrimProgressDlg::OnClose)
    EVT_BUTTON(wxID_CANCEL, VideoTrimProgressDlg::OnCancel)
wxEND_EVENT_TABLE()

VideoTrimProgressDlg::VideoTrimProgressDlg(const wxString& title, const wxString& message,
                                           wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name) {
    Init();
    if (!Create(parent, id, title, pos, size, style, name))
        wxFAIL_MSG("Create(parent, id, title, pos, size, style, name)");
    // Null when Create failed, because CreateControls was then never reached.
    if (m_pMessage) m_pMessage->SetLabel(message);
}

// The receiver deletes the window without a close or Cancel, and the disabled window must get its
// input back then too.
VideoTrimProgressDlg::~VideoTrimProgressDlg() { ReleaseDisabled(); }

void VideoTrimProgressDlg::Init() {
    m_pGauge = nullptr;
    m_pMessage = nullptr;
    m_pCancel = nullptr;
    m_pDisabled = nullptr;
    m_nLastProgress = 0;
}

bool VideoTrimProgressDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                                  const wxPoint& pos, const wxSize& size, long style,
                                  const wxString& name) {
    if (!wxDialog::Create(parent, id, title, pos, size, style, name)) return false;
    CreateControls();
    CentreOnScreen();
    return true;
}

// Also disables the parent's top-level window and shows this one, so a successful Create leaves a
// visible dialog.
void VideoTrimProgressDlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pMessage = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  0, "staticText");
    // The range of 100 lets a percentage be set on the bar unscaled.
    m_pGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                           wxDefaultValidator, "gauge");
    // The id wxID_CANCEL ties the button to the event table and to the lookup in EnableCancel.
    m_pCancel = new wxButton(this, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button");
    top->AddSpacer(10);
    // Puts a control in a line of its own with 20 pixels of space at either end. Proportion 1 in
    // an expanded line stretches the control; proportion 0 in a right-aligned line leaves Cancel
    // at its natural size.
    auto row = [top](wxWindow* control, int proportion, int flags, bool expandRow) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->AddSpacer(20);
        line->Add(control, proportion, flags, 5);
        line->AddSpacer(20);
        top->Add(line, 0, expandRow ? int(wxEXPAND) : int(wxALIGN_RIGHT));
    };
    // Across the window: the text and the bar take the row's width.
    row(m_pMessage, 1, wxALIGN_CENTER_VERTICAL | wxALL, true);
    row(m_pGauge, 1, wxALIGN_CENTER_VERTICAL | wxALL, true);
    row(m_pCancel, 0, wxALIGN_CENTER_VERTICAL | wxALL, false);
    SetSizer(top);
    // While the trim is written the trim dialog takes no input.
    if (wxWindow* parent = GetParent()) {
        // The parent may be a control inside a window, so input is blocked on the whole window
        // around it.
        m_pDisabled = wxGetTopLevelParent(parent);
        if (m_pDisabled) m_pDisabled->Disable();
    }
    Show();
    Enable();
}

// Mirrors the visibility in an atomic, so IsShownNow can answer on an editor thread without
// calling the toolkit. Hide goes through Show(false) and updates it as well.
bool VideoTrimProgressDlg::Show(bool show) {
    const bool changed = wxDialog::Show(show);
    m_bShown = show;
    return changed;
}

// Only the bar is clamped: a value of 130 fills it, while GetLastProgress returns 130.
void VideoTrimProgressDlg::SetProgress(int value, const wxString& text) {
    if (m_pGauge) m_pGauge->SetValue(std::max(0, std::min(100, value)));
    if (m_pMessage) m_pMessage->SetLabel(text);
    m_nLastProgress = value;
}

// Can run more than once for a window, on Cancel and again in the destructor. With no parent
// nothing was disabled and it does nothing.
void VideoTrimProgressDlg::ReleaseDisabled() {
    if (!m_pDisabled) return;
    m_pDisabled->Enable();
    m_pDisabled->Show();
}

// The toolkit's own handling follows: a close presses Cancel when it is enabled (else
// hides the window), and Cancel hides a modeless dialog.
void VideoTrimProgressDlg::OnClose(wxCloseEvent& event) {
    ReleaseDisabled();
    event.Skip();
}

void VideoTrimProgressDlg::OnCancel(wxCommandEvent& event) {
    ReleaseDisabled();
    event.Skip();
}

// ---- the status receiver ----

VideoTrimCallBackProgressDlg::VideoTrimCallBackProgressDlg(wxWindow* trimDialog,
                                                           const wxString& fileName)
    : m_pTrimDialog(trimDialog), m_strFileName(fileName) {}

VideoTrimCallBackProgressDlg::~VideoTrimCallBackProgressDlg() { DestroyProgressDialog(); }

bool VideoTrimCallBackProgressDlg::ShowProgressDialog() {
    // Closing or Cancel only hides the window, so a later call finds the same one and shows it
    // again.
    if (VideoTrimProgressDlg* shown = m_pDialog) {
        shown->Show();
        return true;
    }
    wxString name;
    {
        // The name is copied so that the mutex is not held while the window is built.
        std::lock_guard<std::mutex> lock(m_mutex);
        name = m_strFileName;
    }
    auto* dialog = new VideoTrimProgressDlg(_("Save file"), _("Saving file ") + name + "...",
                                            m_pTrimDialog, wxID_ANY, wxDefaultPosition,
                                            wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, "dialog");
    // The constructor has already shown and centred the window at its default size. It is hidden
    // while it gets its real size, and centred again because the size changed.
    dialog->Hide();
    dialog->SetSize(500, 150);
    dialog->CentreOnScreen();
    dialog->Show();
    dialog->SetProgress(0, wxEmptyString);
    // Stored last: until then OnStatus reads null and drops progress reports, so it never meets a
    // half-built window.
    m_pDialog = dialog;
    return true;
}

void VideoTrimCallBackProgressDlg::DestroyProgressDialog() {
    if (!m_pDialog) return;
    // The pointer is cleared before the window is deleted, so a progress report that reads it from
    // here on finds none and is dropped.
    VideoTrimProgressDlg* dialog = m_pDialog.exchange(nullptr);
    // At once: the receiver may go right after, and the window names it nowhere.
    delete dialog;
}

void VideoTrimCallBackProgressDlg::SetProgress(int value, const wxString& text) {
    if (VideoTrimProgressDlg* dialog = m_pDialog) dialog->SetProgress(value, text);
}

void VideoTrimCallBackProgressDlg::EnableCancel(bool enable) {
    VideoTrimProgressDlg* dialog = m_pDialog;
    if (!dialog) return;
    if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL)) cancel->Enable(enable);
}

void VideoTrimCallBackProgressDlg::SetFileName(const wxString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strFileName = name;
}

// Each getter locks for itself, so values fetched by separate calls can come from different
// reports if another medium finishes in between.
uint32_t VideoTrimCallBackProgressDlg::GetDuration() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nDuration;
}

uint32_t VideoTrimCallBackProgressDlg::GetSizeLow() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nSizeLow;
}

uint32_t VideoTrimCallBackProgressDlg::GetSizeHigh() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nSizeHigh;
}

// wxPostEvent queues a copy, so the local event may go out of scope; the handler runs later on the
// GUI thread.
void VideoTrimCallBackProgressDlg::Post(int id, int value, const wxString& text) {
    if (!m_pTrimDialog) return;
    wxCommandEvent event(TrimJobEventType(id), id);
    event.SetInt(value);
    event.SetString(text);
    event.SetEventObject(m_pTrimDialog);
    wxPostEvent(m_pTrimDialog, event);
}

// The payload's layout depends on nKind: a float, three 32-bit words or a VelMP4EditorFailed. Its
// pointer and size are checked before it is copied out.
void VideoTrimCallBackProgressDlg::OnStatus(const VelMP4EditorStatus& status) {
    switch (status.nKind) {
        case kEditorProgress: {
            if (!status.pData || status.nSize < sizeof(float) || !m_pTrimDialog) return;
            // Asking whether the window is shown is all a thread of the editor does to it.
            VideoTrimProgressDlg* dialog = m_pDialog;
            // A cancelled window is hidden, so progress still arriving after Cancel is not posted.
            if (!dialog || !dialog->IsShownNow()) return;
            float fraction = 0;
            std::memcpy(&fraction, status.pData, sizeof fraction);
            // std::min(1.0f, NaN) yields 1.0f, so without this check a NaN would show as 100
            // percent.
            if (!std::isfinite(fraction)) return;
            // Clamped, then truncated: 0.999 gives 99 and 1.7 gives 100.
            const int percent =
                static_cast<int>(std::trunc(std::max(0.0f, std::min(1.0f, fraction)) * 100.0f));
            wxString name;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                name = m_strFileName;
            }
            // The percent sign travels inside the argument, so the translated format needs no
            // escaped one.
            Post(ID_TRIM_JOB_PROGRESS, percent,
                 wxString::Format(_("Saving file %s %s ..."), name,
                                  wxString::Format("%d", percent) + "%"));
            return;
        }
        case kEditorFinished:
            // The results are stored, and the lock released, before the event is posted, so its
            // handler can read them through the getters. A missing or short payload keeps the
            // earlier values, and the event still goes out.
            if (status.pData && status.nSize >= 12) {
                uint32_t words[3] = {0, 0, 0};
                std::memcpy(words, status.pData, sizeof words);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_nSizeLow = words[0];
                m_nSizeHigh = words[1];
                m_nDuration = words[2];
            }
            Post(ID_TRIM_JOB_DONE);
            return;
        case kEditorStopped:
            Post(ID_TRIM_JOB_STOPPED);
            return;
        case kEditorFailed: {
            // The reason as the event's text, the kind of failure as its value; an editor
            // that says nothing leaves both empty.
            wxString reason;
            int failure = kEditorFailureOther;
            if (status.pData && status.nSize >= sizeof(VelMP4EditorFailed)) {
                VelMP4EditorFailed failed;
                std::memcpy(&failed, status.pData, sizeof failed);
                // Makes a string of its own, so the event does not depend on the editor's buffer.
                // Bytes that are not valid UTF-8 give an empty reason.
                if (failed.szReason) reason = wxString::FromUTF8(failed.szReason);
                failure = failed.nFailure;
            }
            Post(ID_TRIM_JOB_FAILED, failure, reason);
            return;
        }
        default:
            return;
    }
}
