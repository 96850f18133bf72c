#pragma once
// The participant list of the side panel: the user panel with a toolbar of
// participant requests above it (request to speak, to present, call
// attention and, in a ZEL session, change of conference mode) and, beside the
// search box, the counts of participants and of those asking to speak. The
// tools' clicks travel up to the main frame as toolbar commands. GUI thread
// only.

#include <wx/imaglist.h>
#include <wx/toolbar.h>

#include <map>
#include <vector>

#include "participant_list/user_panel.h"

class wxStaticBitmap;
class wxStaticText;

class wxUserPanelEx : public wxUserPanel {
public:
    enum {
        ID_TOOLBAR = 13100,
        ID_TOOL_SPEAK = 13101,
        ID_TOOL_PRESENT = 13102,
        ID_TOOL_13103 = 13103,
        ID_TOOL_ATTENTION = 13104,
        ID_TOOL_MODE = 13105,
        ID_COUNT_ICON = 5105,
    };
    // Images per strip: the normal images of 13101-13105, then their
    // disabled images.
    static constexpr int kStripImages = 10;

    wxUserPanelEx() = default;
    wxUserPanelEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                  const wxString& name = wxT("wxUserPanelEx"));
    ~wxUserPanelEx() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = wxT("wxUserPanelEx"));

    void CreateControls();
    void CheckTool(int id, bool checked);
    void EnableTool(int id, bool enable);
    void ShowTool(int id, bool show);
    // The number of participants and of those asking to speak; 0 and 0 for none.
    void UpdateCounts(const std::vector<IUser*>* list);

    wxToolBar* GetToolBar() const { return m_pToolBar; }
    wxStaticText* GetTotalCounter() const { return m_pTotalCount; }
    wxStaticText* GetRequestCounter() const { return m_pRequestCount; }
    const wxImageList& GetBaseImages() const { return m_ToolItemBaseImg; }
    const wxImageList& GetCheckedImages() const { return m_ToolItemCheckedImg; }
    // The tool kept for showing again, null when the id is not hidden.
    wxToolBarToolBase* GetHiddenTool(int id) const;

protected:
    void OnSearch(wxCommandEvent& event) override;

private:
    void SetToolImages(int id, bool checked, wxToolBarToolBase* hidden);

    wxToolBar* m_pToolBar = nullptr;
    wxBoxSizer* m_pBottomSizer = nullptr;
    wxStaticBitmap* m_pTotalIcon = nullptr;
    wxStaticText* m_pTotalCount = nullptr;
    wxStaticBitmap* m_pRequestIcon = nullptr;
    wxStaticText* m_pRequestCount = nullptr;
    wxImageList m_ToolItemBaseImg;
    wxImageList m_ToolItemCheckedImg;
    std::map<int, wxToolBarToolBase*> m_HiddenTools;

    wxDECLARE_DYNAMIC_CLASS(wxUserPanelEx);
};
