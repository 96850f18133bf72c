#pragma once
// The area of the conference room that holds the participants' video
// windows. It arranges the attached windows in cells by the current layout
// id (10300-10313), paints the empty cells and makes a highlighted window's
// title bar blink. It is the video panel model's view: it holds the model and
// its presentation by value and implements IVideoView for the presentation.
// The windows are its children; the vector only points at them. GUI thread
// only.

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <vector>

#include "logic/video_panel_model.h"

class wxDC;
class VideoWnd;

class wxVideoPanel : public wxPanel, public IVideoView {
public:
    static constexpr int kBlinkTimerId = 12000;
    static constexpr int kBlinkMs = 700;
    // The colours of the gaps and of an empty cell without its picture.
    static const wxColour& GapColour();
    static const wxColour& CellColour();

    wxVideoPanel();
    wxVideoPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = wxT("wxVideoPanel"));
    ~wxVideoPanel() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = wxT("wxVideoPanel"));

    // Joins the presentation to this view and the model; starts the timer.
    void Start();
    // Stops the timer and detaches the presentation (every window leaves).
    void Stop();

    // A layout switch, in this order: BeginSwitchSet, the new layout view
    // shown, SwitchSet, EndSwitchSet.
    void BeginSwitchSet();
    // False, with nothing changed, for the current id; false for an unknown
    // id (which is kept, with the old rows and columns).
    bool SwitchSet(int id);
    void EndSwitchSet(int id);
    void PrepareVideoWnds(int count);
    void ApplyCurrentLayout();

    // The cell picture: a PNG file that exists, or none (plain cells).
    void LoadCellPicture(const wxString& path);

    [[nodiscard]] int GetLayoutId() const { return m_iLayoutId; }
    [[nodiscard]] int GetRows() const { return m_iRow; }
    [[nodiscard]] int GetCols() const { return m_iCol; }
    [[nodiscard]] const std::vector<VideoWnd*>& GetVideoWnds() const { return m_VideoWnds; }
    [[nodiscard]] bool HasCellPicture() const { return m_bmpCell.IsOk(); }
    [[nodiscard]] VideoPanelModel& GetModel() { return m_Model; }
    [[nodiscard]] VideoPanelPresentation& GetPresentation() { return m_Presentation; }
    [[nodiscard]] wxTimer& GetBlinkTimer() { return m_Timer; }
    // The cells of a layout id; 0 for one without video cells.
    static int CellsOf(int id);

    // ---- IVideoView ---------------------------------------------------------
    VideoWnd* CreateVideoWnd(int id) override;
    bool AttachVideoWnd(VideoWnd* window) override;
    // `next` takes the vector slot of the attached `old`, keeping its own cell.
    bool ReplaceWndEvent(VideoWnd* next, VideoWnd* old) override;
    bool DetachVideoWnd(VideoWnd* window) override;
    void DetachAll() override;
    int GetCellCount() override;
    VideoWnd* MoveToCell(VideoWnd* window) override;
    void SortByCell() override;
    void SetViewHint(int value) override;

    // The placing routines of the layouts.
    virtual void MatrixResize();
    virtual void OnePlusFiveResize();
    virtual void OnePlusNResize();

    // What the paint handler draws, on any device context of the client size.
    void PaintCells(wxDC& dc);

protected:
    wxSize DoGetBestSize() const override { return wxSize(0, 0); }

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void PaintMatrix(wxDC& dc, const wxRect& client);
    void PaintOnePlusFive(wxDC& dc, const wxRect& client);
    void PaintOnePlusN(wxDC& dc, const wxRect& client);
    void SortVector();
    bool Holds(const VideoWnd* window) const;
    // Reparented here when needed, given the presentation and shown.
    void Adopt(VideoWnd* window);

    int m_iLayoutId = -1;
    int m_iRow = 0;
    int m_iCol = 0;
    std::vector<VideoWnd*> m_VideoWnds;
    wxBitmap m_bmpCell;
    VideoPanelPresentation m_Presentation;
    VideoPanelModel m_Model;
    wxTimer m_Timer;
    wxDECLARE_DYNAMIC_CLASS(wxVideoPanel);
};
