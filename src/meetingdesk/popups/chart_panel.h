#pragma once
// The small chart of the room's status bar: on the left the processor load of
// the client and of the whole machine as two lines over a grid, on the right
// the network quality as one to four signal bars. The status bar hands it
// three packet-loss rates once a second; each hand-over takes one processor
// sample. A double click on the bars asks the frame for its network window.
// GUI thread only.

#include <wx/panel.h>
#include <wx/sizer.h>

#include <deque>

namespace v7::platform {
class ICpuTimesSource;
}

// Sent at once by the network panel on every left double click (id of the
// panel, the panel as object); travels up to the frame.
wxDECLARE_EVENT(wxEVT_NET_STATE_CLICKED, wxCommandEvent);

class wxCpuUsagePanel : public wxPanel {
public:
    wxCpuUsagePanel() = default;
    wxCpuUsagePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize,
                    long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                    const wxString& name = "wxCpuUsagePanel");
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = "wxCpuUsagePanel");

    // One reading of the loads (0 counts as 1) into the histories, the log
    // line of a busy machine, the tooltip and a repaint.
    void Sample();
    // The chart over rect, as the paint handler draws it.
    void DrawChart(wxDC& dc, const wxRect& rect) const;

    // The source of every panel's readings (null: this machine's); the
    // previous readings, shared by the process, are forgotten.
    static void SetCpuSource(v7::platform::ICpuTimesSource* source);
    // The colour of a label: white below 50, yellow below 80, else red.
    static wxColour LabelColour(int percent);

    [[nodiscard]] const std::deque<int>& GetOwnHistory() const { return m_OwnHistory; }
    [[nodiscard]] const std::deque<int>& GetAllHistory() const { return m_AllHistory; }
    [[nodiscard]] int GetMaxHistory() const { return m_nMaxHistory; }

    // A busy machine is logged at most this often.
    static constexpr unsigned kBusyLogIntervalMs = 5000;

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void Append(std::deque<int>& history, int value) const;
    void DrawHistory(wxDC& dc, const wxRect& rect, const std::deque<int>& history,
                     const wxColour& colour) const;

    std::deque<int> m_OwnHistory;
    std::deque<int> m_AllHistory;
    int m_nMaxHistory = 0;
    bool m_bBusyLogged = false;
    unsigned m_nBusyLoggedAt = 0;  // tick of the last busy line
    wxDECLARE_DYNAMIC_CLASS(wxCpuUsagePanel);
};

class wxAudioNetStatePanel : public wxPanel {
public:
    wxAudioNetStatePanel() = default;
    wxAudioNetStatePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize,
                         long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                         const wxString& name = "wxAudioNetStatePanel");
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = "wxAudioNetStatePanel");

    // The losses in percent: audio upload, total download, total upload.
    void SetNetState(int audioUploadLoss, int downloadLoss, int uploadLoss);
    // The bars over rect, as the paint handler draws them.
    void DrawBars(wxDC& dc, const wxRect& rect) const;
    // The number of bars (1 to 4) for the losses.
    static int LevelFor(int audioUploadLoss, int downloadLoss, int uploadLoss);
    // Bar i (from 0) of a panel over rect.
    static wxRect BarRect(const wxRect& rect, int i);

    [[nodiscard]] int GetLevel() const { return m_nLevel; }

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDoubleClick(wxMouseEvent& event);

    int m_nLevel = 4;
    wxDECLARE_DYNAMIC_CLASS(wxAudioNetStatePanel);
};

class wxChartPanel : public wxPanel {
public:
    wxChartPanel() = default;
    wxChartPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                 const wxString& name = "wxChartPanel");
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = "wxChartPanel");

    using wxPanel::Update;
    // One processor sample, then the network bars.
    void Update(int audioUploadLoss, int downloadLoss, int uploadLoss);

    [[nodiscard]] wxCpuUsagePanel* GetCpuPanel() const { return m_pCpuPanel; }
    [[nodiscard]] wxAudioNetStatePanel* GetNetPanel() const { return m_pNetPanel; }

private:
    wxBoxSizer* m_pSizer = nullptr;
    wxCpuUsagePanel* m_pCpuPanel = nullptr;
    wxAudioNetStatePanel* m_pNetPanel = nullptr;
    wxDECLARE_DYNAMIC_CLASS(wxChartPanel);
};
