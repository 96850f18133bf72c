#pragma once
// The conference room's status bar. One field, covered by a panel that holds
// from left to right: the layout button (the extra pane, shown while the
// local user may choose the layout), the latest session-log line in the
// colour of its kind, the CPU and network chart, the recording indicator and
// the buttons of the session log and preview windows. The frame feeds it the
// losses once a second (which also blinks the indicator) and the recording
// state; the session log window sends it each new line. Button clicks travel
// to the frame (19270, 19281, 19282; the indicator 19280 only once the
// recording is complete). GUI thread only.

#include <wx/bmpbuttn.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

class wxBitmapButtonEx;
class wxChartPanel;

class wxCustomStatusBar : public wxStatusBar {
public:
    enum {
        ID_LAYOUT_BUTTON = 19270,
        ID_RECORD_BUTTON = 19280,
        ID_SESSION_BUTTON = 19281,
        ID_PREVIEW_BUTTON = 19282,
    };
    // The recording states.
    enum { kRecordIdle = 0, kRecording = 1, kRecordPaused = 2, kRecordComplete = 3 };
    static constexpr int kHeight = 27;

    wxCustomStatusBar() = default;
    wxCustomStatusBar(wxWindow* parent, wxWindowID id, long style,
                      const wxString& name = "wxCustomStatusBar");
    bool Create(wxWindow* parent, wxWindowID id, long style,
                const wxString& name = "wxCustomStatusBar");

    // Shows or hides the layout button; false when it already was so.
    bool ShowExtraPane(bool show);
    // The panel stays where it is from now on (the frame is closing).
    void StopFollowingSize();
    // The losses in percent (audio upload, total download, total upload) to
    // the chart; then the indicator's next blink while recording or paused.
    void SetNetState(int audioUploadLoss, int downloadLoss, int uploadLoss);
    // 0 idle, 1 recording, 2 paused, 3 complete; an empty tooltip gives the
    // state's own. Any other state changes nothing.
    void SetRecordState(int state, const wxString& tooltip);

    // The blink phase all status bars share: the frame the next blink shows
    // (set: 1 recording, 3 paused).
    static void SetBlinkPhase(bool phase);
    static bool GetBlinkPhase();

    [[nodiscard]] int GetRecordState() const { return m_nRecordState; }
    // The frame of the strip the indicator shows (normal bitmap).
    [[nodiscard]] int GetRecordFrame() const { return m_nRecordFrame; }
    [[nodiscard]] const wxImageList& GetRecordImages() const { return m_RecordImages; }
    [[nodiscard]] wxPanel* GetPanel() const { return m_pPanel; }
    [[nodiscard]] wxBitmapButtonEx* GetLayoutButton() const { return m_pLayoutBtn; }
    [[nodiscard]] wxStaticText* GetInfoText() const { return m_pInfoText; }
    [[nodiscard]] wxChartPanel* GetChart() const { return m_pChart; }
    [[nodiscard]] wxBitmapButton* GetRecordButton() const { return m_pRecordBtn; }
    [[nodiscard]] wxBitmapButtonEx* GetSessionButton() const { return m_pSessionBtn; }
    [[nodiscard]] wxBitmapButtonEx* GetPreviewButton() const { return m_pPreviewBtn; }

    // The colour of a log line's kind: 1 green, 2 olive, 3 and 4 red, else black.
    static wxColour LineColour(int kind);

protected:
    wxSize DoGetBestSize() const override;
    // Field 0 is covered: a text the frame gives it shows in the log line,
    // and the bar does not draw it beneath the panel.
    void DoUpdateStatusText(int number) override;
    void DrawFieldText(wxDC& dc, const wxRect& rect, int field, int textHeight) override;

private:
    wxBitmapButtonEx* MakeButton(int id, const char* picture, const wxString& tooltip);
    void ShowRecordFrame(int normal, int hover, int pressed);
    void OnSessionLine(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnRecordClick(wxCommandEvent& event);
    void PlacePanel();

    wxPanel* m_pPanel = nullptr;
    wxBoxSizer* m_pSizer = nullptr;
    wxBitmapButtonEx* m_pLayoutBtn = nullptr;
    wxStaticText* m_pInfoText = nullptr;
    wxChartPanel* m_pChart = nullptr;
    wxBitmapButton* m_pRecordBtn = nullptr;
    wxBitmapButtonEx* m_pSessionBtn = nullptr;
    wxBitmapButtonEx* m_pPreviewBtn = nullptr;
    wxImageList m_RecordImages;
    int m_nRecordState = kRecordIdle;
    int m_nRecordFrame = 0;
    wxDECLARE_DYNAMIC_CLASS(wxCustomStatusBar);
};
