#pragma once
// Which opened videos get a cell of the video panel, which wait and which
// shown window gives its cell up when a new video is activated; and the
// participant's name tag on a shown video. The rotation holds nothing but
// its references to the video panel model's three lists: window membership
// is the state. GUI thread only.

class VideoWnd;
class VideoWndList;
class VideoPanelModel;
class wxString;

class IClientVideoRotation {
public:
    virtual ~IClientVideoRotation() = default;
    // Opens waiting videos for as long as their channels open.
    virtual void Refill() = 0;
    virtual void Unused2() {}
    // Marks the user's first-camera window as the focused one.
    virtual void Focus(int userId) = 0;
    // Opens one waiting user's first-camera video, its lock shown pressed with mark.
    virtual void OpenWaiting(int userId, bool mark) = 0;
    // The layout's cells less the shown windows (may be negative); -1 without cells.
    virtual int FreeCells() = 0;
    // The engine reports that a video runs: it gets a cell if it can.
    virtual void OnActivateVideo(int userId, int channel) = 0;
};

// The lists are the video panel model's: the second holds windows whose
// channel is not open yet (waiting), the main one the shown windows, the
// third the windows whose channel is open but that have no cell yet.
class AbsVideoRotation : public IClientVideoRotation {
public:
    AbsVideoRotation(VideoWndList* waiting, VideoWndList* shown, VideoWndList* opened,
                     VideoPanelModel* model)
        : m_pWaiting(waiting), m_pShown(shown), m_pOpened(opened), m_pModel(model) {}

    void Refill() override {}
    void Focus(int userId) override;
    void OpenWaiting(int userId, bool mark) override;
    int FreeCells() override;
    void OnActivateVideo(int /*userId*/, int /*channel*/) override {}
    // Up to count waiting windows, from the front, to the opened list when
    // their channels open, else to the back of the waiting list.
    virtual void OpenWaitingFront(int count);

protected:
    // Out of the waiting list into the opened one when the channel opens,
    // else back to the end of the waiting list.
    void OpenOrRequeue(VideoWnd* window);

    VideoWndList* const m_pWaiting;
    VideoWndList* const m_pShown;
    VideoWndList* const m_pOpened;
    VideoPanelModel* const m_pModel;
};

class GlobalRotation : public AbsVideoRotation {
public:
    using AbsVideoRotation::AbsVideoRotation;

    void Refill() override;
    void OnActivateVideo(int userId, int channel) override;

    // Puts the participant's name on the video: the engine's plain tag in
    // colour mode 0, else the coloured tag with the name; an empty name
    // clears the window's tag. Nothing without a window or media interface.
    static void ApplyVideoTag(VideoWnd* window, const wxString& name);
};
