/*
 * Turns clicks and list selections into calls on one video session. The constructor builds the
 * widgets, makes the session and lists the cameras, which selects the first one and fills the size
 * list. Start then copies the chosen camera's record and runs a capture under the fixed preview
 * key, and the other actions name that key again. A row number in the camera list is also the
 * index into m_devices, so both are refilled together. m_bRunning becomes true only after a
 * successful start and gates stopping, controls and inputs.
 */
#include "media/video_session/video_test_window.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CVideoSessionTestWindow::CVideoSessionTestWindow(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Video session test", wxDefaultPosition, wxDefaultSize) {
    auto* lists = new wxBoxSizer(wxVERTICAL);
    lists->Add(new wxStaticText(this, wxID_ANY, "Cameras"), 0, wxLEFT | wxTOP, 6);
    m_pCameras = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(220, 90));
    lists->Add(m_pCameras, 0, wxEXPAND | wxALL, 6);
    lists->Add(new wxStaticText(this, wxID_ANY, "Sizes"), 0, wxLEFT, 6);
    m_pSizes = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(220, 140));
    lists->Add(m_pSizes, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_pStart = new wxButton(this, wxID_ANY, "Start");
    auto* controls = new wxButton(this, wxID_ANY, "Controls...");
    auto* inputs = new wxButton(this, wxID_ANY, "Inputs...");
    buttons->Add(m_pStart, 0, wxRIGHT, 4);
    buttons->Add(controls, 0, wxRIGHT, 4);
    buttons->Add(inputs, 0);
    lists->Add(buttons, 0, wxALL, 6);

    m_pPreview = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(320, 240));
    m_pPreview->SetBackgroundColour(*wxBLACK);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(lists, 0, wxEXPAND);
    top->Add(m_pPreview, 0, wxALL, 6);
    SetSizerAndFit(top);
    CreateStatusBar();

    m_pCameras->Bind(wxEVT_LISTBOX,
                     [this](wxCommandEvent& event) { SelectCamera(event.GetSelection()); });
    // One button does both jobs; m_bRunning decides which, and the label is changed along with it.
    m_pStart->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_bRunning)
            StopPreview();
        else
            (void)StartPreview();  // a failure shows in the status bar
    });
    // Without a running preview or a dialog of the device there is nothing to show.
    controls->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { (void)ShowControls(); });
    inputs->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { (void)ShowInputs(); });

    // The widgets and the status bar must exist by now, since both the failure text and
    // ListCameras write to them.
    m_pSession = CreateVideoSession();
    if (m_pSession == nullptr || !m_pSession->Init()) {
        ShowStatus(wxString::Format("The video session did not start (error %d)",
                                    m_pSession != nullptr ? m_pSession->GetLastError() : 0));
        // After a failed Init the session is kept for the destructor to destroy. m_devices stays
        // empty, so StartPreview turns every selection away.
        return;
    }
    m_pSession->SetEventSink(this);
    ListCameras();
}

CVideoSessionTestWindow::~CVideoSessionTestWindow() {
    // The session's renderers are bound to the preview panel: they go first.
    if (m_pSession != nullptr) {
        // The sink is this window, so it is detached before the session goes. wxWidgets deletes
        // the child windows in the base destructors, after this body, so the preview panel still
        // exists here.
        m_pSession->SetEventSink(nullptr);
        DestroyVideoSession(m_pSession);
    }
}

void CVideoSessionTestWindow::ShowStatus(const wxString& text) { SetStatusText(text); }

void CVideoSessionTestWindow::ListCameras() {
    m_devices.clear();
    m_pCameras->Clear();
    uint16_t count = 0;
    // Called without an array, this gives the count that sizes m_devices; the second call fills
    // the records.
    if (!m_pSession->GetDevices(count, nullptr) || count == 0) {
        ShowStatus("No camera found");
        return;
    }
    m_devices.resize(count);
    if (!m_pSession->GetDevices(count, m_devices.data())) {
        m_devices.clear();
        ShowStatus("The cameras could not be listed");
        return;
    }
    for (const VideoDeviceInfo& device : m_devices)
        m_pCameras->Append(wxString::FromUTF8(device.szFriendlyName));
    // SetSelection sends no wxEVT_LISTBOX event, so the size list has to be filled by a direct
    // call.
    m_pCameras->SetSelection(0);
    SelectCamera(0);
}

void CVideoSessionTestWindow::SelectCamera(int index) {
    m_pSizes->Clear();
    // With three cameras only 0 to 2 pass; wxNOT_FOUND (-1) leaves the size list empty.
    if (index < 0 || size_t(index) >= m_devices.size()) return;
    std::vector<VideoSize> sizes;
    if (!m_pSession->GetCaptureSizes(&m_devices[size_t(index)], sizes, true)) {
        ShowStatus("The sizes of this camera could not be read");
        return;
    }
    for (const VideoSize& size : sizes)
        m_pSizes->Append(wxString::Format("%d x %d", size.width, size.height));
    ShowStatus(wxString::Format("%zu sizes", sizes.size()));
}

bool CVideoSessionTestWindow::StartPreview() {
    const int index = m_pCameras->GetSelection();
    if (m_pSession == nullptr || m_bRunning || index < 0 || size_t(index) >= m_devices.size())
        return false;
    // The copy keeps the controls and inputs on the running camera even if another row is selected
    // meanwhile.
    m_running = m_devices[size_t(index)];
    // The selected row of the size list plays no part in this request.
    VideoSize size{320, 240};
    if (!m_pSession->StartLocalVideo(kPreviewId, kPreviewSubId, &m_running, &size, 2, 192, 15,
                                     nullptr, 2, true, 320, 240, false, 4)) {
        // m_bRunning is still false here, so the next click tries to start again.
        ShowStatus(
            wxString::Format("The preview did not start (error %d)", m_pSession->GetLastError()));
        return false;
    }
    m_pSession->SetVideoWindow(kPreviewId, kPreviewSubId, m_pPreview);
    m_pSession->ShowVideo(kPreviewId, kPreviewSubId);
    m_bRunning = true;
    m_pStart->SetLabel("Stop");
    ShowStatus(wxString::Format("Preview at %d x %d", size.width, size.height));
    return true;
}

void CVideoSessionTestWindow::StopPreview() {
    if (!m_bRunning) return;
    m_pSession->StopLocalVideo(kPreviewId, kPreviewSubId);
    m_bRunning = false;
    m_pStart->SetLabel("Start");
    ShowStatus("Stopped");
}

// The running test comes first and also covers a null session, because a preview can't start
// without one.
bool CVideoSessionTestWindow::ShowControls() {
    return m_bRunning &&
           m_pSession->ShowCaptureFilterPage(kPreviewId, kPreviewSubId, &m_running, this);
}

bool CVideoSessionTestWindow::ShowInputs() {
    return m_bRunning && m_pSession->ShowCrossbarPage(kPreviewId, kPreviewSubId, &m_running, this);
}
