#pragma once
// The conference client's own message box: a fake dialog that can count down
// and answer itself, and can hold its caller in a local event loop until it is
// answered.

#include <wx/animate.h>
#include <wx/panel.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <memory>

#include "flywindow.h"

enum {
    ID_FLY_YES = 17450,
    ID_FLY_NO = 17451,
    ID_FLY_OK = 17452,
    ID_FLY_CANCEL = 17453,
};
// The client's own style bit: the animated wait picture instead of an icon.
constexpr long wxFM_BUSY = 0x100000;

class wxFMMsgDlg : public wxFakeDialog {
public:
    wxFMMsgDlg();
    wxFMMsgDlg(wxWindow* parent, const wxString& message, const wxString& title, long style,
               const wxPoint& pos = wxDefaultPosition);

    // Builds the box, centres it and shows it.
    bool Create(wxWindow* parent, const wxString& message, const wxString& title, long style,
                const wxPoint& pos = wxDefaultPosition);
    bool Show(bool show = true) override;
    // Keeps the answer; the four buttons end the box, any other id leaves it open.
    virtual bool BtnsOP(int buttonId);

    // Starts a countdown that clicks `commandId` at zero; with `modal`, runs a
    // local event loop until the box is answered, closed or hidden. A refused
    // box answers nothing: no countdown, no loop.
    void StartAutoClose(int seconds, int commandId, bool modal);
    // The answer after StartAutoClose: the button's id, 0 when closed.
    int ShowModalResult(int seconds, int commandId, bool modal);

    [[nodiscard]] int GetResult() const { return *m_pResult; }
    [[nodiscard]] int GetButtonCount() const { return m_iButtonCount; }
    [[nodiscard]] wxButton* GetButton(int id) const;
    [[nodiscard]] wxAnimationCtrl* GetBusyAnimation() const { return m_pAnimation; }
    [[nodiscard]] wxStaticBitmap* GetIconBitmap() const { return m_pIconBitmap; }
    [[nodiscard]] wxStaticText* GetMessageText() const { return m_pMessage; }
    // The art id the style chose (wxART_INFORMATION and the others).
    [[nodiscard]] static wxString IconArtFor(long style);

private:
    void Clear();
    void BuildControls(const wxString& message, long style);
    void OnButton(wxCommandEvent& event);

    wxBoxSizer* m_pOuterSizer = nullptr;
    wxPanel* m_pPanel = nullptr;
    wxBoxSizer* m_pRowSizer = nullptr;
    wxWindow* m_pIcon = nullptr;
    wxAnimationCtrl* m_pAnimation = nullptr;
    wxStaticBitmap* m_pIconBitmap = nullptr;
    wxStaticText* m_pMessage = nullptr;
    wxBoxSizer* m_pButtonSizer = nullptr;
    wxButton* m_pYes = nullptr;
    wxButton* m_pNo = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
    int m_iButtonCount = 0;
    // Shared with a modal caller, which reads it after the box may be gone.
    std::shared_ptr<int> m_pResult = std::make_shared<int>(0);
};

// Opens a box and returns at once; the box destroys itself when answered.
wxFMMsgDlg* ShowFlyMessageBox(wxWindow* parent, const wxString& message, const wxString& title,
                              long style, int x = -1, int y = -1);
// Opens a box, counts `seconds` down to a click of `commandId` and, with
// `modal`, waits for the answer: the button's id, or 0 for the close box.
int ShowFlyMessageBoxModal(bool modal, int seconds, int commandId, wxWindow* parent,
                           const wxString& message, const wxString& title, long style, int x = -1,
                           int y = -1);

// The question before the local user takes the presenter role.
class wxFMRobPresenter : public wxFakeDialog {
public:
    enum { ID_DONT_SHOW_AGAIN = 17850 };

    bool Create(wxWindow* parent);
    virtual bool BtnsOP(int buttonId) = 0;
};
