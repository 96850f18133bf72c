#pragma once
// The panel in which the player shows one video: the pictures of a video play thread,
// drawn by a renderer of the render manager that covers the panel, or a still picture
// (the scene image of a chapter without video) drawn by the panel itself, its aspect
// kept, centred. GUI thread only.

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>

class IVideoRenderBase;

class VideoRenderWnd : public wxPanel {
public:
    // For dynamic creation: no window, no renderer, no picture.
    VideoRenderWnd();
    VideoRenderWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~VideoRenderWnd() override;

    // Gives back the current renderer and takes a new one (format 6, 320 × 240, aspect
    // kept, hosted by this panel); without one the window draws nothing of a video.
    void CreateRenderer();
    bool HasRenderer() const { return m_pRenderer != nullptr; }
    IVideoRenderBase* GetRenderer() const { return m_pRenderer; }
    void ClearPicture();
    bool HasPicture() const { return m_pPicture != nullptr; }
    // Shows the image file's picture in place of the video; a missing or unreadable file
    // leaves everything as it was.
    void ShowPicture(const wxString& path);
    void OnVideoSize(int width, int height);
    void ClearFrame();
    bool SetRendererOption(bool show);
    // Hands the picture of a pane event (client data, size in the integer value) to the
    // renderer, under the picture lock; a size or pointer of 0 draws nothing.
    void RenderFrame(wxCommandEvent& event);

    // Where the still picture is drawn in a client area of `client`.
    static wxRect StillPictureRect(const wxSize& client, int pictureWidth, int pictureHeight);

    // How long CreateRenderer waits for a renderer given back to let go of the panel (a
    // renderer draws at least once a second).
    static constexpr int kReleaseWaitMs = 2000;

private:
    void DestroyRenderer();
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void PassOnDestroy(wxWindowDestroyEvent& event);

    IVideoRenderBase* m_pRenderer = nullptr;
    [[maybe_unused]] wxWindowID m_nId = wxID_ANY;
    bool m_bReturnedRenderer = false;  // a renderer was given back since the last was taken
    std::unique_ptr<wxBitmap> m_pPicture;

    wxDECLARE_DYNAMIC_CLASS(VideoRenderWnd);
    wxDECLARE_EVENT_TABLE();
};
