#pragma once
// The main frame's video panes. wxSmallVideoPanel stacks a render window above a
// playing toolbar and gives the rest of the player one place to drive both; every
// operation does nothing while the part it forwards to does not exist (a pane made
// with the default constructor). Until the player's full toolbar takes its place, a
// pane holds PaneToolBar, a bar of the same height that shows the time text and keeps
// the rest of the playing state. VideoPanel is the placeholder panel the frame keeps
// hidden.

#include <wx/panel.h>

#include "app/playback_seams.h"
#include "playback/video_selectors.h"

class VideoRenderWnd;
class wxBoxSizer;
class wxStaticText;

class PaneToolBar : public wxPanel {
public:
    enum PlayState { kStopped, kPlaying, kPaused };
    static constexpr int kHeight = 66;

    PaneToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    void SetSliderRange(double low, double high);
    void SetPosition(double seconds, bool normalPlaying, bool lastPicture);
    void SetTimeText(const wxString& text);
    void ShowPlaying() { m_nState = kPlaying; }
    void ShowPaused() { m_nState = kPaused; }
    void ShowStopped();
    void TogglePlayImages() { m_nState = m_nState == kPlaying ? kPaused : kPlaying; }
    void EnableNextScene(bool enable) { m_bNextScene = enable; }
    void EnablePreviousScene(bool enable) { m_bPreviousScene = enable; }
    void SetVolume(int percent) { m_nVolume = percent; }

    wxString GetTimeText() const;
    double GetSliderLow() const { return m_fLow; }
    double GetSliderHigh() const { return m_fHigh; }
    double GetSliderPosition() const { return m_fPosition; }
    PlayState GetPlayState() const { return m_nState; }
    bool IsNextSceneEnabled() const { return m_bNextScene; }
    bool IsPreviousSceneEnabled() const { return m_bPreviousScene; }
    int GetVolume() const { return m_nVolume; }

private:
    wxStaticText* m_pTime = nullptr;
    double m_fLow = 0.0;
    double m_fHigh = 0.0;
    double m_fPosition = 0.0;
    PlayState m_nState = kStopped;
    bool m_bNextScene = false;
    bool m_bPreviousScene = false;
    int m_nVolume = 100;
};

class wxSmallVideoPanel : public wxPanel, public IPlaybackPane, public IVideoPane {
public:
    // The first render window of the process takes this id, each later one the next.
    static constexpr int kFirstRenderWindowId = 10501;
    static constexpr int kToolBarId = 11003;

    wxSmallVideoPanel();
    wxSmallVideoPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // IPlaybackPane
    void SetVideoSize(int width, int height, int pixelFormat) override;
    void SetSliderRange(double low, double high) override;
    void SetPosition(double seconds, bool normalPlaying, bool lastPicture) override;
    void SetTimeText(const wxString& text) override;
    void ShowPlaying() override;
    void ShowPaused() override;
    void ShowStopped() override;
    void TogglePlayImages() override;
    void EnableNextScene(bool enable) override;
    void EnablePreviousScene(bool enable) override;
    void SetVolume(int percent) override;
    void ShowToolBar(bool show) override;

    // IVideoPane
    void ShowControls(bool show) override { ShowToolBar(show); }
    void ShowPicture(const wxString& path) override;
    VideoRenderWnd* GetRenderWnd() override { return m_pRenderWnd; }
    void RefreshPane() override;

    void SetRendererOption(int option);
    void RepaintVideo();
    PaneToolBar* GetToolBar() const { return m_pToolBar; }
    // The picture size the render window was last given.
    wxSize GetLastVideoSize() const { return m_lastVideoSize; }

    // The id the next render window takes.
    static int NextRenderWindowId() { return s_nNextRenderId; }

private:
    void CreateControls();
    void OnPaint(wxPaintEvent& event);
    void OnInitSkip(wxInitDialogEvent& event) { event.Skip(); }
    void OnCreateSkip(wxWindowCreateEvent& event) { event.Skip(); }
    void OnDestroySkip(wxWindowDestroyEvent& event) { event.Skip(); }
    void OnSizeSkip(wxSizeEvent& event) { event.Skip(); }

    wxBoxSizer* m_pSizer = nullptr;
    VideoRenderWnd* m_pRenderWnd = nullptr;
    PaneToolBar* m_pToolBar = nullptr;
    wxSize m_lastVideoSize;
    static int s_nNextRenderId;

    wxDECLARE_DYNAMIC_CLASS(wxSmallVideoPanel);
    wxDECLARE_EVENT_TABLE();
};

class VideoPanel : public wxPanel {
public:
    VideoPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name);
    ~VideoPanel() override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSkip(wxEvent& event) { event.Skip(); }
};
