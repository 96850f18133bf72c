#pragma once
// The chat area of the side panel: the read-only history, a bar of small
// buttons (font, emoticons, sound, save), the input, and a row with the chat
// target, the send button and the send-mode button. Received lines wait for
// the history's 250 ms tick, so that a burst shows together with one sound.
// The panel decides nothing about who receives a message: the side panel
// sets the target and hands the text on. GUI thread only.

#include <wx/fontdata.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <ctime>
#include <functional>
#include <vector>

#include "platform/sound/sound_player.h"

class wxBitmapButtonEx;
class wxBitmapToggleButtonEx;
class wxButton;
class wxBoxSizer;
class wxFaceSelPopup;

// The chat's dialogs: the font dialog and the save selector. The defaults
// open the toolkit's; tests answer them.
class IChatDialogs {
public:
    virtual ~IChatDialogs() = default;
    // True when the user confirmed; the data then holds the choice.
    virtual bool ChooseFont(wxWindow* parent, wxFontData& data);
    // The chosen path, empty when cancelled.
    virtual wxString SelectSaveFile(const wxString& title, const wxString& defaultName,
                                    const wxString& filter);
};

enum {
    ID_CHAT_FLUSH_TIMER = 13200,
    ID_CHAT_FONT = 13500,
    ID_CHAT_FACE = 13501,
    ID_CHAT_SAVE = 13503,
    ID_CHAT_SOUND = 13504,
    ID_CHAT_TARGET = 13600,
    ID_CHAT_SEND = 13601,
    ID_CHAT_SEND_MODE = 13602,
    ID_CHAT_MODE_ENTER = 13603,
    ID_CHAT_MODE_CTRL_ENTER = 13604,
};

class wxChatHistoryRich : public wxRichTextCtrl {
public:
    static constexpr int kFlushMs = 250;

    wxChatHistoryRich() = default;
    wxChatHistoryRich(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxRE_READONLY | wxRE_MULTILINE,
                      const wxValidator& validator = wxDefaultValidator,
                      const wxString& name = "wxChatHistoryRich");
    bool Create(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxRE_READONLY | wxRE_MULTILINE,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxChatHistoryRich");

    virtual void SetChatFont(const wxFont& font, const wxColour& text, const wxColour& background);

    // One line: "[name] ", "[name to you] " or "[you to name] ", the time in
    // a ZEL session, the text and "\r\n". Deferred lines wait for the tick.
    void AddChatLine(const wxString& text, const wxString& name, bool incoming, bool isPrivate,
                     bool deferred);
    // The tick: shows the waiting lines with one notification sound.
    void OnFlushTimer(wxTimerEvent& event);

    // Everything shown, exactly as the lines were written.
    [[nodiscard]] const wxString& GetHistoryText() const { return m_strShown; }
    [[nodiscard]] const wxString& GetPendingText() const { return m_strPending; }
    [[nodiscard]] wxTimer& GetFlushTimer() { return m_timer; }
    [[nodiscard]] const wxFont& GetChatFontValue() const { return m_font; }
    [[nodiscard]] const wxColour& GetTextColour() const { return m_textColour; }
    [[nodiscard]] bool ShowsTime() const { return m_bShowTime; }
    void SetShowTime(bool on) { m_bShowTime = on; }
    [[nodiscard]] const v7::platform::SoundPlayer& GetSound() const { return m_sound; }

    // The clock of the time part (tests fix it); null: the system's.
    static void SetClock(std::function<std::time_t()> clock);

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnUrl(wxTextUrlEvent& event);

    wxFont m_font;
    wxFont m_fontCopy;
    wxColour m_textColour;
    wxColour m_backColour;
    wxMenu m_menu;
    wxTimer m_timer;
    wxString m_strPending;
    wxString m_strShown;
    v7::platform::SoundPlayer m_sound;
    bool m_bShowTime = false;

    wxDECLARE_DYNAMIC_CLASS(wxChatHistoryRich);
};

class wxChatInputRich : public wxRichTextCtrl {
public:
    wxChatInputRich() = default;
    wxChatInputRich(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxRE_MULTILINE | wxWANTS_CHARS,
                    const wxValidator& validator = wxDefaultValidator,
                    const wxString& name = "wxChatInputRich");
    ~wxChatInputRich() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxRE_MULTILINE | wxWANTS_CHARS,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxChatInputRich");

    virtual void SetChatFont(const wxFont& font, const wxColour& text, const wxColour& background);
    // The send keys are live only while the input has the focus.
    virtual void RegisterSendKeys();
    virtual void UnregisterSendKeys();

    // False: Enter sends; true: Ctrl+Enter sends.
    void SetSendMode(bool ctrlEnter) { m_bCtrlEnter = ctrlEnter; }
    [[nodiscard]] bool GetSendMode() const { return m_bCtrlEnter; }
    [[nodiscard]] bool AreSendKeysLive() const { return m_bKeysLive; }
    // Enter (ctrl false) or Ctrl+Enter pressed: sends or breaks the line by the mode.
    void OnHotKey(bool ctrl);
    // Inserts the picture at the caret as a GIF picture.
    bool InsertPicture(const wxString& path);
    [[nodiscard]] const std::vector<wxString>& GetInsertedPictures() const { return m_pictures; }
    [[nodiscard]] const wxFont& GetChatFontValue() const { return m_font; }
    [[nodiscard]] const wxColour& GetTextColour() const { return m_textColour; }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void Send();

    wxFont m_font;
    wxFont m_fontCopy;
    wxColour m_textColour;
    wxColour m_backColour;
    wxMenu m_menu;
    bool m_bCtrlEnter = false;
    bool m_bKeysLive = false;
    std::vector<wxString> m_pictures;

    wxDECLARE_DYNAMIC_CLASS(wxChatInputRich);
};

// A plain text input of the same role: Enter sends a text that is not empty.
class wxChatInputText : public wxTextCtrl {
public:
    wxChatInputText() = default;
    wxChatInputText(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxTE_PROCESS_ENTER | wxTE_MULTILINE,
                    const wxValidator& validator = wxDefaultValidator,
                    const wxString& name = "wxChatInputText");
    bool Create(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTE_PROCESS_ENTER | wxTE_MULTILINE,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxChatInputText");

private:
    void OnEnter(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    wxMenu m_menu;

    wxDECLARE_DYNAMIC_CLASS(wxChatInputText);
};

class wxChatCmdPanel : public wxPanel {
public:
    wxChatCmdPanel() = default;
    wxChatCmdPanel(wxWindow* parent, wxWindowID id = wxID_ANY,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxTAB_TRAVERSAL, const wxString& name = "wxChatCmdPanel");
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = "wxChatCmdPanel");

    [[nodiscard]] wxBitmapButtonEx* GetFontButton() const { return m_pFont; }
    [[nodiscard]] wxBitmapButtonEx* GetFaceButton() const { return m_pFace; }
    [[nodiscard]] wxBitmapToggleButtonEx* GetSoundButton() const { return m_pSound; }
    [[nodiscard]] wxBitmapButtonEx* GetSaveButton() const { return m_pSave; }

private:
    void OnSoundToggle(wxCommandEvent& event);

    wxBoxSizer* m_pSizer = nullptr;
    wxBitmapButtonEx* m_pFont = nullptr;
    wxBitmapButtonEx* m_pFace = nullptr;
    wxBitmapToggleButtonEx* m_pSound = nullptr;
    wxBitmapButtonEx* m_pSave = nullptr;

    wxDECLARE_DYNAMIC_CLASS(wxChatCmdPanel);
};

class wxChatPanel : public wxPanel {
public:
    wxChatPanel() = default;
    wxChatPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = "wxChatPanel");
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                const wxString& name = "wxChatPanel");

    // A message the local user sent, shown at once.
    void SendChat(const wxString& text, bool isPrivate, const wxString& name);
    // A received message, shown at the history's next tick.
    void ReceiveChat(const wxString& text, const wxString& name, bool isPrivate);
    void SetChatTarget(bool isPrivate, const wxString& label);
    // The private partner's name while a private chat is set.
    [[nodiscard]] wxString GetTargetLabel() const;

    // The process's chat dialogs (null: the toolkit's).
    static void SetDialogs(IChatDialogs* dialogs);
    // Opens the font dialog; true when the user confirmed (the choice is in
    // the general configuration, not yet saved).
    bool ChooseChatFont(wxFont& font, wxColour& colour);
    // Writes the history's text as UTF-8 into the chosen file.
    void SaveHistory();
    void OpenFacePicker();

    [[nodiscard]] wxChatHistoryRich* GetHistory() const { return m_pHistory; }
    [[nodiscard]] wxChatCmdPanel* GetCmdPanel() const { return m_pCmdPanel; }
    [[nodiscard]] wxFaceSelPopup* GetFacePicker() const { return m_pFacePopup; }
    [[nodiscard]] wxChatInputRich* GetInput() const { return m_pInput; }
    [[nodiscard]] wxButton* GetTargetButton() const { return m_pTarget; }
    [[nodiscard]] wxButton* GetSendButton() const { return m_pSend; }
    [[nodiscard]] wxButton* GetSendModeButton() const { return m_pSendMode; }
    [[nodiscard]] wxMenu& GetSendModeMenu() { return m_sendModeMenu; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnCmdPanelBtnsClicked(wxCommandEvent& event);
    void OnSendModeButton(wxCommandEvent& event);
    void OnSendModeMenu(wxCommandEvent& event);
    void OnSendButton(wxCommandEvent& event);
    void OnFaceSelected(wxCommandEvent& event);

    wxBoxSizer* m_pMainSizer = nullptr;
    wxChatHistoryRich* m_pHistory = nullptr;
    wxChatCmdPanel* m_pCmdPanel = nullptr;
    wxFaceSelPopup* m_pFacePopup = nullptr;
    wxChatInputRich* m_pInput = nullptr;
    wxBoxSizer* m_pButtonSizer = nullptr;
    wxButton* m_pTarget = nullptr;
    wxButton* m_pSend = nullptr;
    wxButton* m_pSendMode = nullptr;
    wxMenu m_sendModeMenu;

    wxDECLARE_DYNAMIC_CLASS(wxChatPanel);
};
