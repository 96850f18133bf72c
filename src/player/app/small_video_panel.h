#pragma once
// The main frame's video panes. wxSmallVideoPanel stacks a render window above a
// playing toolbar and gives the rest of the player one place to drive both; every
// operation does nothing while the part it forwards to does not exist (a pane made
// with the default constructor). VideoPanel is the placeholder panel the frame keeps
// hidden.

#include <wx/panel.h>

#include "app/playback_seams.h"
#include "controls/player_tool_bar.h"
#include "playback/video_selectors.h"

class VideoRenderWnd;
class wxBoxSizer;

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
    PlayerToolBar* GetToolBar() const { return m_pToolBar; }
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
    PlayerToolBar* m_pToolBar = nullptr;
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
