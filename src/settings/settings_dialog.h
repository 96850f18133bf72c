#pragma once
// The one window of the settings program: a list book with one page per
// settings area and the buttons OK, Cancel and Apply below it. The frame decides
// which pages the list book holds in the mode (GetSettingsMode), visits the
// pages in the fixed orders of loading, checking and saving, and writes the
// settings files between the two halves of the save.

#include <wx/dialog.h>
#include <wx/icon.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "settings_ids.h"
#include "settings_page.h"
#include "settings_request.h"

class CEventThread;
class wxButton;
class wxListbook;

namespace v7::platform {
class CNamedPulseEvent;
}

// The event every settings dialog pulses after a save and watches.
inline constexpr char kSettingsChangeEventName[] = "Global\\settings_change_event";

// Makes the page of a kind; the program's own is MakeSettingsPage.
using SettingsPageFactory =
    std::function<std::unique_ptr<ISettingsPage>(PageKind, CSettingsDialog&)>;

inline constexpr long kSettingsDialogStyle =
    wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

class CSettingsDialog : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(CSettingsDialog);
    wxDECLARE_EVENT_TABLE();

public:
    // The modal results: OK and Cancel (also the title bar's close box).
    static constexpr int kEndOk = 5100;
    static constexpr int kEndCancel = 5101;

    CSettingsDialog();
    CSettingsDialog(wxWindow* parent, wxWindowID id = kIdSettingsDialog,
                    const wxString& title = wxString(), const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = kSettingsDialogStyle);
    // The same with other pages (tests).
    CSettingsDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                    const wxSize& size, long style, SettingsPageFactory factory);
    ~CSettingsDialog() override;

    bool Create(wxWindow* parent, wxWindowID id = kIdSettingsDialog,
                const wxString& title = wxString(), const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = kSettingsDialogStyle);

    static wxIcon GetIconResource(const wxString& name);

    // Fills every page from the configuration objects and selects the start page.
    void LoadSettings();
    // Writes every page and the settings files; false when a file that this
    // mode opened could not be written. The change signal follows in any case.
    [[nodiscard]] bool SaveSettings(bool headless, bool freshGeneral);
    // The check of the start page, or with "-va" those of every page.
    bool Validate() override;
    // Selects the page when the list book holds it.
    void ShowPage(PageKind kind);

    // The default folders in the form NormalizeFolderPath gives.
    static wxString GetDefaultAutoSavePath();
    static wxString GetDefaultDownloadPath();
    static wxString GetDefaultScheduleAutoSavePath();
    static wxString GetDefaultBannerImagePath();

    wxListbook* GetListBook() const { return m_pListBook; }
    // The page object of a kind (always built, listed or not).
    ISettingsPage* GetPage(PageKind kind) const;
    // The panel of a kind (hidden when the list book does not hold it).
    wxWindow* GetPagePanel(PageKind kind) const;
    // Position in the list book, or -1 when the mode leaves the page out.
    int GetPagePosition(PageKind kind) const;

    // Called as the last step of every save in place of the change event's
    // pulse (tests).
    void SetChangeSignal(std::function<void()> pulse) { m_pulse = std::move(pulse); }
    // Whether a watcher thread runs.
    bool IsWatching() const { return m_pWatcher != nullptr; }

    // The dialog's one client of the server's request page.
    CSettingsRequest& GetSettingsRequest() { return *m_pRequest; }
    // Hands the saved proxy values of the mode (schedule.ini with the
    // scheduler, else general.ini) to the requests.
    void RememberProxySettings();

private:
    void Init();
    void CreateControls();
    bool SaveSettingsFiles();

    void OnOkClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnApplyClick(wxCommandEvent& event);
    void OnSettingsChanged(wxCommandEvent& event);
    void StartWatcher();
    void StopWatcher();

    SettingsPageFactory m_factory;
    wxListbook* m_pListBook = nullptr;
    wxButton* m_pApplyButton = nullptr;
    std::map<int, int> m_pageMap;                         // PageKind -> list-book position
    std::vector<std::unique_ptr<ISettingsPage>> m_pages;  // in PageOrder
    std::map<int, wxWindow*> m_panels;                    // PageKind -> panel
    std::function<void()> m_pulse;
    // The change notification: the event (none when it cannot be opened),
    // its watcher and the flag that ends the watcher.
    std::unique_ptr<v7::platform::CNamedPulseEvent> m_pChangeEvent;
    CEventThread* m_pWatcher = nullptr;
    std::atomic<bool> m_bStopWatcher{false};
    std::unique_ptr<CSettingsRequest> m_pRequest;
};
