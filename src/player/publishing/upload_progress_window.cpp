/*
 * Shows upload progress in a wxProgressDialog and turns a press of its Cancel button into one call
 * of the owner's handler. A repeating timer polls the dialog's cancelled state, and the first hit
 * is queued on the dialog.
 */
#include "publishing/upload_progress_window.h"

#include <wx/intl.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

namespace player {

namespace {

// How often the Cancel button is looked at.
constexpr int kCancelPollMs = 200;

class WxUploadProgressWindow : public IUploadProgressWindow {
public:
    WxUploadProgressWindow()
        : m_pDialog(new wxProgressDialog(
              _("Publishing progress"), _("Uploading file..."), 100, nullptr,
              wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME)) {
        m_pDialog->SetMinSize(wxSize(320, 180));
        m_pDialog->Centre(wxBOTH);
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        m_timer.Start(kCancelPollMs);
    }
    ~WxUploadProgressWindow() override {
        // Stopped before Destroy so that no later tick polls a dialog that is going away.
        m_timer.Stop();
        m_pDialog->Destroy();
    }
    void Show() override { m_pDialog->Show(); }
    // The toolkit's result, false after Cancel, is dropped here because Poll reports the press.
    void Update(int percent, const wxString& text) override { m_pDialog->Update(percent, text); }
    void SetCancelHandler(std::function<void()> handler) override {
        m_fnCancel = std::move(handler);
    }

private:
    void Poll() {
        if (m_bCancelSeen || !m_pDialog->WasCancelled()) return;
        // Latched before queuing, since WasCancelled stays true and later ticks would queue the
        // handler again.
        m_bCancelSeen = true;
        // The handler destroys this window, so it runs after the timer's event.
        if (auto handler = m_fnCancel) m_pDialog->CallAfter([handler] { handler(); });
    }

    wxProgressDialog* m_pDialog;  // destroyed through the toolkit
    wxTimer m_timer;
    std::function<void()> m_fnCancel;
    bool m_bCancelSeen = false;
};

}  // namespace

std::unique_ptr<IUploadProgressWindow> CreateUploadProgressDialog() {
    return std::make_unique<WxUploadProgressWindow>();
}

}  // namespace player
