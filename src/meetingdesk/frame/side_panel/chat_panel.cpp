#include "frame/side_panel/chat_panel.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "frame/side_panel/face_sel_popup.h"
#include "frame/side_panel/report_failure.h"
#include "popups/bitmap_buttons.h"
#include "logic/core/conf_config.h"
#include "popups/program_folder.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxChatHistoryRich, wxRichTextCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(wxChatInputRich, wxRichTextCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(wxChatInputText, wxTextCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(wxChatCmdPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(wxChatPanel, wxPanel);

namespace {

meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

std::function<std::time_t()>& Clock() {
    static std::function<std::time_t()> clock;
    return clock;
}

IChatDialogs*& Dialogs() {
    static IChatDialogs* dialogs = nullptr;
    return dialogs;
}

IChatDialogs& CurrentDialogs() {
    static IChatDialogs toolkit;
    return Dialogs() != nullptr ? *Dialogs() : toolkit;
}

wxString SoundPath(const char* file) { return GetProgramFolder() + "/skin/sound/" + file; }

// The basic style of a chat control from its font and colours.
void ApplyChatStyle(wxRichTextCtrl& control, const wxFont& font, const wxColour& text,
                    const wxColour& back) {
    wxRichTextAttr attr;
    if (text.IsOk()) attr.SetTextColour(text);
    if (back.IsOk()) attr.SetBackgroundColour(back);
    if (font.IsOk()) attr.SetFont(font);
    control.SetBasicStyle(attr);
}

}  // namespace

bool IChatDialogs::ChooseFont(wxWindow* parent, wxFontData& data) {
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    data = dialog.GetFontData();
    return true;
}

wxString IChatDialogs::SelectSaveFile(const wxString& title, const wxString& defaultName,
                                      const wxString& filter) {
    return wxFileSelector(title, wxEmptyString, defaultName, wxEmptyString, filter,
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, nullptr);
}

// ---- History -----------------------------------------------------------------

wxChatHistoryRich::wxChatHistoryRich(wxWindow* parent, wxWindowID id, const wxString& value,
                                     const wxPoint& pos, const wxSize& size, long style,
                                     const wxValidator& validator, const wxString& name) {
    Create(parent, id, value, pos, size, style, validator, name);
}

bool wxChatHistoryRich::Create(wxWindow* parent, wxWindowID id, const wxString& value,
                               const wxPoint& pos, const wxSize& size, long style,
                               const wxValidator& validator, const wxString& name) {
    if (!wxRichTextCtrl::Create(parent, id, value, pos, size, style, validator, name)) {
        V7_PANEL_FAILURE(
            "wxChatHistoryRich::Create",
            "wxRichTextCtrl::Create(parent, id, value, pos, size, (0x0020|0x0010), validator, name)",
            nullptr);
        return false;
    }
    if (GetCaret() != nullptr) GetCaret()->Hide();
    m_font = GetFont();
    m_fontCopy = m_font;
    m_bShowTime = meetingdesk::ConfigHolder::Instance()->GetSession().IsZELSession();
    m_timer.SetOwner(this, ID_CHAT_FLUSH_TIMER);
    m_sound.Load(SoundPath("notify.wav").utf8_string());
    m_menu.Append(wxID_COPY, _("&Copy"));
    m_menu.AppendSeparator();
    m_menu.Append(wxID_SELECTALL, _("Select &All"));
    Bind(wxEVT_TEXT_URL, &wxChatHistoryRich::OnUrl, this);
    Bind(wxEVT_CONTEXT_MENU, &wxChatHistoryRich::OnContextMenu, this);
    Bind(wxEVT_TIMER, &wxChatHistoryRich::OnFlushTimer, this);
    return true;
}

void wxChatHistoryRich::SetClock(std::function<std::time_t()> clock) { Clock() = std::move(clock); }

void wxChatHistoryRich::SetChatFont(const wxFont& font, const wxColour& text,
                                    const wxColour& background) {
    if (font.IsOk()) m_font = font;
    if (text.IsOk()) m_textColour = text;
    if (background.IsOk()) m_backColour = background;
    ApplyChatStyle(*this, m_font, m_textColour, m_backColour);
    Refresh();
}

void wxChatHistoryRich::AddChatLine(const wxString& text, const wxString& name, bool incoming,
                                    bool isPrivate, bool deferred) {
    wxString time;
    if (m_bShowTime) {
        const std::time_t now = Clock() ? Clock()() : std::time(nullptr);
        time = "[" + wxDateTime(static_cast<time_t>(now)).Format("%X") + "] ";
    }
    wxString head;
    if (isPrivate && incoming)
        head = "[" + name + _(" to you] ");
    else if (isPrivate)
        head = _("[you to ") + name + "] ";
    else
        head = "[" + name + "] ";
    const wxString line = head + time + text + "\r\n";
    if (deferred) {
        m_strPending += line;
        if (!m_timer.IsRunning()) m_timer.Start(kFlushMs, wxTIMER_CONTINUOUS);
        return;
    }
    m_strShown += line;
    SetInsertionPointEnd();
    WriteText(line);
    ShowPosition(GetLastPosition());
}

void wxChatHistoryRich::OnFlushTimer(wxTimerEvent& /*event*/) {
    if (m_strPending.empty()) {
        m_timer.Stop();
        return;
    }
    const wxString lines = m_strPending;
    m_strPending.clear();
    m_strShown += lines;
    SetInsertionPointEnd();
    WriteText(lines);
    ShowPosition(GetLastPosition());
    if (General().GetPlayNotifySound()) m_sound.PlayAsync();
}

void wxChatHistoryRich::OnContextMenu(wxContextMenuEvent& /*event*/) { PopupMenu(&m_menu); }

void wxChatHistoryRich::OnUrl(wxTextUrlEvent& event) {
    const wxString url = GetRange(event.GetURLStart(), event.GetURLEnd());
    wxMessageBox(url, _("Message"), wxOK, this);
}

// ---- Input -------------------------------------------------------------------

wxChatInputRich::wxChatInputRich(wxWindow* parent, wxWindowID id, const wxString& value,
                                 const wxPoint& pos, const wxSize& size, long style,
                                 const wxValidator& validator, const wxString& name) {
    Create(parent, id, value, pos, size, style, validator, name);
}

wxChatInputRich::~wxChatInputRich() { UnregisterSendKeys(); }

bool wxChatInputRich::Create(wxWindow* parent, wxWindowID id, const wxString& value,
                             const wxPoint& pos, const wxSize& size, long style,
                             const wxValidator& validator, const wxString& name) {
    m_bCtrlEnter = false;
    if (!wxRichTextCtrl::Create(parent, id, value, pos, size, style, validator, name)) {
        V7_PANEL_FAILURE(
            "wxChatInputRich::Create",
            "wxRichTextCtrl::Create(parent, id, value, pos, size, (0x0020|0x00040000), validator, name)",
            nullptr);
        return false;
    }
    m_font = GetFont();
    m_fontCopy = m_font;
    m_menu.Append(wxID_UNDO, _("&Undo"));
    m_menu.Append(wxID_REDO, _("&Redo"));
    m_menu.AppendSeparator();
    m_menu.Append(wxID_CUT, _("Cu&t"));
    m_menu.Append(wxID_COPY, _("&Copy"));
    m_menu.Append(wxID_PASTE, _("&Paste"));
    m_menu.Append(wxID_CLEAR, _("&Delete"));
    m_menu.AppendSeparator();
    m_menu.Append(wxID_SELECTALL, _("Select &All"));
    Bind(wxEVT_KEY_DOWN, &wxChatInputRich::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &wxChatInputRich::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &wxChatInputRich::OnFocus, this);
    Bind(wxEVT_CONTEXT_MENU, &wxChatInputRich::OnContextMenu, this);
    return true;
}

void wxChatInputRich::SetChatFont(const wxFont& font, const wxColour& text,
                                  const wxColour& background) {
    if (font.IsOk()) {
        m_font = font;
        SetFont(font);
    }
    if (text.IsOk()) m_textColour = text;
    if (background.IsOk()) m_backColour = background;
    ApplyChatStyle(*this, m_font, m_textColour, m_backColour);
}

// On GTK the send keys are the input's own key handling, live while it has the
// focus; the toolkit hands a key to the input method first, so a composition
// is committed (as Unicode text) before Enter arrives here.
void wxChatInputRich::RegisterSendKeys() { m_bKeysLive = true; }
void wxChatInputRich::UnregisterSendKeys() { m_bKeysLive = false; }

void wxChatInputRich::OnFocus(wxFocusEvent& event) {
    if (event.GetEventType() == wxEVT_SET_FOCUS)
        RegisterSendKeys();
    else
        UnregisterSendKeys();
    event.Skip();
}

void wxChatInputRich::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (!m_bKeysLive || (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.AltDown() ||
        event.ShiftDown()) {
        event.Skip();
        return;
    }
    OnHotKey(event.ControlDown());
}

void wxChatInputRich::OnHotKey(bool ctrl) {
    if (ctrl == m_bCtrlEnter) {
        Send();
        return;
    }
    WriteText("\n");
    ShowPosition(GetLastPosition());
}

void wxChatInputRich::Send() {
    if (GetValue().empty()) return;
    wxCommandEvent click(wxEVT_BUTTON, ID_CHAT_SEND);
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

bool wxChatInputRich::InsertPicture(const wxString& path) {
    wxImage image;
    if (!wxFileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_GIF)) return false;
    if (!WriteImage(image, wxBITMAP_TYPE_GIF, wxRichTextAttr())) return false;
    m_pictures.push_back(path);
    return true;
}

void wxChatInputRich::OnContextMenu(wxContextMenuEvent& /*event*/) { PopupMenu(&m_menu); }

// ---- Plain input -------------------------------------------------------------

wxChatInputText::wxChatInputText(wxWindow* parent, wxWindowID id, const wxString& value,
                                 const wxPoint& pos, const wxSize& size, long style,
                                 const wxValidator& validator, const wxString& name) {
    Create(parent, id, value, pos, size, style, validator, name);
}

bool wxChatInputText::Create(wxWindow* parent, wxWindowID id, const wxString& value,
                             const wxPoint& pos, const wxSize& size, long style,
                             const wxValidator& validator, const wxString& name) {
    if (!wxTextCtrl::Create(parent, id, value, pos, size, style | wxTE_PROCESS_ENTER, validator,
                            name))
        return false;
    m_menu.Append(wxID_UNDO, "&Undo");
    m_menu.Append(wxID_REDO, "&Redo");
    m_menu.AppendSeparator();
    m_menu.Append(wxID_CUT, "Cu&t");
    m_menu.Append(wxID_COPY, "&Copy");
    m_menu.Append(wxID_PASTE, "&Paste");
    m_menu.Append(wxID_CLEAR, "&Delete");
    m_menu.AppendSeparator();
    m_menu.Append(wxID_SELECTALL, "Select &All");
    Bind(wxEVT_TEXT_ENTER, &wxChatInputText::OnEnter, this);
    Bind(wxEVT_CONTEXT_MENU, &wxChatInputText::OnContextMenu, this);
    return true;
}

void wxChatInputText::OnEnter(wxCommandEvent& /*event*/) {
    if (GetValue().empty()) return;
    wxCommandEvent click(wxEVT_BUTTON, ID_CHAT_SEND);
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

void wxChatInputText::OnContextMenu(wxContextMenuEvent& /*event*/) { PopupMenu(&m_menu); }

// ---- Command bar -------------------------------------------------------------

wxChatCmdPanel::wxChatCmdPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name) {
    Create(parent, id, pos, size, style, name);
}

bool wxChatCmdPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                            long style, const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
    const wxString folder = GetConferenceImageFolder();
    auto load = [&](const char* file) {
        wxBitmap bitmap;
        if (wxFileExists(folder + file)) bitmap.LoadFile(folder + file, wxBITMAP_TYPE_PNG);
        return bitmap;
    };
    const wxBitmap font = load("button/ccp_font.png");
    wxSize buttonSize = wxDefaultSize;
    if (font.IsOk()) {
        const wxImage image = font.ConvertToImage();
        SetBackgroundColour(
            wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)));
        SetMinSize(wxSize(-1, font.GetHeight() + 2));
        buttonSize = wxSize(font.GetWidth() / 4, font.GetHeight());
    }
    m_pSizer = new wxBoxSizer(wxHORIZONTAL);
    const int flags = wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL;
    m_pFont = new wxBitmapButtonEx(this, ID_CHAT_FONT, font, wxDefaultPosition, buttonSize,
                                   kImageButtonStyle);
    m_pFont->SetToolTip(_("Font"));
    m_pSizer->Add(m_pFont, 0, flags, 1);
    // Without this button nothing would open the emoticon picker.
    m_pFace = new wxBitmapButtonEx(this, ID_CHAT_FACE, load("button/ccp_face.png"),
                                   wxDefaultPosition, buttonSize, kImageButtonStyle);
    m_pFace->SetToolTip(_("Emoticons"));
    m_pSizer->Add(m_pFace, 0, flags, 1);
    m_pSizer->AddStretchSpacer(1);
    m_pSound = new wxBitmapToggleButtonEx(this, ID_CHAT_SOUND, load("button/ccp_sound.png"),
                                          wxDefaultPosition, buttonSize, 0);
    m_pSizer->Add(m_pSound, 0, flags, 1);
    m_pSave = new wxBitmapButtonEx(this, ID_CHAT_SAVE, load("button/ccp_save.png"),
                                   wxDefaultPosition, buttonSize, kImageButtonStyle);
    m_pSave->SetToolTip(_("Save Chat History"));
    m_pSizer->Add(m_pSave, 0, flags, 1);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
    const bool soundOn = General().GetPlayNotifySound();
    m_pSound->SetToggleState(!soundOn);
    m_pSound->SetToolTip(soundOn ? _("Disable Sound") : _("Enable Sound"));
    m_pSound->Bind(wxEVT_TOGGLEBUTTON, &wxChatCmdPanel::OnSoundToggle, this);
    return true;
}

void wxChatCmdPanel::OnSoundToggle(wxCommandEvent& event) {
    // Pressed means the sound is off.
    const bool pressed = m_pSound->GetValue();
    m_pSound->SetToolTip(pressed ? _("Enable Sound") : _("Disable Sound"));
    General().SetPlayNotifySound(!pressed);
    General().Save();
    event.Skip();
}

// ---- Chat panel --------------------------------------------------------------

wxChatPanel::wxChatPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name) {
    Create(parent, id, pos, size, style, name);
}

void wxChatPanel::SetDialogs(IChatDialogs* dialogs) { Dialogs() = dialogs; }

bool wxChatPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) {
        V7_PANEL_FAILURE("wxChatPanel::Create",
                         "wxPanel::Create(parent, id, pos, size, style, name)", nullptr);
        return false;
    }
    m_pMainSizer = new wxBoxSizer(wxVERTICAL);
    m_pHistory = new wxChatHistoryRich(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxRE_READONLY | wxRE_MULTILINE,
                                       wxDefaultValidator, "wxChatHistoryRich");
    m_pMainSizer->Add(m_pHistory, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 1);
    m_pCmdPanel = new wxChatCmdPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL, "wxChatCmdPanel");
    m_pMainSizer->Add(m_pCmdPanel, 0, wxEXPAND | wxLEFT | wxRIGHT, 1);
    m_pFacePopup = new wxFaceSelPopup(this, wxBORDER_NONE);
    m_pInput =
        new wxChatInputRich(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxRE_MULTILINE | wxWANTS_CHARS, wxDefaultValidator, "wxChatInputRich");
    m_pInput->SetMinSize(wxSize(-1, 40));
    m_pMainSizer->Add(m_pInput, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 1);

    m_pButtonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pTarget = new wxButton(this, ID_CHAT_TARGET, _("Everyone"));
    m_pTarget->Enable(false);
    m_pTarget->SetToolTip(_("You are chatting to Everyone"));
    m_pButtonSizer->Add(m_pTarget, 4, wxEXPAND | wxALL, 1);
    m_pButtonSizer->AddStretchSpacer(1);
    m_pSend = new wxButton(this, ID_CHAT_SEND, _("Send"), wxDefaultPosition, wxSize(50, -1));
    m_pSend->SetToolTip(_("Send Message"));
    m_pButtonSizer->Add(m_pSend, 0, wxEXPAND | wxRIGHT | wxTOP | wxBOTTOM, 1);
    m_pSendMode = new wxButton(this, ID_CHAT_SEND_MODE, ".", wxDefaultPosition, wxSize(10, -1),
                               wxBU_EXACTFIT);
    m_pSendMode->SetToolTip(_("Select Send Mode"));
    m_pButtonSizer->Add(m_pSendMode, 0, wxEXPAND | wxRIGHT | wxTOP | wxBOTTOM, 1);
    m_pMainSizer->Add(m_pButtonSizer, 0, wxEXPAND | wxALL, 0);
    SetSizer(m_pMainSizer);
    m_pMainSizer->Fit(this);

    m_sendModeMenu.AppendRadioItem(ID_CHAT_MODE_ENTER, _("Press 'Enter' to send message"));
    m_sendModeMenu.AppendRadioItem(ID_CHAT_MODE_CTRL_ENTER,
                                   _("Press 'Ctrl + Enter' to send message"));
    m_sendModeMenu.Check(ID_CHAT_MODE_ENTER, true);

    const meetingdesk::ChatFont& chat = General().GetChatFont();
    m_pHistory->SetChatFont(chat.font, chat.colour, wxNullColour);
    m_pInput->SetChatFont(chat.font, chat.colour, wxNullColour);

    Bind(wxEVT_BUTTON, &wxChatPanel::OnCmdPanelBtnsClicked, this, ID_CHAT_FONT, ID_CHAT_SAVE);
    Bind(wxEVT_BUTTON, &wxChatPanel::OnSendModeButton, this, ID_CHAT_SEND_MODE);
    Bind(wxEVT_MENU, &wxChatPanel::OnSendModeMenu, this, ID_CHAT_MODE_ENTER,
         ID_CHAT_MODE_CTRL_ENTER);
    Bind(wxEVT_BUTTON, &wxChatPanel::OnSendButton, this, ID_CHAT_SEND);
    Bind(wxEVT_FACE_SELECTED, &wxChatPanel::OnFaceSelected, this);
    return true;
}

wxSize wxChatPanel::DoGetBestSize() const {
    if (m_pButtonSizer == nullptr) return wxPanel::DoGetBestSize();
    wxSize size = m_pButtonSizer->GetMinSize();
    size.y += 110;
    return size;
}

void wxChatPanel::SendChat(const wxString& text, bool isPrivate, const wxString& name) {
    if (text.IsEmpty()) {
        V7_PANEL_FAILURE("wxChatPanel::SendChat", "!chat.IsEmpty()", nullptr);
        return;
    }
    m_pHistory->AddChatLine(text, name, false, isPrivate, false);
}

void wxChatPanel::ReceiveChat(const wxString& text, const wxString& name, bool isPrivate) {
    if (text.IsEmpty()) {
        V7_PANEL_FAILURE("wxChatPanel::ReceiveChat", "!chat.IsEmpty()", nullptr);
        return;
    }
    m_pHistory->AddChatLine(text, name, true, isPrivate, true);
}

void wxChatPanel::SetChatTarget(bool isPrivate, const wxString& label) {
    if (isPrivate) {
        m_pTarget->Enable(true);
        m_pTarget->SetLabel(label);
        m_pTarget->SetToolTip(_("Cancel Private Chat"));
    } else {
        m_pTarget->Enable(false);
        m_pTarget->SetLabel(_("Everyone"));
        m_pTarget->SetToolTip(_("You are chatting to Everyone"));
    }
}

wxString wxChatPanel::GetTargetLabel() const { return m_pTarget->GetLabel(); }

bool wxChatPanel::ChooseChatFont(wxFont& font, wxColour& colour) {
    wxFontData data;
    data.EnableEffects(true);
    data.SetAllowSymbols(false);
    if (m_pInput->GetChatFontValue().IsOk()) data.SetInitialFont(m_pInput->GetChatFontValue());
    data.SetColour(m_pInput->GetTextColour().IsOk() ? m_pInput->GetTextColour() : *wxBLACK);
    if (!CurrentDialogs().ChooseFont(this, data)) return false;
    const wxColour chosen = data.GetColour();
    colour = wxColour(chosen.Red(), chosen.Green(), chosen.Blue());
    font = data.GetChosenFont();
    if (!font.IsOk()) return false;
    int height = font.GetPixelSize().GetHeight();
    if (height <= 0) height = font.GetPointSize() * 96 / 72;
    General().SetChatFont(font.GetFaceName(), -height, font.GetNumericWeight(),
                          font.GetStrikethrough(), font.GetUnderlined(), colour);
    return true;
}

void wxChatPanel::SaveHistory() {
    const wxString path = CurrentDialogs().SelectSaveFile(_("Save as..."), "chat_history.txt",
                                                          "Text File (*.txt)|*.txt");
    if (path.empty()) return;
    wxFile file;
    if (!file.Open(path, wxFile::write)) return;
    const wxScopedCharBuffer utf8 = m_pHistory->GetHistoryText().utf8_str();
    file.Write(utf8.data(), utf8.length());
    file.Close();
}

void wxChatPanel::OpenFacePicker() {
    if (m_pFacePopup == nullptr || m_pFacePopup->IsShown()) return;
    m_pFacePopup->Position(wxGetMousePosition(), wxSize(0, 0));
    m_pFacePopup->Popup();
}

void wxChatPanel::OnCmdPanelBtnsClicked(wxCommandEvent& event) {
    event.Skip();
    switch (event.GetId()) {
        case ID_CHAT_FONT: {
            wxFont font;
            wxColour colour;
            if (ChooseChatFont(font, colour)) {
                m_pHistory->SetChatFont(font, colour, wxNullColour);
                m_pInput->SetChatFont(font, colour, wxNullColour);
            }
            m_pInput->SetFocus();
            break;
        }
        case ID_CHAT_FACE:
            OpenFacePicker();
            break;
        case ID_CHAT_SAVE:
            SaveHistory();
            break;
        default:
            break;
    }
}

void wxChatPanel::OnSendModeButton(wxCommandEvent& /*event*/) {
    PopupMenu(&m_sendModeMenu);
    m_pInput->SetFocus();
}

void wxChatPanel::OnSendModeMenu(wxCommandEvent& event) {
    const bool ctrlEnter = event.GetId() == ID_CHAT_MODE_CTRL_ENTER;
    m_pInput->SetSendMode(ctrlEnter);
    m_sendModeMenu.Check(event.GetId(), true);
}

void wxChatPanel::OnSendButton(wxCommandEvent& event) {
    const wxString text = m_pInput->GetValue();
    // An empty input sends nothing: the event stops here.
    if (text.empty()) return;
    event.SetString(text);
    m_pInput->Clear();
    m_pInput->SetFocus();
    event.Skip();
}

void wxChatPanel::OnFaceSelected(wxCommandEvent& event) {
    if (const auto* info = static_cast<const AniInfo*>(event.GetClientData()))
        m_pInput->InsertPicture(info->path);
    m_pInput->SetFocus();
}
