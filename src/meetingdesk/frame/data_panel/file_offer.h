#pragma once
// The windows of incoming file offers on the file-transfer page. CFTS is one
// small frameless window per offer: "<sender> send you a file: <name>" with
// Accept, Save As and Decline, a gauge and Cancel; accepted, it follows the
// received size and ends with "Open Folder" and "Close". CFileWndMgr owns
// the open windows, keyed by sender and file, stacks them upward from the
// bottom of the work area in columns, and relays the answers to the file
// page's web window, which does the transfer. Sizes are 64-bit; an offer of
// size 0 is complete at once. GUI thread only.

#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <map>

#include "frame/dialogs/web_browser_win.h"

class wxBoxSizer;
class wxButton;
class wxFlexGridSizer;
class wxGauge;
class wxStaticBitmap;
class wxStaticText;
class CFileWndMgr;

namespace v7::platform {
class IProgramLauncher;
}

// One offer as the engine reported it.
struct FileOffer {
    int userId = 0;
    int fileId = 0;
    int64_t size = 0;
    wxString fileName;       // as the sender named it
    wxString receiveFolder;  // the configured folder
    wxString sender;         // the sender's shown name
    wxString extra;          // passed on to the download
};

class CFTS : public wxDialog {
public:
    enum { ID_ACCEPT = 23001, ID_SAVE_AS = 23002, ID_DECLINE = 23003, ID_CANCEL = 23004 };
    enum { kDeclined = 0, kCancelled = 1, kFinished = 2 };

    CFTS(wxWindow* parent, wxWindowID id, const wxString& title, CFileWndMgr* manager);

    // The text shown inside the window in place of a caption.
    void SetTitle(const wxString& title) override;
    void SetInfo(const FileOffer& offer, const wxString& localName);
    void SetProgress(int64_t received);

    [[nodiscard]] bool IsAccepted() const { return m_bAccepted; }
    [[nodiscard]] bool IsComplete() const { return m_nReceived == m_nFileSize; }
    [[nodiscard]] int GetUserId() const { return m_nUserId; }
    [[nodiscard]] int GetFileId() const { return m_nFileId; }
    [[nodiscard]] int64_t GetFileSize() const { return m_nFileSize; }
    [[nodiscard]] int64_t GetReceived() const { return m_nReceived; }
    [[nodiscard]] const wxString& GetFileName() const { return m_strFileName; }
    [[nodiscard]] const wxString& GetLocalName() const { return m_strLocalName; }
    [[nodiscard]] const wxString& GetSavePath() const { return m_strSavePath; }
    [[nodiscard]] const wxString& GetExtra() const { return m_strExtra; }
    [[nodiscard]] int GetGaugeValue() const;
    // The folder "Open Folder" opens: the receive folder, or the folder of
    // the file chosen in Save As.
    [[nodiscard]] wxString GetFolderToOpen() const;
    [[nodiscard]] wxButton* GetButton(int id) const;

    // The save-file question of Save As; tests answer it. It gets the offered
    // name and gives the chosen full path, false when the user cancelled.
    using SaveAsChooser = std::function<bool(const wxString& offeredName, wxString& chosenPath)>;
    static void SetSaveAsChooser(SaveAsChooser chooser);

    void OnAccept(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnDecline(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    void CreateControls(const wxString& title);
    void Relayout();
    void MarkAccepted();

    wxBoxSizer* m_pMainSizer = nullptr;
    wxFlexGridSizer* m_pInfoSizer = nullptr;
    wxStaticBitmap* m_pIcon = nullptr;
    wxStaticText* m_pText = nullptr;
    wxBoxSizer* m_pBtnSizer = nullptr;
    wxButton* m_pBtnAccept = nullptr;
    wxButton* m_pBtnSaveAs = nullptr;
    wxButton* m_pBtnDecline = nullptr;
    wxGauge* m_pGauge = nullptr;
    wxButton* m_pBtnCancel = nullptr;
    CFileWndMgr* m_pMgr = nullptr;
    bool m_bAccepted = false;
    bool m_bSavedAs = false;
    int m_nUserId = 0;
    int m_nFileId = 0;
    wxString m_strFileName;
    wxString m_strSender;
    wxString m_strExtra;
    int64_t m_nReceived = 0;
    wxString m_strSavePath;
    wxString m_strLocalName;
    int64_t m_nFileSize = 0;
};

class CFileWndMgr {
public:
    // A window's place: rows of 183 and columns of 296 pixels.
    static constexpr int kRowHeight = 183;
    static constexpr int kColumnWidth = 296;
    // Offers beyond this many open windows are declined at once: a sender
    // cannot cover the screen with windows.
    static constexpr size_t kMaxOpenOffers = 64;

    // The page owns the manager; the windows belong to the program's main window.
    CFileWndMgr(wxWindow* page, CWebBrowserWin* browser);
    virtual ~CFileWndMgr();
    CFileWndMgr(const CFileWndMgr&) = delete;
    CFileWndMgr& operator=(const CFileWndMgr&) = delete;

    virtual void HideDialog(CFTS* dialog);
    virtual void OnDialogDone(CFTS* dialog, int code);
    virtual void OnAccepted(CFTS* dialog);

    // Shows a window for the offer; a second offer with the same key, or one
    // whose name is refused or that finds kMaxOpenOffers windows open (then
    // the download is cancelled), shows none.
    bool ShowOffer(const FileOffer& offer);
    void UpdateProgress(int userId, int fileId, int64_t received);
    // Starts the file manager on the folder.
    bool OpenFolder(const wxString& folder);

    [[nodiscard]] CFTS* Find(int userId, int fileId) const;
    // The offer windows still open.
    [[nodiscard]] size_t GetCount() const;
    // Where the n-th open window goes in the work area.
    static wxPoint PlaceFor(const wxRect& workArea, size_t n);

    // Tests: the work area in place of the display's, and the launcher.
    void SetWorkArea(const wxRect& area) { m_workArea = area; }
    void SetLauncher(v7::platform::IProgramLauncher* launcher) { m_pLauncher = launcher; }

private:
    static int64_t Key(int userId, int fileId) {
        return (static_cast<int64_t>(userId) << 16) + fileId;
    }
    void Forget(CFTS* dialog);
    // Drops the entries whose window went with its parent.
    void ForgetClosed();

    CWebBrowserWin* m_pBrowser;
    // The windows are top-level children of the program's main window, which
    // may destroy them before this manager goes: held by weak reference.
    std::map<int64_t, wxWeakRef<CFTS>> m_Dialogs;
    wxRect m_workArea;  // empty: the display's
    v7::platform::IProgramLauncher* m_pLauncher = nullptr;
};
