#pragma once
// The two small strategies the frame asks when it shows a chapter, both over the
// chapter's media list: the loading selector opens the chapter's MP4 files in the
// playback engine (one medium as the secondary, two as primary and secondary, further
// ones not at all); the layout selector splits or unsplits the two video panes, prepares
// a pane's render window or its still picture, and enables the view items that fit.
// Every file is looked up inside the document's work folder.

#include <wx/string.h>

class IPlaybackEngine;
class VideoRenderWnd;
class wxMenuBar;
class wxSplitterWindow;
class wxToolBar;
class wxWindow;

namespace player {
class MediaNodeList;
class PL7InfoProfile;
}  // namespace player

// What the selectors need of one of the frame's video panes.
class IVideoPane {
public:
    virtual ~IVideoPane() = default;
    // Shows or hides the pane's control bar and lays the pane out again.
    virtual void ShowControls(bool show) = 0;
    // Shows the picture of the image file in the pane's render window.
    virtual void ShowPicture(const wxString& path) = 0;
    virtual VideoRenderWnd* GetRenderWnd() = 0;
    // A refresh with the background erased.
    virtual void RefreshPane() = 0;
};

// View items of the frame: menu and tool ids of the three views.
enum VideoViewItemId {
    kDualVideoItem = 10019,
    kLeftVideoOnlyItem = 10020,
    kRightVideoOnlyItem = 10021,
    kDualVideoTool = 10401,
    kLeftVideoOnlyTool = 10402,
    kRightVideoOnlyTool = 10403,
};

class IVideoLoadingSelector {
public:
    virtual ~IVideoLoadingSelector() = default;
    virtual bool LoadMedia() = 0;
};

class VideoLoadSelectorImp : public IVideoLoadingSelector {
public:
    // Neither is owned. `profile` (the document; the process's one when null) gives the
    // work folder and the document's path.
    VideoLoadSelectorImp(const player::MediaNodeList* media, IPlaybackEngine* engine,
                         player::PL7InfoProfile* profile = nullptr);
    // Opens the chapter's media; on a failure an error box says which and the engine
    // keeps what was opened so far, its opened flag unchanged.
    bool LoadMedia() override;

private:
    bool OpenOne(bool primary, const wxString& name);

    const player::MediaNodeList* m_pMedia;
    IPlaybackEngine* m_pEngine;
    player::PL7InfoProfile* m_pProfile;
};

class VideoLayoutSelector {
public:
    explicit VideoLayoutSelector(const player::MediaNodeList* media,
                                 player::PL7InfoProfile* profile = nullptr);
    virtual ~VideoLayoutSelector() = default;

    // Two or more media: an unsplit splitter split again with `window` as its first pane,
    // in the splitter's own orientation and at `sash` (0: the toolkit's default); one:
    // unsplit, `window` removed; none: nothing.
    virtual void Layout(wxWindow* window, wxSplitterWindow* splitter, int sash = 0);
    // Prepares the pane for the chapter: the still picture of a single medium without
    // video, a renderer for video.
    virtual void ShowMedia(IVideoPane* pane);
    virtual void UpdateMenu(wxMenuBar* menu, wxToolBar* toolbar);

private:
    const player::MediaNodeList* m_pMedia;
    player::PL7InfoProfile* m_pProfile;
};
