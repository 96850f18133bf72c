// The chapters of the open recording as the rest of the player sees them, without
// touching the XML: ChapterNodeManager, the process-wide navigator (current chapter
// and scene, seeks to a scene, the windows that receive a chapter's pictures and the
// windows told to rebuild when the chapters changed), and ChapterManipulator, the
// frame's own list of chapters with a cursor.
#pragma once

#include <wx/event.h>

#include <map>
#include <memory>

#include "document/chapter_node.h"

class IPlaybackEngine;

namespace player {

// What the navigator asks of the playback engine of the frame.
class INavigatorEngine {
public:
    virtual ~INavigatorEngine() = default;
    // Queues a seek to seconds; false when the engine refuses it.
    virtual bool PostPlayFrom(double seconds, int stayPaused, bool firstSample) = 0;
    // Registers a window for the pictures of the play thread with that key.
    virtual void AddEventSink(wxEvtHandler* window, int eventId, int key) = 0;
    // Whether the engine's second file has a sound track.
    virtual bool SecondaryHasAudio() = 0;
};

class ChapterNodeManager {
public:
    // The thread keys of the primary and the secondary video play threads.
    static constexpr int kPrimaryVideoKey = 2;
    static constexpr int kSecondaryVideoKey = 32;

    // Made on first use under a lock; deleted at process exit.
    static ChapterNodeManager* GetInstance();
    static void ReleaseInstance();

    virtual ~ChapterNodeManager();
    ChapterNodeManager(const ChapterNodeManager&) = delete;
    ChapterNodeManager& operator=(const ChapterNodeManager&) = delete;

    ChapterNodeList& GetChapterList() { return m_chapters; }
    // Copies; an empty chapter for an index out of range.
    ChapterNode GetChapter(int index) const;
    ChapterNode GetCurrentChapter() const;
    // The current chapter in the list, or null; valid until the next reload or clear.
    const ChapterNode* GetCurrentChapterNode() const;
    int GetCurrentChapterIndex() const { return m_nCurrentChapter; }
    void SetCurrentChapterIndex(int index) { m_nCurrentChapter = index; }
    int GetCurrentSceneIndex() const { return m_nCurrentScene; }
    bool IsLoaded() const { return m_bLoaded; }
    // Null for an index out of range or when no list was ever loaded.
    const ScenesListNode* GetChapterSceneNode(int index) const;
    const std::vector<SceneNode>* GetChapterScenes(int index) const;
    // The index of the first chapter with that ID, else -1.
    int FindChapterIndexById(int id) const;

    // Makes chapter the current one and, inside it, the first other scene that holds
    // the time (ms); the current scene stays when none does.
    void UpdateCurrentScene(int chapter, int timeMs);
    // Seeks the engine to the scene's start, whole seconds at or before it.
    bool GoToScene(int chapter, int scene);
    // Copies of the scene before / after the current one, kept until the next call;
    // null at either end or without a current chapter.
    const SceneNode* GetPreviousScene();
    const SceneNode* GetNextScene();

    // The frame's engine; the navigator forwards seeks and sinks to it (not owned;
    // null forgets it).
    void SetRenderEngine(IPlaybackEngine* engine);
    // The same through any engine (tests give a recording one); not owned.
    void SetNavigationEngine(INavigatorEngine* engine);

    // Registers a window told to rebuild after a reload; a window registered already
    // keeps its id.
    void AddChapterListener(wxEvtHandler* window, int commandId);
    void RemoveChapterListener(wxEvtHandler* window);
    // Keeps a window that receives pictures under its command id (an id in use keeps
    // its window) and registers it with the engine when there is one.
    void AddVideoSink(wxEvtHandler* window, int commandId);
    // Forgets the window kept under that id (a page that goes away).
    void RemoveVideoSink(int commandId) { m_videoSinks.erase(commandId); }
    // Registers every kept window with the engine again, in id order.
    void ReattachVideoSinks();

    // Reads the chapters of the loaded description again, without telling anyone. The
    // current chapter stays the chapter of the same ID, wherever it now stands; when it
    // is gone the first chapter is current (nothing when none was before).
    void Reload();
    // Reads them and posts a command event with the key to every listener; key is the
    // index of the chapter that changed, or -1 for all.
    void ReloadAndNotify(int key);
    // Forgets the chapters and the current chapter and scene.
    void Clear();

private:
    ChapterNodeManager() = default;
    bool LoadChapters();
    void Attach(int commandId, wxEvtHandler* window);

    bool m_bLoaded = false;
    std::map<wxEvtHandler*, int> m_listeners;
    std::map<int, wxEvtHandler*> m_videoSinks;
    ChapterNodeList m_chapters;
    INavigatorEngine* m_pEngine = nullptr;
    std::unique_ptr<INavigatorEngine> m_pOwnedEngine;
    int m_nCurrentChapter = -1;
    int m_nCurrentScene = -1;
    SceneNode m_previousScene;
    SceneNode m_nextScene;
    bool m_bEverLoaded = false;
};

// The frame's list of chapters with its own cursor.
class ChapterManipulator {
public:
    ChapterManipulator() = default;
    virtual ~ChapterManipulator() = default;

    // Reads the chapters of the loaded description: "Cannot open info.xml!" without one,
    // "Cannot find Info/Recording node in info.xml." without that element.
    bool Load();
    void Clear();
    bool IsLoaded() const { return m_bLoaded; }
    void Rewind() { m_chapters.Rewind(); }
    bool HasNextChapter() const { return m_chapters.HasNext(); }
    // The chapter under the cursor, which moves on; only while HasNextChapter.
    const ChapterNode& NextChapter() { return m_chapters.Next(); }
    const ChapterNodeList& GetChapters() const { return m_chapters; }

private:
    ChapterNodeList m_chapters;
    bool m_bLoaded = false;
};

}  // namespace player
