#include "logic/video_wnd_list.h"

#include <algorithm>

#include "video_panel/video_wnd.h"
#include "logic/video_rotation.h"

void VideoWndList::DestroyAll() {
    for (VideoWnd* window : m_windows)
        if (window != nullptr) window->Destroy();
    Clear();
}

void VideoWndList::Add(VideoWnd* window) {
    if (window == nullptr) return;
    window->RestartStopWatch(0);
    m_windows.push_back(window);
}

bool VideoWndList::Remove(VideoWnd* window) {
    if (window == nullptr) return false;
    m_windows.remove(window);
    return true;
}

bool VideoWndList::RemoveList(const VideoWndList& other) {
    if (other.m_windows.empty()) return false;
    // A copy, so that removing a list from itself walks a stable sequence.
    const std::list<VideoWnd*> windows = other.m_windows;
    for (VideoWnd* window : windows) Remove(window);
    return true;
}

void VideoWndList::Assign(const VideoWndList& other) {
    const std::list<VideoWnd*> windows = other.m_windows;
    for (VideoWnd* window : windows) {
        if (window == nullptr) continue;
        if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
            m_windows.push_back(window);
    }
}

void VideoWndList::CopyFirstTo(VideoWndList& target, int n, bool attachedOnly) const {
    const std::list<VideoWnd*> windows = m_windows;
    for (VideoWnd* window : windows) {
        if (n <= 0) break;
        if (window == nullptr) continue;
        if (attachedOnly && window->IsFloating()) continue;
        target.Add(window);
        --n;
    }
}

VideoWnd* VideoWndList::FindByUser(int renderId) const {
    for (VideoWnd* window : m_windows)
        if (window != nullptr && window->GetRenderId() == renderId) return window;
    return nullptr;
}

VideoWnd* VideoWndList::FindActiveSpeaker() const {
    for (VideoWnd* window : m_windows)
        if (window != nullptr && window->IsActiveSpeaker()) return window;
    return nullptr;
}

VideoWnd* VideoWndList::FindLargest() const {
    if (m_windows.empty()) return nullptr;
    VideoWnd* answer = m_windows.front();
    for (auto it = std::next(m_windows.begin()); it != m_windows.end(); ++it) {
        VideoWnd* window = *it;
        if (window == nullptr || window->IsActiveSpeaker()) continue;
        if (answer == nullptr || window->GetShownTime() > answer->GetShownTime()) answer = window;
    }
    return answer;
}

VideoWnd* VideoWndList::FindLargestDisplay() const {
    if (m_windows.empty()) return nullptr;
    VideoWnd* answer = m_windows.front();
    for (auto it = std::next(m_windows.begin()); it != m_windows.end(); ++it) {
        VideoWnd* window = *it;
        if (window == nullptr || window->IsActiveSpeaker() || window->IsFloating()) continue;
        if (answer == nullptr || window->GetShownTime() > answer->GetShownTime()) answer = window;
    }
    return answer;
}

int VideoWndList::CountAttached() const {
    return static_cast<int>(std::count_if(m_windows.begin(), m_windows.end(), [](VideoWnd* window) {
        return window != nullptr && !window->IsFloating();
    }));
}

IClientVideoRotation* RotationFactory::CreateGlobalRotation(int /*kind*/) {
    return new GlobalRotation(m_pWaiting, m_pShown, m_pOpened, m_pModel);
}
