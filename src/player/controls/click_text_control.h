// CClickTextControl: a static text that tells its parent of a double click, with a command
// double-click event carrying the parent's id. Built on the toolkit's generic static text,
// which has a window of its own and so receives the mouse (a native static text on GTK has
// none).
#pragma once

#include <wx/generic/stattextg.h>

namespace player {

class CClickTextControl : public wxGenericStaticText {
public:
    CClickTextControl() = default;
    CClickTextControl(wxWindow* parent, wxWindowID id, const wxString& label,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = 0, const wxString& name = wxStaticTextNameStr);

private:
    void OnLeftDoubleClick(wxMouseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CClickTextControl);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace player
