/*
 * Builds a grid of animated pictures in a popup and turns pointer events into a hover frame and a
 * selection event. One index, 0 to 49, ties the file name, code, map entry, cell and cell id
 * together. Create() must succeed before there is anything to show: it loads the animations, makes
 * the cells from them, then binds the mouse handler. On motion OnMouse() records the hovered
 * rectangle and OnPanelPaint() draws it; on a click it gets the index back from the cell's id and
 * sends it to the parent.
 */
#include "frame/side_panel/face_sel_popup.h"

#include <wx/animate.h>
#include <wx/dcbuffer.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "frame/side_panel/report_failure.h"
#include "popups/program_folder.h"

wxDEFINE_EVENT(wxEVT_FACE_SELECTED, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxFaceSelPopup, wxPopupTransientWindow);

// Built once, on the first call. Index 0 gives 01.gif and index 49 gives 50.gif, since the file
// numbers start at 1.
const std::array<wxString, kFaceCount>& FaceFileNames() {
    static const std::array<wxString, kFaceCount> names = [] {
        std::array<wxString, kFaceCount> out;
        for (int i = 0; i < kFaceCount; ++i) out[i] = wxString::Format("%02d.gif", i + 1);
        return out;
    }();
    return names;
}

const std::array<wxString, kFaceCount>& FaceNames() {
    static const std::array<wxString, kFaceCount> names{};
    return names;
}

const std::array<wxString, kFaceCount>& FaceCodes() {
    // Position links a code to its picture: ":D" at index 1 belongs to 02.gif. A shorter list
    // would still compile and leave empty codes at the end.
    static const std::array<wxString, kFaceCount> codes{
        ":)",  ":D",  "8)",  ":P",  ":(",  ":~",  "8D",  ":o",  ">o",  "<P",  "<)",  "8|",  "8b",
        "8~",  "8z",  "0)",  "8-|", "8B",  "8o",  "@@)", "(H)", ":'(", ":$",  "8x",  ":z",  "<'&",
        "8'(", ">8&", "(:-", "8~",  ">8(", "|8?", "8--", "**~", "**(", "8P",  "8-:", "8-(", "8'|",
        "E|",  "(S)", "(M)", "(B)", "(F)", "(W)", "(K)", "(L)", "(G)", "(Y)", "(N)"};
    return codes;
}

wxFaceSelPopup::wxFaceSelPopup(wxWindow* parent, int style) { Create(parent, style); }

wxFaceSelPopup::~wxFaceSelPopup() {
    // The controls go with the popup's children; their animations must outlive them.
    for (wxAnimationCtrl* cell : m_cells)
        if (cell != nullptr) cell->Stop();
    // Done in this body because m_Animations is released right after it, while the base class
    // would delete the panel and its children only later.
    if (m_pPanel != nullptr) m_pPanel->DestroyChildren();
}

// The fields are reset before the base call, so a failure leaves a null panel, which Show() and
// the destructor test for. The constructor drops the result.
bool wxFaceSelPopup::Create(wxWindow* parent, int style) {
    m_Animations.clear();
    m_cells.fill(nullptr);
    m_pPanel = nullptr;
    m_pGrid = nullptr;
    if (!wxPopupTransientWindow::Create(parent, style)) {
        V7_PANEL_FAILURE("wxFaceSelPopup::Create", "wxPopupTransientWindow::Create(parent, style)",
                         nullptr);
        return false;
    }
    CreateControls();
    Bind(wxEVT_LEAVE_WINDOW, &wxFaceSelPopup::OnMouse, this);
    m_pPanel->Bind(wxEVT_MOTION, &wxFaceSelPopup::OnMouse, this);
    m_pPanel->Bind(wxEVT_LEAVE_WINDOW, &wxFaceSelPopup::OnMouse, this);
    return true;
}

void wxFaceSelPopup::CreateAnimations() {
    const wxString folder = GetConferenceImageFolder() + "face/";
    for (int i = 0; i < kFaceCount; ++i) {
        // Held by pointer, so the entry's address stays the same while it is in the map; the
        // selection event passes that address on.
        auto info = std::make_unique<AniInfo>();
        info->path = folder + FaceFileNames()[i];
        info->animation = std::make_unique<wxAnimation>();
        // A picture that cannot be read leaves an animation without frames.
        if (wxFileExists(info->path)) info->animation->LoadFile(info->path, wxANIMATION_TYPE_ANY);
        info->tooltip = FaceNames()[i] + FaceCodes()[i];
        info->code = FaceCodes()[i];
        const auto ret = m_Animations.emplace(i, std::move(info));
        if (!ret.second) {
            V7_PANEL_FAILURE("wxFaceSelPopup::CreateAnimations", "ret.second", nullptr);
            break;
        }
    }
}

void wxFaceSelPopup::CreateControls() {
    CreateAnimations();
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    m_pPanel->SetBackgroundColour(wxColour(192, 192, 192));
    // wxAutoBufferedPaintDC requires this style; OnPanelPaint() then has to fill the background
    // itself.
    m_pPanel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pPanel->Bind(wxEVT_PAINT, &wxFaceSelPopup::OnPanelPaint, this);
    m_pGrid = new wxGridSizer(kFaceColumns, 0, 0);
    for (int i = 0; i < kFaceCount; ++i) {
        const auto found = m_Animations.find(i);
        if (found == m_Animations.end()) {
            V7_PANEL_FAILURE("wxFaceSelPopup::CreateControls", "iter != m_Animations.end()",
                             nullptr);
            break;
        }
        const AniInfo& info = *found->second;
        // The id carries the index: cell 12 gets 13412, and OnMouse() subtracts kFaceFirstId to
        // get 12 back.
        auto* cell = new wxAnimationCtrl(
            m_pPanel, kFaceFirstId + i, info.animation->IsOk() ? *info.animation : wxNullAnimation,
            wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "animationctrl");
        cell->SetToolTip(info.tooltip);
        cell->Bind(wxEVT_MOTION, &wxFaceSelPopup::OnMouse, this);
        cell->Bind(wxEVT_LEFT_DOWN, &wxFaceSelPopup::OnMouse, this);
        m_cells[static_cast<size_t>(i)] = cell;
        m_pGrid->Add(cell, 1, wxALL | wxALIGN_CENTER, 5);
    }
    // Every cell the pictures' size, also for an emoticon without a picture.
    wxSize cellSize(22, 22);
    for (const auto& entry : m_Animations)
        if (entry.second->animation->IsOk()) {
            cellSize = entry.second->animation->GetSize();
            break;
        }
    // Must come before Fit(), which works from the minimum sizes. At 22 x 22 with a 5 pixel border
    // a cell takes 32 x 32, so ten columns and five rows give a panel of 320 x 160.
    for (wxAnimationCtrl* cell : m_cells)
        if (cell != nullptr) {
            cell->SetMinSize(cellSize);
            cell->SetSize(cellSize);
        }
    m_pPanel->SetSizer(m_pGrid);
    m_pGrid->Fit(m_pPanel);
    SetClientSize(m_pPanel->GetSize());
}

// Null for an index outside 0 to 49, and for a cell that CreateControls() did not reach.
wxAnimationCtrl* wxFaceSelPopup::GetCell(int index) const {
    return index >= 0 && index < kFaceCount ? m_cells[static_cast<size_t>(index)] : nullptr;
}

bool wxFaceSelPopup::Show(bool show) {
    if (m_pPanel != nullptr) {
        for (wxAnimationCtrl* cell : m_cells) {
            if (cell == nullptr) continue;
            if (show && cell->GetAnimation().IsOk())
                cell->Play();
            else if (!show)
                cell->Stop();
        }
    }
    return wxPopupTransientWindow::Show(show);
}

void wxFaceSelPopup::OnPanelPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(m_pPanel);
    dc.SetBrush(wxBrush(m_pPanel->GetBackgroundColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(m_pPanel->GetClientRect());
    if (!m_hoverFrame.IsEmpty()) {
        dc.SetPen(wxPen(*wxBLUE, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(m_hoverFrame);
    }
}

void wxFaceSelPopup::OnMouse(wxMouseEvent& event) {
    event.Skip();
    const wxEventType type = event.GetEventType();
    auto* cell = dynamic_cast<wxAnimationCtrl*>(event.GetEventObject());
    // Moving from the panel onto a cell also counts as leaving the panel, but the position is then
    // still inside it; the frame stays until the cell's own motion event sets it.
    if (type == wxEVT_LEAVE_WINDOW) {
        // Leaving the popup (or the panel for outside it) clears the frame.
        if (event.GetEventObject() == m_pPanel && m_pPanel != nullptr &&
            m_pPanel->GetClientRect().Contains(event.GetPosition()))
            return;
        if (!m_hoverFrame.IsEmpty() && m_pPanel != nullptr) {
            m_hoverFrame = wxRect();
            m_pPanel->Refresh();
        }
        return;
    }
    if (type == wxEVT_MOTION) {
        // The frame lies 1 pixel outside the emoticon's rectangle.
        const wxRect frame = cell != nullptr ? cell->GetRect().Inflate(1) : wxRect();
        // Repaints on a change, not on each move. A cell at (5, 5) of 22 x 22 gives a frame at (4,
        // 4) of 24 x 24; motion over the bare panel gives an empty one.
        if (frame != m_hoverFrame && m_pPanel != nullptr) {
            m_hoverFrame = frame;
            m_pPanel->Refresh();
        }
        return;
    }
    if (type == wxEVT_LEFT_DOWN && cell != nullptr) {
        const int index = cell->GetId() - kFaceFirstId;
        // Hidden first, so the parent's handler runs with the popup already closed.
        Dismiss();
        const auto found = m_Animations.find(index);
        wxCommandEvent selected(wxEVT_FACE_SELECTED, GetId());
        selected.SetEventObject(this);
        selected.SetInt(index);
        // The receiver borrows this pointer: m_Animations keeps ownership, and a new Create() or
        // the popup's end frees the entry.
        selected.SetClientData(found != m_Animations.end() ? found->second.get() : nullptr);
        if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(selected);
    }
}
