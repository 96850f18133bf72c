#pragma once
// LumraPlayerApp: the player's application object. It prepares the process (the HTTP
// library, the "player" catalogue, the image decoders, the shared video render
// manager), makes the one main frame, makes sure the user's settings exist, and undoes
// the process-wide preparations at exit. Every part of the player reaches the main
// frame through it.

#include <wx/app.h>
#include <wx/intl.h>

#include <memory>

class LumoraPlayerFrame;

class LumraPlayerApp : public wxApp {
public:
    // Made before the toolkit opens the display.
    LumraPlayerApp();
    bool OnInit() override;
    int OnExit() override;

    // Null until the frame is made and after it is gone.
    LumoraPlayerFrame* GetMainFrame() const { return m_pMainFrame; }

    // The learning-management session the command line names (one value of the
    // process, lms_session.h).
    bool IsLmsSession() const;
    void SetLmsSession(bool session);
    wxString GetLmsSessionPath() const;
    void SetLmsSessionPath(const wxString& path);
    // The canonical name of the loaded locale ("en_US"); empty when none was set.
    const wxString& GetLocaleName() const { return m_strLocaleName; }
    // The kind of encoder of the open recording's video (video_encoder_kind.h).
    int GetVideoEncoderKind() const;
    void SetVideoEncoderKind(int kind);

private:
    std::unique_ptr<wxLocale> m_pLocale;
    LumoraPlayerFrame* m_pMainFrame = nullptr;  // owned by the toolkit
    wxString m_strLocaleName;
    bool m_bHttpReady = false;
    bool m_bRenderManager = false;
};

wxDECLARE_APP(LumraPlayerApp);
