#include "app/lumora_player_about.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CLumoraPlayerAboutDialog, wxDialog);

// Works on a copy and replaces every occurrence: "(C) A, (c) B" becomes "© A, © B".
wxString CopyrightWithSign(const wxString& copyright) {
    wxString text = copyright;
    const wxString sign(wxUniChar(0x00A9));
    text.Replace("(c)", sign);
    text.Replace("(C)", sign);
    return text;
}

bool CLumoraPlayerAboutDialog::Create(const wxAboutDialogInfo& info) {
    // The application's display name stands in for an empty name in the caption. wxTheApp is
    // tested because it can be null.
    const wxString name =
        info.GetName().empty() && wxTheApp ? wxTheApp->GetAppDisplayName() : info.GetName();
    if (!wxDialog::Create(nullptr, wxID_ANY, _("About ") + name, wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog")) {
        return false;
    }
    // Created before the first AddText, since AddControl refuses to work without m_sizerLines.
    m_sizerText = new wxBoxSizer(wxVERTICAL);
    m_sizerLines = new wxBoxSizer(wxVERTICAL);

    auto* label = new wxStaticText(this, wxID_ANY, info.GetName());
    // A copy of the shared normal font, so making it larger and bold does not touch other users of
    // it. A 10-point font becomes 12.
    wxFont font = *wxNORMAL_FONT;
    font.SetPointSize(font.GetPointSize() + 2);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(font);
    m_sizerText->Add(label, wxSizerFlags().Centre().Border(wxBOTTOM, 5));
    m_sizerText->Add(new wxStaticText(this, wxID_ANY, CopyrightWithSign(info.GetCopyright())),
                     wxSizerFlags().Centre().Border(wxALL, 0));

    // Without a version an empty string goes in, which AddText drops, so no version line appears.
    AddText(info.GetVersion().empty() ? wxString() : info.GetLongVersion());
    AddText(info.GetDescription());

    auto* iconAndText = new wxBoxSizer(wxHORIZONTAL);
    const wxIcon icon = info.GetIcon();
    // Without a valid icon the icon column is left out and the text moves to the left edge.
    if (icon.IsOk()) {
        auto* iconSizer = new wxBoxSizer(wxVERTICAL);
        iconSizer->Add(new wxStaticBitmap(this, wxID_ANY, icon, wxDefaultPosition, wxDefaultSize, 0,
                                          "staticBitmap"),
                       wxSizerFlags().Right().Border(wxALL, 5));
        iconAndText->Add(iconSizer);
    }
    iconAndText->Add(m_sizerText, wxSizerFlags(1).CentreVertical().Border(wxTOP | wxRIGHT, 5));
    iconAndText->Add(20, 5);

    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(iconAndText);
    inner->AddSpacer(5);
    inner->Add(m_sizerLines, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 5));
    inner->Add(CreateStdDialogButtonSizer(wxOK), wxSizerFlags().Expand().Border(wxALL, 5));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(inner, wxSizerFlags().Centre().Border(wxALL, 5));
    // The dialog now owns the whole sizer tree, so the two sizer members are plain pointers that
    // must not be deleted. It is centred afterwards, once its size is known.
    SetSizerAndFit(top);
    CentreOnScreen(wxBOTH);
    return true;
}

void CLumoraPlayerAboutDialog::AddText(const wxString& text) {
    if (text.empty()) return;
    AddControl(
        new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText"),
        wxSizerFlags().Centre().Border(wxBOTTOM, 5));
}

// Both checks return without adding anything when they fail.
void CLumoraPlayerAboutDialog::AddControl(wxWindow* window, const wxSizerFlags& flags) {
    wxCHECK_RET(m_sizerLines, "can only be called after Create()");
    wxCHECK_RET(window, "can't add NULL window to about dialog");
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    // The left spacer is 25 wide against 5 on the right, which indents the line.
    line->Add(25, 1, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    line->Add(window, flags);
    line->Add(5, 1, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    m_sizerLines->Add(line, wxSizerFlags().Border(wxALL, 5));
}

void ShowAboutBox(const wxAboutDialogInfo& info) {
    auto* dialog = new CLumoraPlayerAboutDialog(info);
    // The box has only a close button: the answer says nothing.
    (void)dialog->ShowModal();
    // Top-level windows are ended with Destroy, which lets wxWidgets delete them once their
    // pending events are done.
    dialog->Destroy();
}
