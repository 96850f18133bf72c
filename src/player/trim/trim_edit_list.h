#pragma once
// The trim dialog's list of sections to cut away: TrimEditListCtrl (the list with its
// scroll bar), TrimEditListCtrlPanel (the rows) and TrimEditCtrlItem (one section: its
// title, a start and an end TimeEditCtrl, its duration and a slider line showing where it
// lies). Exactly one row is selected once the owner selected one; the selected row shows
// the editable times. The list reports selection (11101) and time changes (11103,
// 11104) to its owner, and takes the dialog slider's marker moves as ISliderCtrlAction.

#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <vector>

#include "controls/list_scrolling.h"
#include "controls/slider_events.h"
#include "trim/time_edit_ctrl.h"
#include "trim/trim_sections.h"

class SliderLine;

enum TrimListEventId : int {
    ID_TRIM_SELECTION_CHANGED = 11101,
    ID_TRIM_SELECT_ITEM = 11102,
    ID_TRIM_START_CHANGED = 11103,
    ID_TRIM_END_CHANGED = 11104,
};

// The id of the time controls of every row.
inline constexpr int kTrimTimeCtrlId = 11502;

class TrimTimeChangedEvent : public wxCommandEvent {
public:
    TrimTimeChangedEvent(int type = ID_TRIM_START_CHANGED, int start = 0, int end = 0,
                         int index = -1, int which = 0)
        : wxCommandEvent(wxEventType(type), type),
          m_nStart(start),
          m_nEnd(end),
          m_nIndex(index),
          m_nWhich(which) {}
    wxEvent* Clone() const override { return new TrimTimeChangedEvent(*this); }
    int GetStartValue() const { return m_nStart; }
    int GetEndValue() const { return m_nEnd; }
    int GetItemIndex() const { return m_nIndex; }
    // 0 the start changed, 1 the end.
    int GetWhich() const { return m_nWhich; }

private:
    int m_nStart;
    int m_nEnd;
    int m_nIndex;
    int m_nWhich;
};

inline wxEventTypeTag<wxCommandEvent> TrimListEventType(int id) {
    return wxEventTypeTag<wxCommandEvent>(id);
}

class TrimEditListCtrl;
class TrimEditListCtrlPanel;

class TrimEditCtrlItem : public wxPanel {
public:
    static constexpr int kRowHeight = 50;
    static constexpr int kGap = 10;

    TrimEditCtrlItem(TrimEditListCtrlPanel* panel, int index);

    void SetIndex(int index);
    int GetIndex() const { return m_nIndex; }
    void SetSelected(bool selected);
    bool IsSelected() const { return m_bSelected; }
    void SetSliderLeft(int value);
    void SetSliderRight(int value);
    int GetSliderLeft() const;
    int GetSliderRight() const;
    void SetStartSeconds(double seconds);
    void SetEndSeconds(double seconds);
    // The values of the time controls (-1.0 while incomplete).
    double GetStartSeconds() const;
    double GetEndSeconds() const;
    void SetDurationText(int seconds);
    wxString GetDurationText() const { return m_pDurationValue->GetLabel(); }
    wxString GetTitleText() const { return m_pTitle->GetLabel(); }
    TimeEditCtrl* GetStartCtrl() const { return m_pStart; }
    TimeEditCtrl* GetEndCtrl() const { return m_pEnd; }
    SliderLine* GetSliderLine() const { return m_pLine; }
    wxStaticText* GetStartText() const { return m_pStartText; }
    wxStaticText* GetEndText() const { return m_pEndText; }
    // The slider line's value span (its maximum - minimum).
    int SliderSpan() const;

private:
    using wxPanel::Layout;
    void Layout(int width);
    void SelectMe();
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnClick(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnStartChanged(wxCommandEvent& event);
    void OnEndChanged(wxCommandEvent& event);
    void OnTabbedIn(wxCommandEvent& event);
    void PostTimeChanged(int type, int which);
    void RecordSizes();

    TrimEditListCtrlPanel* m_pPanel;
    int m_nIndex = -1;
    bool m_bSelected = false;
    wxColour m_colour;
    SliderLine* m_pLine = nullptr;
    TimeEditCtrl* m_pStart = nullptr;
    TimeEditCtrl* m_pEnd = nullptr;
    wxStaticText* m_pTitle = nullptr;
    wxStaticText* m_pStartLabel = nullptr;
    wxStaticText* m_pEndLabel = nullptr;
    wxStaticText* m_pDurationLabel = nullptr;
    wxStaticText* m_pDurationValue = nullptr;
    wxStaticText* m_pStartText = nullptr;
    wxStaticText* m_pEndText = nullptr;
    wxSize m_startSize;
    wxSize m_endSize;
};

class TrimEditListCtrlPanel : public wxScrolledWindow {
public:
    TrimEditListCtrlPanel(TrimEditListCtrl* list, wxWindowID id, const wxPoint& pos,
                          const wxSize& size, long style, const wxString& name);

    TrimEditCtrlItem* AddItem();
    // 0 when nothing changes; the item count for an index beyond the last.
    int SelectSection(int index);
    void RemoveSection(int index);
    TrimEditCtrlItem* GetItem(int index) const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetSelection() const { return m_nSelected; }
    int GetPreviousSelection() const { return m_nPrevious; }
    int GetOffset() const { return m_nOffset; }
    int ContentHeight() const;
    int ContentWidth() const;
    void SetKeepSelectionVisible(bool keep) { m_bKeepVisible = keep; }
    // Moves the rows to the offset (0 or negative).
    void ScrollTo(int offset);
    void Renumber();
    TrimEditListCtrl* GetList() const { return m_pList; }

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnSkip(wxEvent& event) { event.Skip(); }

    TrimEditListCtrl* m_pList;
    std::vector<TrimEditCtrlItem*> m_items;
    int m_nSelected = -1;
    int m_nPrevious = -1;
    int m_nOffset = 0;
    bool m_bKeepVisible = true;
    TimeEditCtrl* m_pTail = nullptr;
};

class TrimEditListCtrl : public wxPanel, public ISliderCtrlAction {
public:
    TrimEditListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0, const wxString& name = "panel");

    TrimEditCtrlItem* AddSection();
    TrimEditCtrlItem* GetSelectedItem() const;
    int GetSelection() const { return m_pPanel->GetSelection(); }
    TrimEditCtrlItem* GetItem(int index) const { return m_pPanel->GetItem(index); }
    int GetItemCount() const { return m_pPanel->GetItemCount(); }
    TrimEditListCtrlPanel* GetPanel() const { return m_pPanel; }
    wxScrollBar* GetScrollBar() const { return m_pScrollBar; }
    void SetTotalLength(int seconds) { m_nTotalLength = seconds; }
    int GetTotalLength() const { return m_nTotalLength; }
    const player::SectionMap& GetSections();
    int GetTotalSectionLength();
    const player::SectionMap& GetCutRanges();
    void GetSelectedSliderValues(int& left, int& right) const;
    void OnSliderAction(const SliderActionRecord* record, int kind) override;

    // The list laid out again for its size; the thumb follows the panel's offset.
    void LayOut();
    void UpdateThumb();

    // One state for every trim list: whether the thumb was last moved to the bottom.
    static player::ListScrollBottomState& BottomState();

private:
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnSelectItem(wxCommandEvent& event);
    void OnStopTimeEvent(wxCommandEvent&) {}

    TrimEditListCtrlPanel* m_pPanel = nullptr;
    wxScrollBar* m_pScrollBar = nullptr;
    player::SectionMap m_sections;
    player::SectionMap m_cutRanges;
    int m_nTotalLength = 0;
};
