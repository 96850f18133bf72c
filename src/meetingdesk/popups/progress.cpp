#include "popups/progress.h"

#include <wx/dcbuffer.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxProgress, wxControl);

wxProgress::Field::Field(float fraction, const wxColour& colour) : fp(fraction), color(colour) {
    wxASSERT_MSG(fp <= 1.0f, "fp <= 1.0f");
    wxASSERT_MSG(color.IsOk(), "color.IsOk()");
}

wxProgress::wxProgress(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name) {
    if (!Create(parent, id, range, pos, size, style, validator, name))
        wxFAIL_MSG("Create(parent, id, range, pos, size, style, validator, name)");
}

bool wxProgress::Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                        const wxSize& size, long style, const wxValidator& validator,
                        const wxString& name) {
    m_Fields.emplace_back(0.5f, wxColour(0, 192, 0));
    m_Fields.emplace_back(0.75f, wxColour(192, 192, 0));
    m_Fields.emplace_back(1.0f, wxColour(192, 0, 0));
    m_bUseFields = true;
    if (!wxControl::Create(parent, id, pos, size, (style & ~wxBORDER_MASK) | wxBORDER_NONE,
                           validator, name)) {
        wxFAIL_MSG("wxGauge::Create(parent, id, range, pos, size, style, validator, name)");
        return false;
    }
    m_nRange = range;
    m_nValue = 0;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_PAINT, &wxProgress::OnPaint, this);
    return true;
}

void wxProgress::SetValue(int value) {
    // Within the range, as a gauge keeps it.
    m_nValue = std::max(0, std::min(value, m_nRange));
    Refresh(false);
}

void wxProgress::SetRange(int range) {
    m_nRange = std::max(range, 0);
    m_nValue = std::min(m_nValue, m_nRange);
    Refresh(false);
}

wxProgress::Blocks wxProgress::BlocksFor(int width, int height, int value) const {
    Blocks blocks;
    blocks.width = height / 2;
    blocks.pitch = blocks.width + 2;
    if (blocks.pitch <= 0 || width <= 2) return blocks;
    blocks.count = (width - 2 + blocks.pitch - 1) / blocks.pitch;
    const int range = std::max(GetRange(), 1);
    const int lit = std::max(0, std::min(value, range)) * blocks.count / range;
    if (m_bUseFields && !m_Fields.empty()) {
        int start = 0;
        for (const Field& field : m_Fields) {
            const int end = std::min(static_cast<int>(blocks.count * field.fp), lit);
            for (int k = start; k < end; ++k) blocks.lit.push_back(field.color);
            start = std::max(start, end);
            if (end >= lit) break;
        }
    } else {
        blocks.lit.assign(lit, wxColour(0, 192, 0));
    }
    return blocks;
}

void wxProgress::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
    dc.DrawRectangle(0, 0, w, h);
    dc.SetPen(wxPen(wxColour(130, 130, 130), 1));
    dc.DrawLine(0, 0, w, 0);
    dc.DrawLine(0, 0, 0, h);
    dc.SetPen(wxPen(*wxWHITE, 1));
    dc.DrawLine(0, h - 1, w, h - 1);
    dc.DrawLine(w - 1, 0, w - 1, h);
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (HasFlag(wxGA_SMOOTH)) return;
    const Blocks blocks = BlocksFor(w, h, GetValue());
    for (size_t k = 0; k < blocks.lit.size(); ++k) {
        dc.SetBrush(wxBrush(blocks.lit[k]));
        dc.DrawRectangle(2 + static_cast<int>(k) * blocks.pitch, 2, blocks.width, h - 4);
    }
}
