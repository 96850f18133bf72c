#pragma once
// The commands that start, pause, resume, stop and move playback: those of the main
// frame and those of the video trim dialog, with the section playback of the dialog.
// Each holds its collaborators without owning them and returns false, doing nothing,
// when one it needs is missing. They run on the GUI thread; the engine's seeks are
// queued, so none of them waits.

#include <vector>

#include "app/one_shot_timer.h"
#include "util/work_item_command.h"

class IPlaybackEngine;
class IPlaybackFrame;
class IVideoTrimDialog;
class wxMenu;

// Item 10022 of the Play menu reads the label; nothing without a menu.
void SetPlayPauseLabel(wxMenu* playMenu, const wxString& label);

class PlayCommand : public IWorkItemCommand {
public:
    explicit PlayCommand(IPlaybackFrame* frame) : m_pFrame(frame) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackFrame* m_pFrame;
};

class GoToChapterCommand : public IWorkItemCommand {
public:
    explicit GoToChapterCommand(IPlaybackFrame* frame) : m_pFrame(frame) {}
    bool Execute() override { return false; }
    // The event's int is the chapter's ID.
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackFrame* m_pFrame;
};

class PauseCommand : public IWorkItemCommand {
public:
    PauseCommand(IPlaybackEngine* engine, wxMenu* playMenu) : m_pEngine(engine), m_pPlayMenu(playMenu) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
    wxMenu* m_pPlayMenu;
};

class ReplayCommand : public IWorkItemCommand {
public:
    ReplayCommand(IPlaybackEngine* engine, wxMenu* playMenu, IPlaybackFrame* frame)
        : m_pEngine(engine), m_pPlayMenu(playMenu), m_pFrame(frame) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
    wxMenu* m_pPlayMenu;
    IPlaybackFrame* m_pFrame;
};

class StopPlayCommand : public IWorkItemCommand {
public:
    StopPlayCommand(IPlaybackEngine* engine, IPlaybackFrame* frame, wxMenu* playMenu)
        : m_pEngine(engine), m_pFrame(frame), m_pPlayMenu(playMenu) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
    IPlaybackFrame* m_pFrame;
    wxMenu* m_pPlayMenu;
};

// The end of the media: stops; the toolbar then asks for the next chapter (11005).
class CompletePlayingEvent : public IWorkItemCommand {
public:
    CompletePlayingEvent(IPlaybackEngine* engine, wxMenu* playMenu) : m_pEngine(engine), m_pPlayMenu(playMenu) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
    wxMenu* m_pPlayMenu;
};

// The position slider moved: the event's record holds the position, its extra value
// whether a drag goes on (then playback holds paused).
class DragDropSliderCommand : public IWorkItemCommand {
public:
    explicit DragDropSliderCommand(IPlaybackEngine* engine) : m_pEngine(engine) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
};

class GotoNextSceneCommand : public IWorkItemCommand {
public:
    explicit GotoNextSceneCommand(IPlaybackEngine* engine) : m_pEngine(engine) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
};

class GotoPreSceneCommand : public IWorkItemCommand {
public:
    explicit GotoPreSceneCommand(IPlaybackEngine* engine) : m_pEngine(engine) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
};

// The trim dialog's commands.

class PlayVideoTrimCommand : public IWorkItemCommand {
public:
    PlayVideoTrimCommand(IPlaybackEngine* engine, IVideoTrimDialog* dialog) : m_pEngine(engine), m_pDialog(dialog) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent&) override { return true; }

private:
    [[maybe_unused]] IPlaybackEngine* m_pEngine;
    [[maybe_unused]] IVideoTrimDialog* m_pDialog;
};

class PauseVideoTrimCommand : public IWorkItemCommand {
public:
    PauseVideoTrimCommand(IPlaybackEngine* engine, IVideoTrimDialog* dialog) : m_pEngine(engine), m_pDialog(dialog) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
    IVideoTrimDialog* m_pDialog;
};

class ReplayVideoTrimCommand : public IWorkItemCommand {
public:
    ReplayVideoTrimCommand(IPlaybackEngine* engine, IVideoTrimDialog* dialog) : m_pEngine(engine), m_pDialog(dialog) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
    IVideoTrimDialog* m_pDialog;
};

class StopPlayVideoTrimCommand : public IWorkItemCommand {
public:
    StopPlayVideoTrimCommand(IPlaybackEngine* engine, IVideoTrimDialog* dialog)
        : m_pEngine(engine), m_pDialog(dialog) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
    IVideoTrimDialog* m_pDialog;
};

class CompletePlayingVideoTrimEvent : public IWorkItemCommand {
public:
    CompletePlayingVideoTrimEvent(IPlaybackEngine* engine, IVideoTrimDialog* dialog)
        : m_pEngine(engine), m_pDialog(dialog) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

private:
    IPlaybackEngine* m_pEngine;
    IVideoTrimDialog* m_pDialog;
};

// One section of the trim dialog's section playback.
struct PlaySection {
    int nStartSample = 0;
    int nEndSample = 0;
    double fStart = 0.0;  // seconds
    double fEnd = 0.0;
    int nTimeScale = 0;
    bool bDone = false;
    bool bEntered = false;
};

// Plays the dialog's sections one after the other, following the 11021 play-time
// events; 500 ms after the last section ends it posts Stop (11006) to the dialog.
class PlaySectionsCommand : public IWorkItemCommand {
public:
    static constexpr int kLastSectionWaitMs = 500;

    PlaySectionsCommand(IPlaybackEngine* engine, IVideoTrimDialog* dialog) : m_pEngine(engine), m_pDialog(dialog) {}
    bool Execute() override { return true; }
    bool Execute(wxCommandEvent& event) override;

    void Clear() { m_sections.clear(); }
    void AddSection(const PlaySection& section);
    // Plays from the section at index (the ones from it on are played again).
    void Start(int index);
    const std::vector<PlaySection>& GetSections() const { return m_sections; }
    int GetCurrent() const { return m_nCurrent; }

private:
    void PostStop();

    int m_nCurrent = 0;
    IPlaybackEngine* m_pEngine;
    IVideoTrimDialog* m_pDialog;
    std::vector<PlaySection> m_sections;
    double m_fExpectedStart = 0.0;
    bool m_bArrived = false;
    OneShotTimer m_stopTimer;
};
