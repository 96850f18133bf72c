#pragma once
// The room's layouts: each view arranges the frame's three panels (video,
// side, data) with fold splitters or a sizer; switching the layout hides one
// view and shows another, which takes the panels over. The fourteen frame
// views (layouts 10300-10313) and the five views of the application bar,
// which place the video and side panels beside the bar while presenting.

#include <wx/panel.h>
#include <wx/sizer.h>

#include <functional>

class wxSplitterWindowEx;

// What the views ask of the side panel; until the real panel fills it, nothing.
struct LayoutViewHooks {
    // The side panel's arrangement for a layout id, asked by that view.
    std::function<void(wxWindow* view, int id)> sidePanelSwitchSet;
};
LayoutViewHooks& GetLayoutViewHooks();

class wxBaseView : public wxPanel {
public:
    wxBaseView() = default;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& name);
    // The splitter positions for a client rectangle.
    virtual void AdjustLayout(int x, int y, int width, int height) = 0;
    virtual bool IsFoldSplitter(wxWindow* window) const;
    virtual void FoldSidePanel(bool fold);
    void AdjustToClient();

    [[nodiscard]] wxWindow* GetVideoPanel() const { return m_pVP; }
    [[nodiscard]] wxWindow* GetSidePanel() const { return m_pCP; }
    [[nodiscard]] wxWindow* GetDataPanel() const { return m_pDP; }

protected:
    // Stores the panels (the data panel only when needed), reporting a missing one.
    bool StorePanels(wxWindow* vp, wxWindow* cp, wxWindow* dp, bool needData, const char* function);
    // A vertical sizer with the splitter (when given) filling it.
    void MakeSizer(wxWindow* splitter);
    // Empties the sizer (its windows kept) and lays it out.
    void ClearSizer();
    // Puts a panel alone into the sizer, as the view's child, shown.
    void AddToSizer(wxWindow* panel);
    // A panel the view does not place goes back to the frame, hidden.
    void ParkPanel(wxWindow* panel);
    wxSplitterWindowEx* NewSplitter(wxWindow* parent);

    wxWindow* m_pVP = nullptr;
    wxWindow* m_pCP = nullptr;
    wxWindow* m_pDP = nullptr;
    wxBoxSizer* m_pSizer = nullptr;

private:
    void OnSize(wxSizeEvent& event);
};

// 10300: the video row above, the side panel and the data panel below it.
class wxNormalView : public wxBaseView {
public:
    wxNormalView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp);
    bool Show(bool show = true) override;
    void AdjustLayout(int x, int y, int width, int height) override;
    wxSplitterWindowEx* GetOuter() const { return m_pOuter; }
    wxSplitterWindowEx* GetInner() const { return m_pInner; }

private:
    wxSplitterWindowEx* m_pOuter = nullptr;
    wxSplitterWindowEx* m_pInner = nullptr;
};

// 10301: the video panel above the side panel, the data panel beside them.
class wx1_SView : public wxBaseView {
public:
    static constexpr int kMinColumn = 320;
    wx1_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp);
    bool Show(bool show = true) override;
    void AdjustLayout(int x, int y, int width, int height) override;
    wxSplitterWindowEx* GetOuter() const { return m_pOuter; }
    wxSplitterWindowEx* GetInner() const { return m_pInner; }

private:
    wxSplitterWindowEx* m_pOuter = nullptr;
    wxSplitterWindowEx* m_pInner = nullptr;
};

// The views of one splitter.
class wxSplitView : public wxBaseView {
public:
    wxSplitterWindowEx* GetSplitter() const { return m_pSplitter; }

protected:
    bool Build(wxWindow* parent, wxWindowID id, const wxString& name, wxWindow* vp, wxWindow* cp,
               wxWindow* dp, const char* function);
    wxSplitterWindowEx* m_pSplitter = nullptr;
};

// 10302, 10304, 10313: the video column beside the data panel, sized for
// `rows` windows of 4:3 above each other; the side panel is not placed.
class wxVideoSlideView : public wxSplitView {
public:
    bool Show(bool show = true) override;
    void AdjustLayout(int x, int y, int width, int height) override;

protected:
    int m_nRows = 4;
};

class wx4_SView : public wxVideoSlideView {
public:
    wx4_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp);
};
class wx2_SView : public wxVideoSlideView {
public:
    wx2_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp);
};
class wx3_SView : public wxVideoSlideView {
public:
    wx3_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp);
};

// 10303: the side panel beside the data panel; the video panel is hidden.
class wx0_SView : public wxSplitView {
public:
    wx0_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp);
    bool Show(bool show = true) override;
    void AdjustLayout(int x, int y, int width, int height) override;
    bool IsFoldSplitter(wxWindow* window) const override;
    void FoldSidePanel(bool fold) override;
};

// 10305, 10307-10310: the side panel beside the video panel.
class wxMultiView : public wxSplitView {
public:
    static constexpr int kSideWidth = 280;
    wxMultiView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp);
    bool Show(bool show = true) override;
    void AdjustLayout(int x, int y, int width, int height) override;
    bool IsFoldSplitter(wxWindow* window) const override;
    void FoldSidePanel(bool fold) override;
};

// 10306: the video panel above the side panel; folding hides the side panel.
class wxHorMultiView : public wxSplitView {
public:
    wxHorMultiView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp);
    bool Show(bool show = true) override;
    void AdjustLayout(int x, int y, int width, int height) override;
    bool IsFoldSplitter(wxWindow* window) const override;
    void FoldSidePanel(bool fold) override;
};

// 10311, 10312: the video panel alone.
class wxSinglePanelView : public wxBaseView {
public:
    wxSinglePanelView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp);
    bool Show(bool show = true) override;
    void AdjustLayout(int, int, int, int) override {}
};

// ---- The application bar's views ----------------------------------------

// 10301: the video panel above the side panel.
class wxApp1_S : public wxSplitView {
public:
    wxApp1_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp = nullptr);
    bool Show(bool show = true) override;
    void AdjustLayout(int x, int y, int width, int height) override;
};

// 10302, 10304, 10313: the video panel or the side panel, switched by the bar's button.
class wxAppSwitchView : public wxBaseView {
public:
    bool Show(bool show = true) override;
    void AdjustLayout(int, int, int, int) override {}
    // Between the video panel (true) and the side panel.
    void OnSwitchBtn();
    [[nodiscard]] bool IsShowingVideo() const { return m_bSwitch; }

protected:
    bool Build(wxWindow* parent, wxWindowID id, const wxString& name, wxWindow* vp, wxWindow* cp,
               wxWindow* dp, const char* function);
    void ShowSwitched();
    bool m_bSwitch = true;
};
class wxApp4_S : public wxAppSwitchView {
public:
    wxApp4_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp = nullptr);
};
class wxApp2_S : public wxAppSwitchView {
public:
    wxApp2_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp = nullptr);
};
class wxApp3_S : public wxAppSwitchView {
public:
    wxApp3_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp = nullptr);
};

// 10303: the side panel alone.
class wxApp0_S : public wxBaseView {
public:
    wxApp0_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp = nullptr);
    bool Show(bool show = true) override;
    void AdjustLayout(int, int, int, int) override {}
};
