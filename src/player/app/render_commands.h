#pragma once
// The commands that draw the pictures of the play threads: RenderVideoCommand for the
// main frame's two panes (events 11002 and 11003) and RenderVideoTrimCommand for the
// video trim dialog. Each takes the event's RenderCommandData (and deletes it on every
// path), drops the pictures still queued from before a stop until the first one of the
// new run arrives (tag "1"; the play threads raise the wait flags of
// playback/first_frame_flags.h), draws the picture, moves the slider and refreshes the
// time text once a second.

#include <wx/string.h>

#include "util/player_helpers.h"
#include "util/work_item_command.h"

class IPlaybackEngine;
class IPlaybackPane;
class IVideoTrimDialog;
class RenderCommandData;
class VideoRenderWnd;

class RenderVideoCommand : public IWorkItemCommand {
public:
    // None is owned; each may be null.
    RenderVideoCommand(VideoRenderWnd* window, IPlaybackPane* pane, IPlaybackEngine* engine)
        : m_pWindow(window), m_pPane(pane), m_pEngine(engine) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

    // Raised by a video play thread when it stops.
    static void SetDropStale();

private:
    VideoRenderWnd* m_pWindow;
    IPlaybackPane* m_pPane;
    IPlaybackEngine* m_pEngine;
    int m_nLastSecond = -1;
};

class RenderVideoTrimCommand : public IWorkItemCommand {
public:
    RenderVideoTrimCommand(VideoRenderWnd* window, IVideoTrimDialog* dialog,
                           IPlaybackEngine* engine)
        : m_pWindow(window), m_pDialog(dialog), m_pEngine(engine) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override;

    static void SetDropStale();
    // 1 while the dialog positions the playback itself: the scene buttons are then left
    // alone.
    void SetDialogDrivesButtons(int drives) { m_nDialogDrivesButtons = drives; }

private:
    VideoRenderWnd* m_pWindow;
    IVideoTrimDialog* m_pDialog;
    [[maybe_unused]] IPlaybackEngine* m_pEngine;
    int m_nLastSecond = -1;
    int m_nDialogDrivesButtons = 0;
};
