#pragma once
// The notice that the conference was recorded: the recording's file name and
// two links, one that opens the file in the suite's player and one that opens
// its folder. The frame runs OpenRecord and OpenFolder for the links.

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "flywindow.h"

namespace v7::platform {
class IProgramLauncher;
}

class wxOpenRecordDlg : public wxFlyWindow {
public:
    enum { ID_OPEN_FILE = 18100, ID_OPEN_FOLDER = 18101, ID_OK = 18120 };

    wxOpenRecordDlg() = default;
    bool Create(wxWindow* parent, const wxString& title);

    // An empty folder keeps the one known.
    void SetRecordInfo(const wxString& name, const wxString& folder);
    void ShowLink(bool show, int linkId);
    // The recording in the player of the program folder, its full path one
    // argument; without the player, its folder in the desktop's file manager.
    void OpenRecord();
    // The folder in the desktop's file manager (xdg-open).
    void OpenFolder();
    // Who starts the programs; the process's launcher unless a test gives one.
    void SetLauncher(v7::platform::IProgramLauncher* launcher) { m_pLauncher = launcher; }

    [[nodiscard]] const wxString& GetRecordPath() const { return m_curRecordPath; }
    [[nodiscard]] wxStaticText* GetFileText() const { return m_pFile; }
    [[nodiscard]] wxHyperlinkCtrl* GetFileLink() const { return m_pOpenFile; }
    [[nodiscard]] wxHyperlinkCtrl* GetFolderLink() const { return m_pOpenFolder; }

private:
    void BuildControls();
    void OnCommand(wxCommandEvent& event);
    bool Start(const std::vector<std::string>& argv);

    wxBoxSizer* m_pOuterSizer = nullptr;
    wxPanel* m_pPanel = nullptr;
    wxBoxSizer* m_pPanelSizer = nullptr;
    wxBoxSizer* m_pIconSizer = nullptr;
    wxStaticBitmap* m_pIcon = nullptr;
    wxStaticText* m_pTitle = nullptr;
    wxStaticText* m_pFile = nullptr;
    wxHyperlinkCtrl* m_pOpenFile = nullptr;
    wxHyperlinkCtrl* m_pOpenFolder = nullptr;
    wxBoxSizer* m_pButtonSizer = nullptr;
    wxButton* m_pOk = nullptr;
    wxString m_curRecordPath;
    v7::platform::IProgramLauncher* m_pLauncher = nullptr;  // not owned
};
