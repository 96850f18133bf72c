#pragma once
// The lists in which the video panel model and the rotation keep their video
// windows, with the queries the rotation needs; and the factory of the
// rotation object over those lists. The windows are not owned: only
// DestroyAll destroys them. GUI thread only.

#include <cstddef>
#include <list>

class VideoWnd;
class VideoPanelModel;
class IClientVideoRotation;

class VideoWndList {
public:
    using Iterator = std::list<VideoWnd*>::iterator;

    VideoWndList() = default;
    virtual ~VideoWndList() = default;

    std::size_t GetCount() const { return m_windows.size(); }
    void Clear() { m_windows.clear(); }
    // The toolkit's deferred destruction of every window, then Clear.
    void DestroyAll();
    // Appends the window with its stopwatch restarted; null: nothing.
    void Add(VideoWnd* window);
    // Every occurrence; false for null.
    bool Remove(VideoWnd* window);
    // Remove for each window of other; false when other is empty.
    bool RemoveList(const VideoWndList& other);
    // Appends the windows of other not held yet, stopwatches untouched.
    void Assign(const VideoWndList& other);
    // Adds the first n windows (only attached ones when asked) to target.
    void CopyFirstTo(VideoWndList& target, int n, bool attachedOnly) const;
    VideoWnd* FindByUser(int renderId) const;
    VideoWnd* FindActiveSpeaker() const;
    // The window that has shown its video the longest, the first one
    // standing unless a later one without the speaker mark beats it.
    VideoWnd* FindLargest() const;
    // The same, leaving out floating windows after the first.
    VideoWnd* FindLargestDisplay() const;
    int CountAttached() const;

    Iterator Begin() { return m_windows.begin(); }
    Iterator End() { return m_windows.end(); }

private:
    std::list<VideoWnd*> m_windows;
};

// Makes the rotation object over the video panel model's lists.
class RotationFactory {
public:
    RotationFactory(VideoWndList* waiting, VideoWndList* shown, VideoWndList* opened,
                    VideoPanelModel* model)
        : m_pWaiting(waiting), m_pShown(shown), m_pOpened(opened), m_pModel(model) {}

    // Every kind gets the one rotation there is, a GlobalRotation; owned by
    // the caller.
    IClientVideoRotation* CreateGlobalRotation(int kind);

private:
    VideoWndList* m_pWaiting;
    VideoWndList* m_pShown;
    VideoWndList* m_pOpened;
    VideoPanelModel* m_pModel;
};
