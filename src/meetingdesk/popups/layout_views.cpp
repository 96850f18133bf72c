/*
 * Arranges the same borrowed panels, m_pVP, m_pCP and m_pDP, in different ways, one view class for
 * each layout. A constructor builds a hidden view with empty splitters or an empty sizer.
 * Show(true) pulls the panels in from whatever view held them, and size events go through
 * AdjustToClient to AdjustLayout, which computes the sash positions. A panel has one parent at a
 * time, so the splitter views do nothing in AdjustLayout while hidden; splitting there would take
 * the panels away from the shown view.
 */
#include "layout_views.h"

#include <algorithm>

#include "fold_splitter.h"
#include "video_wnd_size.h"

namespace {
constexpr int kSash = wxSplitterWindowEx::kSashWidth;
// Fill the view; the toolkit refuses centring beside expanding.
constexpr int kFill = wxEXPAND | wxALL;
}  // namespace

// One set of hooks for the process, returned by reference so that it can be filled in.
LayoutViewHooks& GetLayoutViewHooks() {
    static LayoutViewHooks hooks;
    return hooks;
}

// ---- wxBaseView -------------------------------------------------------------

bool wxBaseView::Create(wxWindow* parent, wxWindowID id, const wxString& name) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxBORDER_NONE, name)) {
        wxFAIL_MSG_AT(
            "wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, (0x00080000|wxBORDER_NONE), name)",
            __FILE__, __LINE__, "wxBaseView::Create");
        return false;
    }
    // Names the base class so that no view's own Show override runs during construction.
    wxPanel::Show(false);
    Bind(wxEVT_SIZE, &wxBaseView::OnSize, this);
    return true;
}

// A view without a foldable side keeps this answer and the empty FoldSidePanel below.
bool wxBaseView::IsFoldSplitter(wxWindow* /*window*/) const { return false; }

void wxBaseView::FoldSidePanel(bool /*fold*/) {}

// Lays the view out at its present size, without waiting for a size event.
void wxBaseView::AdjustToClient() {
    const wxRect client = GetClientRect();
    AdjustLayout(client.x, client.y, client.width, client.height);
}

void wxBaseView::OnSize(wxSizeEvent& event) {
    AdjustToClient();
    event.Skip();
}

// The pointers are kept even when the check fails. The constructors then stop before making a
// splitter or sizer, and that null pointer later tells Show to leave the panels alone. With
// needData false a null m_pDP is accepted.
bool wxBaseView::StorePanels(wxWindow* vp, wxWindow* cp, wxWindow* dp, bool needData,
                             const char* function) {
    m_pVP = vp;
    m_pCP = cp;
    m_pDP = dp;
    if (needData && (vp == nullptr || cp == nullptr || dp == nullptr)) {
        wxFAIL_MSG_AT("m_pVP && m_pCP && m_pDP", __FILE__, __LINE__, function);
        return false;
    }
    if (!needData && (vp == nullptr || cp == nullptr)) {
        wxFAIL_MSG_AT("m_pVP && m_pCP", __FILE__, __LINE__, function);
        return false;
    }
    return true;
}

wxSplitterWindowEx* wxBaseView::NewSplitter(wxWindow* parent) {
    return new wxSplitterWindowEx(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                  "wxSplitterWindowEx");
}

// The window owns the sizer once it is set. Views that swap panels directly pass null and fill the
// sizer in Show.
void wxBaseView::MakeSizer(wxWindow* splitter) {
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    if (splitter != nullptr) m_pSizer->Add(splitter, 1, kFill, 0);
    SetSizer(m_pSizer, true);
    m_pSizer->Fit(this);
}

void wxBaseView::ClearSizer() {
    if (m_pSizer == nullptr) return;
    // False detaches the panels without destroying them; other views use them too.
    m_pSizer->Clear(false);
    m_pSizer->Layout();
}

void wxBaseView::AddToSizer(wxWindow* panel) {
    // A panel that another view still holds leaves that view's sizer first.
    if (wxSizer* holder = panel->GetContainingSizer()) holder->Detach(panel);
    if (panel->GetParent() != this) panel->Reparent(this);
    m_pSizer->Add(panel, 1, kFill, 0);
    panel->Show(true);
}

// Moves a panel that the layout does not use to the view's own parent and hides it there, so that
// it is no longer a child of some view's splitter. Null is ignored. AddToSizer or a split shows
// the panel again.
void wxBaseView::ParkPanel(wxWindow* panel) {
    if (panel == nullptr) return;
    wxWindow* home = GetParent();
    if (home != nullptr && panel->GetParent() != home) panel->Reparent(home);
    panel->Show(false);
}

// ---- wxNormalView -----------------------------------------------------------

wxNormalView::wxNormalView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp,
                           wxWindow* dp) {
    if (!Create(parent, id, "wxNormalView")) {
        wxFAIL_MSG_AT("wxBaseView::Create(parent, id, L\"wxNormalView\")", __FILE__, __LINE__,
                      "wxNormalView::wxNormalView");
        return;
    }
    if (!StorePanels(vp, cp, dp, true, "wxNormalView::wxNormalView")) return;
    // The inner splitter is a child of the outer one and becomes its lower pane: m_pVP on top,
    // m_pCP and m_pDP side by side below.
    m_pOuter = NewSplitter(this);
    m_pInner = NewSplitter(m_pOuter);
    MakeSizer(m_pOuter);
}

bool wxNormalView::Show(bool show) {
    // A null m_pOuter means that the constructor failed. The sash starts at 0 and gets its place
    // from AdjustLayout.
    if (show && m_pOuter != nullptr) {
        m_pOuter->SplitHorizontally(m_pVP, m_pInner, 0, true);
        m_pInner->SplitVertically(m_pCP, m_pDP, 0, true);
    }
    return wxBaseView::Show(show);
}

// The left column is a fifth of the width, 200 of 1000, and the top row is as high as a video of
// that width.
void wxNormalView::AdjustLayout(int /*x*/, int /*y*/, int width, int /*height*/) {
    if (!IsShown() || m_pOuter == nullptr) return;
    // Split again whatever the fold state: this layout has no foldable side.
    m_pOuter->SplitHorizontally(m_pVP, m_pInner, CalcVideoWndHeight(width / 5), true);
    m_pInner->SplitVertically(m_pCP, m_pDP, width / 5, true);
}

// ---- wx1_SView --------------------------------------------------------------

wx1_SView::wx1_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    if (!Create(parent, id, "wx1_SView")) {
        wxFAIL_MSG_AT("wxBaseView::Create(parent, id, L\"wx1_SView\")", __FILE__, __LINE__,
                      "wx1_SView::wx1_SView");
        return;
    }
    if (!StorePanels(vp, cp, dp, true, "wx1_SView::wx1_SView")) return;
    m_pOuter = NewSplitter(this);
    m_pInner = NewSplitter(m_pOuter);
    MakeSizer(m_pOuter);
}

bool wx1_SView::Show(bool show) {
    if (show && m_pOuter != nullptr) {
        // Here the outer split is the vertical one: the inner splitter forms the left column,
        // m_pVP above m_pCP, beside m_pDP.
        m_pOuter->SplitVertically(m_pInner, m_pDP, 0, true);
        m_pInner->SplitHorizontally(m_pVP, m_pCP, 0, true);
    }
    return wxBaseView::Show(show);
}

void wx1_SView::AdjustLayout(int /*x*/, int /*y*/, int /*width*/, int height) {
    if (!IsShown() || m_pOuter == nullptr) return;
    // m_pCP fills the column, so its present width carries over a sash the user has dragged, down
    // to kMinColumn.
    const int column = std::max(m_pCP->GetSize().x, kMinColumn);
    if (!m_pOuter->IsFolded()) m_pOuter->SplitVertically(m_pInner, m_pDP, column, true);
    // The side panel keeps the height it needs below the video.
    const int video = std::min(CalcVideoWndHeight(column), height - m_pCP->GetBestSize().y - kSash);
    // With a height of 800 and a best height of 500 for m_pCP, the video gets at most 800 - 500 -
    // 4 = 296.
    m_pInner->SplitHorizontally(m_pVP, m_pCP, video, true);
}

// ---- The views of one splitter ------------------------------------------------

bool wxSplitView::Build(wxWindow* parent, wxWindowID id, const wxString& name, wxWindow* vp,
                        wxWindow* cp, wxWindow* dp, const char* function) {
    if (!Create(parent, id, name)) {
        const wxString check = "wxBaseView::Create(parent, id, L\"" + name + "\")";
        wxFAIL_MSG_AT(check, __FILE__, __LINE__, function);
        return false;
    }
    if (!StorePanels(vp, cp, dp, true, function)) return false;
    // Reached just with three panels given; otherwise m_pSplitter stays null and Show and
    // AdjustLayout leave the panels alone.
    m_pSplitter = NewSplitter(this);
    MakeSizer(m_pSplitter);
    return true;
}

bool wxVideoSlideView::Show(bool show) {
    if (show && m_pSplitter != nullptr) m_pSplitter->SplitVertically(m_pVP, m_pDP, 0, true);
    return wxBaseView::Show(show);
}

// Gives the left column the width of a video whose height is the view's divided by m_nRows: with 4
// rows and a height of 800, CalcVideoWndWidth(200). While folded nothing is split, so the stored
// sash survives.
void wxVideoSlideView::AdjustLayout(int /*x*/, int /*y*/, int /*width*/, int height) {
    if (!IsShown() || m_pSplitter == nullptr || m_pSplitter->IsFolded()) return;
    m_pSplitter->SplitVertically(m_pVP, m_pDP, CalcVideoWndWidth(height / m_nRows), true);
}

wx4_SView::wx4_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    // AdjustLayout divides the height by this, so it must not be 0; wx2_SView and wx3_SView set it
    // the same way.
    m_nRows = 4;
    Build(parent, id, "wx4_SView", vp, cp, dp, "wx4_SView::wx4_SView");
}

wx2_SView::wx2_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    m_nRows = 2;
    Build(parent, id, "wx2_SView", vp, cp, dp, "wx2_SView::wx2_SView");
}

wx3_SView::wx3_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    m_nRows = 3;
    Build(parent, id, "wx3_SView", vp, cp, dp, "wx3_SView::wx3_SView");
}

wx0_SView::wx0_SView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    Build(parent, id, "wx0_SView", vp, cp, dp, "wx0_SView::wx0_SView");
}

bool wx0_SView::Show(bool show) {
    if (show && m_pSplitter != nullptr) {
        m_pSplitter->SplitVertically(m_pCP, m_pDP, 0, true);
        // The panel left out of this layout is hidden, since an earlier view may have shown it.
        ParkPanel(m_pVP);
    }
    return wxBaseView::Show(show);
}

void wx0_SView::AdjustLayout(int /*x*/, int /*y*/, int width, int /*height*/) {
    if (!IsShown() || m_pSplitter == nullptr || m_pSplitter->IsFolded()) return;
    // At least a fifth of the width, but a wider panel keeps its own: at 1000, a panel of 150
    // grows to 200 and one of 300 stays.
    m_pSplitter->SplitVertically(m_pCP, m_pDP, std::max(m_pCP->GetSize().x, width / 5), true);
}

bool wx0_SView::IsFoldSplitter(wxWindow* window) const {
    // Without the null test, a null window would match the null m_pSplitter of a failed
    // constructor.
    return window != nullptr && window == m_pSplitter;
}

void wx0_SView::FoldSidePanel(bool fold) {
    // No event is posted: the caller already knows of the change.
    if (m_pSplitter != nullptr) m_pSplitter->Fold(fold, false);
}

wxMultiView::wxMultiView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp,
                         wxWindow* dp) {
    Build(parent, id, "wxMultiView", vp, cp, dp, "wxMultiView::wxMultiView");
}

bool wxMultiView::Show(bool show) {
    if (show && m_pSplitter != nullptr) {
        m_pSplitter->SplitVertically(m_pCP, m_pVP, 0, true);
        ParkPanel(m_pDP);
    }
    return wxBaseView::Show(show);
}

void wxMultiView::AdjustLayout(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {
    if (!IsShown() || m_pSplitter == nullptr || m_pSplitter->IsFolded()) return;
    // The sash goes back to the fixed kSideWidth at each layout, so a dragged position lasts until
    // the next resize.
    m_pSplitter->SplitVertically(m_pCP, m_pVP, kSideWidth, true);
}

bool wxMultiView::IsFoldSplitter(wxWindow* window) const {
    return window != nullptr && window == m_pSplitter;
}

void wxMultiView::FoldSidePanel(bool fold) {
    if (m_pSplitter != nullptr) m_pSplitter->Fold(fold, false);
}

wxHorMultiView::wxHorMultiView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp,
                               wxWindow* dp) {
    Build(parent, id, "wxHorMultiView", vp, cp, dp, "wxHorMultiView::wxHorMultiView");
}

bool wxHorMultiView::Show(bool show) {
    if (show && m_pSplitter != nullptr) {
        m_pSplitter->SplitHorizontally(m_pVP, m_pCP, 0, true);
        ParkPanel(m_pDP);
    }
    return wxBaseView::Show(show);
}

void wxHorMultiView::AdjustLayout(int /*x*/, int /*y*/, int width, int height) {
    if (!IsShown() || m_pSplitter == nullptr) return;
    // Folded, the sash sits at the bottom: with a height of 700 this is 696, the splitter's own
    // folded position when the second pane folds.
    int sash = height - kSash;
    if (!m_pSplitter->IsFolded()) {
        const LayoutViewHooks& hooks = GetLayoutViewHooks();
        // Runs at each layout while unfolded; the hook may be empty.
        if (hooks.sidePanelSwitchSet) hooks.sidePanelSwitchSet(this, GetId());
        sash = std::min(CalcVideoWndHeight(width / 2), height - m_pCP->GetBestSize().y);
    }
    // Folding here collapses the side panel below the video.
    m_pSplitter->SplitHorizontally(m_pVP, m_pCP, sash, false);
}

bool wxHorMultiView::IsFoldSplitter(wxWindow* window) const {
    return window != nullptr && window == m_pSplitter;
}

void wxHorMultiView::FoldSidePanel(bool fold) {
    if (m_pSplitter != nullptr) m_pSplitter->Fold(fold, false);
}

// ---- wxSinglePanelView ------------------------------------------------------

wxSinglePanelView::wxSinglePanelView(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp,
                                     wxWindow* dp) {
    if (!Create(parent, id, "wxSinglePanelView")) {
        wxFAIL_MSG_AT("wxBaseView::Create(parent, id, L\"wxSinglePanelView\")", __FILE__, __LINE__,
                      "wxSinglePanelView::wxSinglePanelView");
        return;
    }
    if (!StorePanels(vp, cp, dp, true, "wxSinglePanelView::wxSinglePanelView")) return;
    MakeSizer(nullptr);
}

bool wxSinglePanelView::Show(bool show) {
    if (m_pSizer == nullptr) return wxBaseView::Show(show);
    // Emptied on hiding too, so that this sizer holds no panel that another view takes next.
    ClearSizer();
    if (show) {
        AddToSizer(m_pVP);
        ParkPanel(m_pDP);
        m_pSizer->Layout();
    }
    return wxBaseView::Show(show);
}

// ---- The application bar's views ------------------------------------------

wxApp1_S::wxApp1_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    if (!Create(parent, id, "wxApp1_S")) {
        wxFAIL_MSG_AT("wxBaseView::Create(parent, id, L\"wxApp1_S\")", __FILE__, __LINE__,
                      "wxApp1_S::wxApp1_S");
        return;
    }
    if (!StorePanels(vp, cp, dp, false, "wxApp1_S::wxApp1_S")) return;
    m_pSplitter = NewSplitter(this);
    MakeSizer(m_pSplitter);
}

bool wxApp1_S::Show(bool show) {
    if (show && m_pSplitter != nullptr) m_pSplitter->SplitHorizontally(m_pVP, m_pCP, 0, true);
    return wxBaseView::Show(show);
}

void wxApp1_S::AdjustLayout(int /*x*/, int /*y*/, int width, int /*height*/) {
    if (!IsShown() || m_pSplitter == nullptr) return;
    // The video spans the whole width here, and the split is done in either fold state.
    m_pSplitter->SplitHorizontally(m_pVP, m_pCP, CalcVideoWndHeight(width), true);
}

bool wxAppSwitchView::Build(wxWindow* parent, wxWindowID id, const wxString& name, wxWindow* vp,
                            wxWindow* cp, wxWindow* dp, const char* function) {
    if (!Create(parent, id, name)) {
        const wxString check = "wxBaseView::Create(parent, id, L\"" + name + "\")";
        wxFAIL_MSG_AT(check, __FILE__, __LINE__, function);
        return false;
    }
    if (!StorePanels(vp, cp, dp, false, function)) return false;
    MakeSizer(nullptr);
    return true;
}

bool wxAppSwitchView::Show(bool show) {
    if (m_pSizer == nullptr) return wxBaseView::Show(show);
    ClearSizer();
    if (show) {
        // Both panels stay in the sizer; a hidden one takes no room in it. AddToSizer shows each
        // panel, so ShowSwitched has to come afterwards to hide one again.
        AddToSizer(m_pVP);
        AddToSizer(m_pCP);
        // Comes up with the video whatever was shown when it was hidden.
        m_bSwitch = true;
        ShowSwitched();
    }
    return wxBaseView::Show(show);
}

// One of the two panels is visible: m_pVP while m_bSwitch is true, otherwise m_pCP. The new layout
// gives the visible one the whole area.
void wxAppSwitchView::ShowSwitched() {
    if (m_pVP == nullptr || m_pCP == nullptr) return;
    m_pVP->Show(m_bSwitch);
    m_pCP->Show(!m_bSwitch);
    if (m_pSizer != nullptr) m_pSizer->Layout();
}

// Acts on the panels even when another view holds them, so it is meant for the view being shown.
void wxAppSwitchView::OnSwitchBtn() {
    m_bSwitch = !m_bSwitch;
    ShowSwitched();
}

// wxApp4_S, wxApp2_S and wxApp3_S differ here just in their name; wxAppSwitchView does the work.
wxApp4_S::wxApp4_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    Build(parent, id, "wxApp4_S", vp, cp, dp, "wxApp4_S::wxApp4_S");
}

wxApp2_S::wxApp2_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    Build(parent, id, "wxApp2_S", vp, cp, dp, "wxApp2_S::wxApp2_S");
}

wxApp3_S::wxApp3_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    Build(parent, id, "wxApp3_S", vp, cp, dp, "wxApp3_S::wxApp3_S");
}

wxApp0_S::wxApp0_S(wxWindow* parent, wxWindowID id, wxWindow* vp, wxWindow* cp, wxWindow* dp) {
    if (!Create(parent, id, "wxApp0_S")) {
        wxFAIL_MSG_AT("wxBaseView::Create(parent, id, L\"wxApp0_S\")", __FILE__, __LINE__,
                      "wxApp0_S::wxApp0_S");
        return;
    }
    if (!StorePanels(vp, cp, dp, false, "wxApp0_S::wxApp0_S")) return;
    MakeSizer(nullptr);
}

bool wxApp0_S::Show(bool show) {
    if (m_pSizer == nullptr) return wxBaseView::Show(show);
    ClearSizer();
    if (show) {
        // m_pCP fills the view alone. m_pVP is not placed, yet StorePanels requires it.
        AddToSizer(m_pCP);
        m_pSizer->Layout();
    }
    return wxBaseView::Show(show);
}
