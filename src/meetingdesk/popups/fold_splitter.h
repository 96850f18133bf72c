#pragma once
// A two-pane splitter whose one side folds away: the panes side by side
// (vertical split) or one above the other, 4 pixels of light blue sash
// between them. A double click on the sash folds, a click on the folded sash
// unfolds; each change can be announced with wxEVT_SPLITTER_FOLD_CHANGED.

#include <wx/event.h>
#include <wx/window.h>

// Posted to the splitter, travels up to the frame: id the splitter's, object
// the splitter, integer 1 when it is folded now, 0 when unfolded.
wxDECLARE_EVENT(wxEVT_SPLITTER_FOLD_CHANGED, wxCommandEvent);

class wxSplitterWindowEx : public wxWindow {
public:
    static constexpr int kSashWidth = 4;

    wxSplitterWindowEx();
    wxSplitterWindowEx(wxWindow* parent, wxWindowID id = wxID_ANY,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = 0, const wxString& name = "wxSplitterWindowEx");
    ~wxSplitterWindowEx() override;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = "wxSplitterWindowEx");

    // Both panes become the splitter's children; the sash is kept as given
    // until the next size event clamps it. False (nothing changes) without both.
    bool SplitVertically(wxWindow* first, wxWindow* second, int sashPosition = 0,
                         bool foldFirst = true);
    bool SplitHorizontally(wxWindow* first, wxWindow* second, int sashPosition = 0,
                           bool foldFirst = true);
    // True when the state changed; with notify the fold event is posted.
    bool Fold(bool fold, bool notify);
    [[nodiscard]] bool IsFolded() const { return m_bFolded; }
    // The tracker line of a drag at a position; the second call at the same
    // position takes it away again.
    virtual void DrawSashTracker(int position);
    int AdjustSashPosition(int position) const;

    [[nodiscard]] int GetSashPosition() const { return m_nSashPosition; }
    [[nodiscard]] int GetFoldedPosition() const { return m_nFoldedPosition; }
    [[nodiscard]] int GetMaximumPosition() const { return m_nMaxPosition; }
    [[nodiscard]] bool IsVertical() const { return m_bVertical; }
    [[nodiscard]] bool IsFoldFirst() const { return m_bFoldFirst; }
    [[nodiscard]] bool IsDragging() const { return m_bDragging; }
    [[nodiscard]] wxWindow* GetFirstPane() const { return m_pFirst; }
    [[nodiscard]] wxWindow* GetSecondPane() const { return m_pSecond; }
    // The line window shown during a drag (null while none is), process-wide.
    static wxWindow* GetTrackerWindow();

protected:
    wxSize DoGetBestSize() const override;
    void UpdateLimits();
    void SizeWindows();

private:
    bool Split(wxWindow* first, wxWindow* second, int sashPosition, bool foldFirst, bool vertical);
    void Init();
    int Extent() const;
    int MouseCoordinate(const wxMouseEvent& event) const;
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void EndDrag();

    wxWindow* m_pFirst = nullptr;
    wxWindow* m_pSecond = nullptr;
    bool m_bVertical = true;
    bool m_bFoldFirst = true;
    int m_nSashPosition = 0;
    int m_nFoldedPosition = 0;
    int m_nMinPosition = 0;
    int m_nMaxPosition = 0;
    bool m_bFolded = false;
    bool m_bDragging = false;
    wxCursor m_sashCursor;
    wxCursor m_foldCursor;

    wxDECLARE_DYNAMIC_CLASS(wxSplitterWindowEx);
};
