#pragma once
// The two dialogs that shape the name labels of the videos: the name a
// participant is shown under, and the labels' colours with the sample label
// they are tried on. Both are fake dialogs made for one use: shown when
// created, destroyed when answered. GUI thread only.

#include <wx/colour.h>
#include <wx/panel.h>

#include "popups/flywindow.h"

class wxCheckBox;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxButton;
class wxStaticText;
class wxTextCtrl;
class wxBoxSizer;
class wxFlexGridSizer;
class wxStaticBoxSizer;
class wxStaticBitmap;
class IViewPresentation;
class FramePresentation;

enum NameTagDialogId : int {
    ID_NAME_TAG_FORE = 18200,
    ID_NAME_TAG_BACK = 18201,
    ID_NAME_TAG_TRANSPARENT = 18210,
    ID_NAME_TAG_ALWAYS = 18250,
    ID_NAME_TAG_NAME = 18251,
    ID_NAME_TAG_OK = 17452,
    ID_NAME_TAG_CANCEL = 17453,
};

// The frame's name-label menu item; -99 in its integer says the colour
// dialog was cancelled.
constexpr int kNameTagMenuCommand = 10131;
constexpr int kNameTagCancelled = -99;
// Longest name the rename dialog takes, in characters.
constexpr int kMaxDisplayNameLength = 25;

// A sample name label: the name in bold 16 points over a background whose
// see-through part shows as an 8 x 8 checkerboard.
class wxNameSimplePanel : public wxPanel {
public:
    wxNameSimplePanel() = default;
    explicit wxNameSimplePanel(wxWindow* parent);
    bool Create(wxWindow* parent);

    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override { return m_strLabel; }
    // An invalid colour leaves the one it would replace.
    void SetColours(const wxColour& fore, const wxColour& back);
    void SetAlpha(int alpha);
    const wxColour& GetTextColour() const { return m_textColour; }
    const wxColour& GetBackColour() const { return m_backColour; }
    int GetAlpha() const { return m_nAlpha; }

    // Paints the whole label into the rectangle, as a repaint does.
    void Render(wxDC& dc, const wxRect& rect);
    // The window's background, then the checkerboard: at alpha 255 both of
    // its colours are the label's background, at 0 black and white.
    virtual void DrawBackground(wxDC& dc, const wxRect& rect, unsigned char alpha);

protected:
    wxSize DoGetBestSize() const override;

private:
    wxFont LabelFont() const;
    void OnPaint(wxPaintEvent& event);

    wxColour m_textColour{255, 0, 0};
    wxColour m_backColour{255, 255, 255};
    int m_nAlpha = 255;
    wxString m_strLabel;
};

// Renames a participant through the participant list's presentation; with
// the box unticked the original name comes back.
class wxFMNameTagChange : public wxFakeDialog {
public:
    wxFMNameTagChange() = default;
    wxFMNameTagChange(int userId, IViewPresentation* presentation, wxWindow* parent,
                      const wxString& name);
    bool Create(int userId, IViewPresentation* presentation, wxWindow* parent,
                const wxString& name);

    wxCheckBox* GetAlwaysBox() const { return m_pAlways; }
    wxTextCtrl* GetNameField() const { return m_pName; }
    wxStaticText* GetNameLabel() const { return m_pNameLabel; }
    wxButton* GetOk() const { return m_pOk; }
    wxButton* GetCancel() const { return m_pCancel; }

private:
    void BuildControls();
    void OnNameChanged(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);

    wxBoxSizer* m_pSizer = nullptr;
    wxCheckBox* m_pAlways = nullptr;
    wxBoxSizer* m_pNameRow = nullptr;
    wxStaticText* m_pNameLabel = nullptr;
    wxTextCtrl* m_pName = nullptr;
    wxBoxSizer* m_pButtonRow = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
    IViewPresentation* m_pPresentation = nullptr;  // not owned
    int m_nUserId = 0;
};

// Chooses the labels' text and background colours and whether the
// background is transparent; Ok stores them and shows the labels with them.
class wxFMNameTagClrSel : public wxFakeDialog {
public:
    wxFMNameTagClrSel() = default;
    wxFMNameTagClrSel(FramePresentation* presentation, wxWindow* parent, const wxColour& fore,
                      const wxColour& back, int backAlpha);
    bool Create(FramePresentation* presentation, wxWindow* parent, const wxColour& fore,
                const wxColour& back, int backAlpha);

    // The close box: the same as Cancel.
    void OnCloseWindow() override;

    wxColourPickerCtrl* GetForePicker() const { return m_pFore; }
    wxColourPickerCtrl* GetBackPicker() const { return m_pBack; }
    wxStaticText* GetBackLabel() const { return m_pBackLabel; }
    wxCheckBox* GetTransparentBox() const { return m_pTransparent; }
    wxNameSimplePanel* GetSample() const { return m_pSample; }
    wxButton* GetOk() const { return m_pOk; }
    wxButton* GetCancel() const { return m_pCancel; }

private:
    void BuildControls(const wxColour& fore, const wxColour& back, int backAlpha);
    void OnColourChanged(wxColourPickerEvent& event);
    void OnButton(wxCommandEvent& event);
    void Cancel();

    wxBoxSizer* m_pSizer = nullptr;
    wxBoxSizer* m_pHeading = nullptr;
    wxStaticBitmap* m_pPalette = nullptr;
    wxStaticText* m_pPrompt = nullptr;
    wxBoxSizer* m_pBody = nullptr;
    wxFlexGridSizer* m_pGrid = nullptr;
    wxStaticText* m_pForeLabel = nullptr;
    wxColourPickerCtrl* m_pFore = nullptr;
    wxStaticText* m_pBackLabel = nullptr;
    wxColourPickerCtrl* m_pBack = nullptr;
    wxCheckBox* m_pTransparent = nullptr;
    wxStaticBoxSizer* m_pSampleBox = nullptr;
    wxNameSimplePanel* m_pSample = nullptr;
    wxBoxSizer* m_pButtonRow = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
    FramePresentation* m_pPresentation = nullptr;  // not owned
};
