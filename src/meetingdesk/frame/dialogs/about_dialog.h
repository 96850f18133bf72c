#pragma once
// The About dialog with the logo and the installed version, load and patch,
// and the choice of the camera for the second video channel with its preview.

#include <wx/dialog.h>

#include "logic/video_device_loader.h"
#include "logic/video_device_use_list.h"

class wxChoice;
class wxHyperlinkCtrl;
class wxPanel;
class wxStaticBitmap;
class wxStaticText;
class wxButton;

class wxAboutDlg : public wxDialog {
public:
    enum { ID_OK = 17800 };

    wxAboutDlg() = default;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = _("About..."),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
                const wxString& name = wxT("wxAboutDlg"));
    bool SetVersionInfo(const wxString& version, const wxString& load, const wxString& patch);
    bool SetHyperLink(const wxString& label, const wxString& url);
    int ShowModal() override;

    wxStaticText* GetVersion() const { return m_pVersion; }
    wxStaticText* GetLoad() const { return m_pLoad; }
    wxStaticText* GetPatch() const { return m_pPatch; }
    wxHyperlinkCtrl* GetHyperLink() const { return m_pHLink; }

private:
    void OnKey(wxKeyEvent& event);
    void OnOk(wxCommandEvent& event);

    wxStaticBitmap* m_pLogo = nullptr;
    wxStaticText* m_pVersion = nullptr;
    wxStaticText* m_pLoad = nullptr;
    wxStaticText* m_pPatch = nullptr;
    wxHyperlinkCtrl* m_pHLink = nullptr;
    wxButton* m_pOk = nullptr;
};

// The vendor's web address of the installation (version.ini, /about
// WebAddress and WebLabel); empty when none is set.
void ReadAboutLink(wxString* label, wxString* url);
// The About dialog as the Help menu opens it: no parent, the versions and the
// installation's link; its result.
int RunAboutDialog(wxWindow* parent, const wxString& version, const wxString& load,
                   const wxString& patch);

// A use-list entry made empty and filled afterwards.
struct DeviceSwitchItem : VideoDeviceUseEntry {
    DeviceSwitchItem() : VideoDeviceUseEntry(0, wxEmptyString) {}
};

class VideoDeviceListView : public IVideoDevicePresentation {
public:
    explicit VideoDeviceListView(wxChoice* choice) : m_pChoice(choice) {}
    void AddDevice(const wxString& name, int index) override;

private:
    wxChoice* m_pChoice;
};

class SelectVideoDev : public wxDialog {
public:
    SelectVideoDev(wxWindow* parent, wxWindowID id = wxID_ANY,
                   const wxString& title = _("Video Device"),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(403, 389),
                   long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    // Channel 1 under the engine's control and opened; the open's result.
    bool OpenSecondChannel();

    wxChoice* GetChoice() const { return m_pChoice; }
    wxButton* GetOk() const { return m_pOk; }
    wxButton* GetCancel() const { return m_pCancel; }
    wxPanel* GetPreview() const { return m_pPreview; }
    VideoDeviceLoader& GetLoader() { return m_loader; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void SelectionStep();

    wxChoice* m_pChoice = nullptr;
    wxPanel* m_pPreview = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
    VideoDeviceLoader m_loader;
};

// The dialog as the frame's check item opens it: 5100 when a camera was
// chosen and channel 1 opened with it, otherwise the dialog's other result.
int RunSelectVideoDev(wxWindow* parent);
