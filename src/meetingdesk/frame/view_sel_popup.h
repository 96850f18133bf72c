#pragma once
// The layout popup: the room's layouts as icons with captions in two columns,
// either the common view (a configured list, or the four picked most often)
// or the more view with every layout the conference allows. A pick hides the
// popup and sends wxEVT_VIEW_SELECTED with the layout's index (layout
// 10300 + index); picks in the more view are counted, and the counts live in
// general.ini.

#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <vector>

#include "popups/flywindow.h"
#include "logic/ui_frame_helper.h"

class wxButton;

// One icon of the popup with its caption and its hit count.
class wxImgPanel : public wxPanel {
public:
    wxImgPanel(wxWindow* parent, wxWindowID id, const wxBitmap& icon, const wxString& caption);
    // Adds one pick; a count stops at the largest value instead of wrapping.
    void IncreaseHitFreq();
    // Negative counts (a damaged file) count as none; a disabled item counts none.
    void SetHitFreq(int count);
    [[nodiscard]] int GetHitFreq() const { return m_nHitFreq; }
    void SetAvailable(bool available) { m_bAvailable = available; }
    [[nodiscard]] bool IsAvailable() const { return m_bAvailable; }
    [[nodiscard]] const wxString& GetCaption() const { return m_strLabel; }
    [[nodiscard]] bool IsHovered() const { return m_bHover; }
    // The caption cut at its spaces so that no line is wider than width.
    wxString WrapCaption(const wxString& caption, int width) const;

protected:
    wxSize DoGetBestSize() const override;
    virtual void DrawContent(wxDC& dc, const wxRect& rect);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    wxBitmap m_bmpIcon;
    wxString m_strLabel;
    bool m_bHover = false;
    int m_nHitFreq = 0;
    bool m_bAvailable = true;
};

class wxViewSelPopup : public wxFlyWindow, public IViewSelPopup {
public:
    enum { ID_FIRST_ITEM = 17950, ID_MORE = 17980 };
    static constexpr int kItemCount = 14;
    static constexpr int kWidth = 250;
    static constexpr int kCommonHeight = 250;
    static constexpr int kMoreHeight = 630;

    wxViewSelPopup() = default;
    wxViewSelPopup(wxWindow* parent, long style);
    ~wxViewSelPopup() override;
    bool Create(wxWindow* parent, long style);

    // IViewSelPopup: the layouts the conference allows (More only beyond
    // four), and the common view's list (empty: the most picked).
    void SetAvailableViews(const std::vector<int>& indexes) override;
    int SetHitCounts(const std::vector<int>& indexes) override;
    int SetCommonViews(const std::vector<int>& indexes) { return SetHitCounts(indexes); }
    // The 14 counts in item order.
    [[nodiscard]] std::vector<int> GetHitCounts() const;
    void SetMoreMode(bool more);
    [[nodiscard]] bool IsMoreMode() const { return m_bMoreMode; }
    // Shows the popup with its bottom-left corner at the point (the pointer
    // when it is the default position).
    void PopupAt(const wxPoint& point = wxDefaultPosition);
    // A pick of the item as the pointer would make it.
    void PickItem(int index);

    [[nodiscard]] wxImgPanel* GetItem(int index) const {
        return m_Items.at(static_cast<size_t>(index));
    }
    [[nodiscard]] wxButton* GetMoreButton() const { return m_pBtnMore; }
    // The items the conference allows, by index.
    [[nodiscard]] std::vector<int> GetAvailableItems() const;
    // The items of the view shown, in order.
    [[nodiscard]] std::vector<int> GetShownItems() const;
    [[nodiscard]] const wxImageList& GetIcons() const { return m_Icons; }

private:
    void CreateControls();
    void CreateItems();
    void LoadViewHitFreqs();
    void ShowCommonViews();
    void ShowMoreViews();
    void ClearGrid();
    void AddToGrid(wxImgPanel* item);
    void OnItemClick(wxMouseEvent& event);
    void OnMoreButton(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    wxPanel* m_pContent = nullptr;
    wxBoxSizer* m_pMainSizer = nullptr;
    wxGridSizer* m_pGridSizer = nullptr;
    std::vector<wxImgPanel*> m_Items;
    wxButton* m_pBtnMore = nullptr;
    bool m_bMoreMode = false;
    wxPoint m_ptAnchor;
    wxImageList m_Icons;
    std::vector<int> m_CommonViews;
    std::vector<int> m_MoreViews;
};
