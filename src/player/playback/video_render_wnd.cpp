#include "playback/video_render_wnd.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <mutex>

#include "media/render/video_render_base.h"
#include "media/render/video_render_factory.h"
#include "playback/picture_lock.h"
#include "util/player_helpers.h"

wxIMPLEMENT_DYNAMIC_CLASS(VideoRenderWnd, wxPanel);

wxBEGIN_EVENT_TABLE(VideoRenderWnd, wxPanel)
    EVT_SIZE(VideoRenderWnd::OnSize)
    EVT_PAINT(VideoRenderWnd::OnPaint)
    EVT_ERASE_BACKGROUND(VideoRenderWnd::OnEraseBackground)
wxEND_EVENT_TABLE()

VideoRenderWnd::VideoRenderWnd() = default;

VideoRenderWnd::VideoRenderWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style)
    : m_nId(id) {
    const bool created = Create(parent, id, pos, size, style, "panel");
    wxASSERT_MSG(created, "bRetVal");
    (void)created;
    Bind(wxEVT_DESTROY, &VideoRenderWnd::PassOnDestroy, this, GetId());
    CreateRenderer();
}

VideoRenderWnd::~VideoRenderWnd() {
    Unbind(wxEVT_DESTROY, &VideoRenderWnd::PassOnDestroy, this, GetId());
    DestroyRenderer();
}

void VideoRenderWnd::PassOnDestroy(wxWindowDestroyEvent& event) { event.Skip(); }

void VideoRenderWnd::DestroyRenderer() {
    if (!m_pRenderer) return;
    DestroyVideoRender(m_pRenderer);
    m_pRenderer = nullptr;
    m_bReturnedRenderer = true;
}

void VideoRenderWnd::CreateRenderer() {
    DestroyRenderer();
    // A renderer given back lets go of this panel (takes its window away) in an event
    // that its drawing thread queues for the GUI thread; until then a new one could not
    // take the panel, and would wait for it here, in vain, for seconds.
    if (m_bReturnedRenderer && wxTheApp) {
        const wxLongLong limit = wxGetLocalTimeMillis() + kReleaseWaitMs;
        while (!GetChildren().empty() && wxGetLocalTimeMillis() < limit) {
            wxTheApp->ProcessPendingEvents();
            if (!GetChildren().empty()) wxMilliSleep(5);
        }
    }
    m_bReturnedRenderer = false;
    m_pRenderer = CreateVideoRender(6);
    if (!m_pRenderer) return;
    // The renderer keeps its default format when it refuses this one.
    (void)m_pRenderer->SetFormat(6, 320, 240);
    // Without a host window the renderer draws nothing, as it would without a picture.
    (void)m_pRenderer->SetHostWindow(this);
    m_pRenderer->SetKeepAspect(true);
}

void VideoRenderWnd::ClearPicture() { m_pPicture.reset(); }

void VideoRenderWnd::ShowPicture(const wxString& path) {
    if (!wxFileName::FileExists(path)) return;
    wxImage image;
    {
        wxLogNull quiet;  // an unreadable file is not worth a box
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk()) return;
    }
    // The panel itself must be seen.
    DestroyRenderer();
    m_pPicture = std::make_unique<wxBitmap>(image);
    Refresh(true);
}

void VideoRenderWnd::OnVideoSize(int width, int height) {
    if (!m_pRenderer) return;
    int current = 0, currentHeight = 0;
    m_pRenderer->GetSize(&current, &currentHeight);
    // A size the renderer refuses keeps the old one, and the next resize asks again.
    if (current != width || currentHeight != height) (void)m_pRenderer->Resize(width, height);
}

void VideoRenderWnd::ClearFrame() {
    if (m_pRenderer) m_pRenderer->ClearFrame();
}

bool VideoRenderWnd::SetRendererOption(bool show) {
    if (!m_pRenderer) return false;
    m_pRenderer->ShowVideo(show);
    return true;
}

void VideoRenderWnd::RenderFrame(wxCommandEvent& event) {
    std::unique_lock<PictureLock> lock(GetPictureLock(), std::defer_lock);
    // A play thread that holds the lock this long may be writing the picture: nothing is
    // taken from its buffer then.
    if (!lock.try_lock_for(kPictureLockWait)) return;
    const int size = event.GetInt();
    const auto* picture = static_cast<const uint8_t*>(event.GetClientData());
    // A picture the renderer refuses is one picture not shown; the next one comes.
    if (m_pRenderer && size != 0 && picture != nullptr) (void)m_pRenderer->SetFrame(picture, size);
}

wxRect VideoRenderWnd::StillPictureRect(const wxSize& client, int pictureWidth, int pictureHeight) {
    // FitRectToAspect narrows or lowers the rectangle equally on both sides, so the
    // result is centred in the client area already.
    return FitRectToAspect(wxRect(wxPoint(0, 0), client), pictureWidth, pictureHeight);
}

void VideoRenderWnd::OnSize(wxSizeEvent& event) {
    Refresh(true);
    event.Skip();
}

void VideoRenderWnd::OnEraseBackground(wxEraseEvent& event) { event.Skip(); }

void VideoRenderWnd::OnPaint(wxPaintEvent& event) {
    wxPaintDC dc(this);
    if (m_pPicture && m_pPicture->IsOk() && m_pPicture->GetWidth() > 0 &&
        m_pPicture->GetHeight() > 0) {
        const wxRect rect =
            StillPictureRect(GetClientSize(), m_pPicture->GetWidth(), m_pPicture->GetHeight());
        if (rect.GetWidth() > 0 && rect.GetHeight() > 0) {
            const wxImage scaled = m_pPicture->ConvertToImage().Scale(
                rect.GetWidth(), rect.GetHeight(), wxIMAGE_QUALITY_NORMAL);
            dc.DrawBitmap(wxBitmap(scaled), rect.GetPosition());
        }
    }
    event.Skip();
}
