#pragma once
// What the playback and render commands ask of the windows they drive: a video pane
// (its toolbar and render window), the main frame's playback operations and the video
// trim dialog. The frame, its panes and the trim dialog implement them; tests give
// the commands recording doubles.

#include <wx/event.h>
#include <wx/string.h>

class IPlaybackPane {
public:
    virtual ~IPlaybackPane() = default;
    virtual void SetVideoSize(int width, int height, int pixelFormat) = 0;
    virtual void SetSliderRange(double low, double high) = 0;
    // The slider's position in seconds; normal playing and the last picture decide the
    // end-of-media detection.
    virtual void SetPosition(double seconds, bool normalPlaying, bool lastPicture) = 0;
    virtual void SetTimeText(const wxString& text) = 0;
    virtual void ShowPlaying() = 0;
    virtual void ShowPaused() = 0;
    virtual void ShowStopped() = 0;
    virtual void TogglePlayImages() = 0;
    virtual void EnableNextScene(bool enable) = 0;
    virtual void EnablePreviousScene(bool enable) = 0;
    virtual void SetVolume(int percent) = 0;
    virtual void ShowToolBar(bool show) = 0;
};

class IPlaybackFrame {
public:
    virtual ~IPlaybackFrame() = default;
    virtual bool OpenNextChapter() = 0;
    // By the chapter's ID.
    virtual bool OpenChapter(int chapterId) = 0;
    virtual bool StartPlayback() = 0;
    virtual void RunEngine() = 0;
    virtual void StopPlayback() = 0;
    // The client area laid out again.
    virtual void LayoutPlaybackFrame() = 0;
    // Processes a menu command at once.
    virtual bool SendMenuCommand(int id) = 0;
    // An update-UI pass over the frame, recursive or not.
    virtual void UpdateFrameUI(bool recursive) = 0;
    // Null before the panes exist.
    virtual IPlaybackPane* GetLeftPlaybackPane() = 0;
    virtual IPlaybackPane* GetRightPlaybackPane() = 0;
};

// The one main frame as the commands that hold no frame reach its panes; null while
// there is none. GUI thread only.
IPlaybackFrame* GetPlaybackFrame();
void SetPlaybackFrame(IPlaybackFrame* frame);

// What the trim dialog's commands call of the dialog.
class IVideoTrimDialog {
public:
    virtual ~IVideoTrimDialog() = default;
    // Moves the dialog's slider and detects the end of what is played.
    virtual void OnPlayTime(double playingSeconds, double sampleTime) = 0;
    virtual double GetTotalSeconds() = 0;
    virtual void SetTimeText(const wxString& text) = 0;
    virtual void EnableNextScene(bool enable) = 0;
    virtual void EnablePreviousScene(bool enable) = 0;
    virtual bool IsPlayingSections() = 0;
    virtual bool StartPlayback() = 0;
    virtual void RunEngine() = 0;
    virtual void ShowPlaying() = 0;
    virtual void ShowPaused() = 0;
    virtual void ResetPlayControls() = 0;
    virtual void PlayFrom(double seconds, bool holdPaused) = 0;
    // Selects the row of the trim list (the list then tells the dialog).
    virtual void SelectTrimItem(int index) = 0;
    // Where the commands post their events to the dialog.
    virtual wxEvtHandler* GetDialogEventHandler() = 0;
};
