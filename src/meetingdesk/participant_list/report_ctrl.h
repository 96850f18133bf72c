#pragma once
// The participant list of the conference room: an owner-drawn, scrolled list
// of one row per participant of a list its owner hands in, with a row number,
// the role icon, the name and four state icons. It paints, selects with the
// mouse and reports a modified click (wxEVT_PARTICIPANT_CMD) and a double
// click to its owner; it neither owns, sorts nor filters the participants.
// GUI thread only.

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/imaglist.h>
#include <wx/scrolwin.h>

#include <map>
#include <vector>

class IUser;

// A participant chosen with Alt held: the row as integer (-1 for none), the
// participant's name as string and its id as client data.
wxDECLARE_EVENT(wxEVT_PARTICIPANT_CMD, wxCommandEvent);

// The text drawn for `text` in `available` pixels: the text itself when it
// fits, else as many leading characters as fit before "..." followed by
// "...". `ellipsisWidth` is the width of "..." in the context's font.
wxString FitTextWithEllipsis(const wxDC& dc, const wxString& text, int available,
                             int ellipsisWidth);

class velReportCtrl : public wxScrolledWindow {
public:
    // The columns in their order.
    enum {
        kColNumber = 0,
        kColRole,
        kColName,
        kColSpeaking,
        kColPresenter,
        kColAudio,
        kColVideo,
        kColCount
    };
    // The icons of the strip "icon/plist.png".
    enum {
        kIconHost = 0,
        kIconCoHost = 1,
        kIconParticipant = 2,
        kIconAudioOn = 3,
        kIconVideoOn = 4,
        kIconRequest = 5,
        kIconSpeaker = 6,
        kIconSpeakDisabled = 7,
        kIconSpeakEnabled = 8,
        kIconPresenter = 9,
        kIconVideoDisabled = 11,
        kIconAudioDisabled = 12,
        kIconVideoStopped = 13,
        kIconAudioMuted = 14,
        kIconPhone = 15,
        kIconBoss = 16,
        kIconBlank = 17,
        kIconCount = 18
    };
    static constexpr int kMinRowHeight = 20;
    static constexpr int kNumberColumnWidth = 20;

    struct Column {
        int width = 0;
        wxString title;
    };

    velReportCtrl();
    velReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& sz = wxDefaultSize, long style = wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
                  const wxString& name = wxT("velReportCtrl"));
    ~velReportCtrl() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& sz = wxDefaultSize, long style = wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
                const wxString& name = wxT("velReportCtrl"));

    // Shows the list (null: none). The list stays the caller's and must
    // outlive its use here; the selection is cleared, the focus kept.
    void SetData(const std::vector<IUser*>* list);
    const std::vector<IUser*>* GetData() const { return m_pData; }

    bool SetSelection(int item);
    bool SetSelection(const std::vector<int>& sels);
    // Copies the selection in the order it was made; returns its length.
    int GetSelections(std::vector<int>& sels) const;
    bool SetFocused(int item);
    int GetFocusedRow() const { return m_nFocused; }
    bool IsSelected(int item) const;

    void SetSingleSelection(bool single);
    bool IsSingleSelection() const { return m_bSingleSel; }
    void SetShowNumbers(bool show);
    bool IsShowingNumbers() const { return m_bShowNumbers; }
    void SetShowBlackList(bool show);
    bool IsShowingBlackList() const { return m_bShowBlackList; }

    // A strip of square icons `width` wide; nothing for an invalid bitmap.
    void SetIcons(const wxBitmap& bitmap, int width, int height);
    const wxImageList& GetIcons() const { return m_Icons; }
    int GetIconWidth() const { return m_nIconWidth; }
    int GetIconHeight() const { return m_nIconHeight; }
    int GetRowHeight() const { return m_nRowHeight; }
    int GetTextHeight() const { return m_nTextHeight; }
    int GetEllipsisWidth() const { return m_nEllipsisWidth; }

    int InsertColumn(int width, const wxString& title);
    void SetColumn(int col, int width, const wxString& title);
    int GetColumnCount() const { return static_cast<int>(m_Columns.size()); }
    int GetColumnWidth(int col) const;

    // Null without data or outside the list.
    IUser* GetItem(int item) const;
    // `rect` holds the client rectangle; on success the row's rectangle (its
    // x and width, the row's top and height, unscrolled).
    bool GetItemRect(int item, wxRect& rect) const;
    // The row under a client point, -1 for none; `col` the column (numbered
    // as the column table whether or not numbers are shown; negative on a
    // column's left edge).
    int HitTest(const wxPoint& pt, int& col) const;

    // The icon of a participant's column, -1 for none.
    int GetItemColumnImage(const IUser* pUser, int col) const;

    // The tool tip of a cell; sets it when the cell differs from the last one.
    virtual wxString UpdateToolTip(int item, int col);
    virtual void SendItemEvent(int item);
    virtual void OnCustomItemsDraw(wxDC& dc, const wxRect& rect, int first, int last);
    // Paints the rows that the region to repaint touches.
    virtual void DrawItems(wxDC& dc, const wxRect& rect);
    // DrawItems over a given box to repaint (client coordinates).
    void DrawItemsInBox(wxDC& dc, const wxRect& rect, const wxRect& box);

    // The translated tool tip of an icon; empty for one without text.
    wxString GetIconToolTip(int icon) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void Init();
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // The name column takes what the other shown columns leave of the client width.
    void LayoutColumns();
    void OnMouse(wxMouseEvent& event);
    int ItemCount() const;
    void ClearSelection();
    void RemoveFromSelection(int item);

    bool m_bShowBlackList = false;
    bool m_bShowNumbers = false;
    std::vector<Column> m_Columns;
    std::vector<int> m_Selection;
    int m_nFocused = -1;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
    wxImageList m_Icons;
    const std::vector<IUser*>* m_pData = nullptr;
    bool m_bSingleSel = false;
    int m_nEllipsisWidth = 0;
    int m_nTextHeight = 0;
    int m_nRowHeight = kMinRowHeight;
    std::map<int, wxString> m_ToolTips;
    wxBitmap m_PaintBuffer;
    // The client width the columns were last fitted to.
    int m_nLayoutWidth = -1;
    // The cell whose tool tip was set last; none at first.
    int m_nTipItem = -2;
    int m_nTipCol = -2;

    wxDECLARE_DYNAMIC_CLASS(velReportCtrl);
};
