/*
 * Keeps one list of the open description's chapters with the indices of the current chapter and
 * scene, which lookups, scene changes and seeks share. A reload reads into a separate list, puts
 * it in place of the shared one, finds the current chapter again by its ID and, in the notifying
 * form, then posts to the listeners. Seeks and picture windows need an engine set beforehand:
 * without one a seek fails and a window is only kept for a later reattach.
 */
#include "document/chapter_navigation.h"

#include <wx/intl.h>

#include <cstdlib>
#include <mutex>

#include "document/pl7_info_profile.h"
#include "document/player_events.h"
#include "util/player_helpers.h"

namespace player {

namespace {

std::mutex g_instanceLock;
ChapterNodeManager* g_pInstance = nullptr;

}  // namespace

ChapterNodeManager* ChapterNodeManager::GetInstance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_pInstance) {
        g_pInstance = new ChapterNodeManager();
        // Registered with each instance made, so one made after a release is deleted at exit too;
        // releasing again finds null and does nothing.
        std::atexit(&ChapterNodeManager::ReleaseInstance);
    }
    return g_pInstance;
}

void ChapterNodeManager::ReleaseInstance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    delete g_pInstance;
    g_pInstance = nullptr;
}

ChapterNodeManager::~ChapterNodeManager() = default;

ChapterNode ChapterNodeManager::GetChapter(int index) const {
    const std::vector<ChapterNode>& chapters = m_chapters.GetChapters();
    if (index < 0 || static_cast<size_t>(index) >= chapters.size()) return ChapterNode();
    return chapters[static_cast<size_t>(index)];
}

ChapterNode ChapterNodeManager::GetCurrentChapter() const { return GetChapter(m_nCurrentChapter); }

const ChapterNode* ChapterNodeManager::GetCurrentChapterNode() const {
    const std::vector<ChapterNode>& chapters = m_chapters.GetChapters();
    if (m_nCurrentChapter < 0 || static_cast<size_t>(m_nCurrentChapter) >= chapters.size())
        return nullptr;
    return &chapters[static_cast<size_t>(m_nCurrentChapter)];
}

const ScenesListNode* ChapterNodeManager::GetChapterSceneNode(int index) const {
    const std::vector<ChapterNode>& chapters = m_chapters.GetChapters();
    if (!m_bEverLoaded || index < 0 || static_cast<size_t>(index) >= chapters.size())
        return nullptr;
    return &chapters[static_cast<size_t>(index)].GetScenes();
}

const std::vector<SceneNode>* ChapterNodeManager::GetChapterScenes(int index) const {
    const ScenesListNode* scenes = GetChapterSceneNode(index);
    return scenes ? &scenes->GetScenes() : nullptr;
}

int ChapterNodeManager::FindChapterIndexById(int id) const {
    const std::vector<ChapterNode>& chapters = m_chapters.GetChapters();
    for (size_t index = 0; index < chapters.size(); ++index) {
        if (chapters[index].GetId() == id) return static_cast<int>(index);
    }
    return -1;
}

void ChapterNodeManager::UpdateCurrentScene(int chapter, int timeMs) {
    m_nCurrentChapter = chapter;
    const std::vector<SceneNode>* scenes = GetChapterScenes(chapter);
    if (!scenes) return;
    for (size_t index = 0; index < scenes->size(); ++index) {
        const SceneNode& scene = (*scenes)[index];
        // The end is exclusive: of scenes 0 to 5000 and 5000 to 9000, time 5000 belongs to the
        // second. Where scenes overlap, another one holding the time replaces the current one.
        if (static_cast<int>(index) != m_nCurrentScene &&
            static_cast<long long>(scene.nStartTime) <= timeMs &&
            timeMs < static_cast<long long>(scene.nEndTime)) {
            m_nCurrentScene = static_cast<int>(index);
            return;
        }
    }
}

bool ChapterNodeManager::GoToScene(int chapter, int scene) {
    if (!m_pEngine || chapter < 0 || static_cast<size_t>(chapter) >= m_chapters.GetCount())
        return false;
    const std::vector<SceneNode>* scenes = GetChapterScenes(chapter);
    if (!scenes) return false;
    // The chapter becomes current even when the scene index or the seek is then refused; the scene
    // index changes only after the engine accepted the seek.
    m_nCurrentChapter = chapter;
    if (scene < 0 || static_cast<size_t>(scene) >= scenes->size()) return false;
    // Divided as whole numbers before the cast: a start of 12750 ms seeks to 12.0 s, not past the
    // scene's beginning.
    const double seconds =
        static_cast<double>((*scenes)[static_cast<size_t>(scene)].nStartTime / 1000);
    if (!m_pEngine->PostPlayFrom(seconds, 0, false)) return false;
    m_nCurrentScene = scene;
    return true;
}

const SceneNode* ChapterNodeManager::GetPreviousScene() {
    const std::vector<SceneNode>* scenes = GetChapterScenes(m_nCurrentChapter);
    if (!scenes || m_nCurrentScene <= 0 || static_cast<size_t>(m_nCurrentScene) > scenes->size())
        return nullptr;
    m_previousScene = (*scenes)[static_cast<size_t>(m_nCurrentScene - 1)];
    return &m_previousScene;
}

const SceneNode* ChapterNodeManager::GetNextScene() {
    const std::vector<SceneNode>* scenes = GetChapterScenes(m_nCurrentChapter);
    // With no scene current (-1) the first scene is next; with three scenes and index 2 there is
    // none. The current index is not moved.
    if (!scenes || m_nCurrentScene < -1 || m_nCurrentScene + 1 >= static_cast<int>(scenes->size()))
        return nullptr;
    m_nextScene = (*scenes)[static_cast<size_t>(m_nCurrentScene + 1)];
    return &m_nextScene;
}

void ChapterNodeManager::SetNavigationEngine(INavigatorEngine* engine) {
    // An owned engine is destroyed here unless it is the very one being set, which would leave
    // m_pEngine pointing at a deleted object.
    if (engine != m_pOwnedEngine.get()) m_pOwnedEngine.reset();
    m_pEngine = engine;
}

void ChapterNodeManager::AddChapterListener(wxEvtHandler* window, int commandId) {
    if (window) m_listeners.emplace(window, commandId);
}

void ChapterNodeManager::RemoveChapterListener(wxEvtHandler* window) { m_listeners.erase(window); }

void ChapterNodeManager::Attach(int commandId, wxEvtHandler* window) {
    if (!m_pEngine) return;
    // Picked anew at each registration, 32 when the second file has sound and else 2, so
    // reattaching the windows follows a change of files.
    const int key = m_pEngine->SecondaryHasAudio() ? kSecondaryVideoKey : kPrimaryVideoKey;
    m_pEngine->AddEventSink(window, commandId, key);
}

void ChapterNodeManager::AddVideoSink(wxEvtHandler* window, int commandId) {
    // An entry in use is left alone and its window attached again: with id 7 held by window A,
    // adding B under 7 registers A.
    auto entry = m_videoSinks.emplace(commandId, window).first;
    Attach(commandId, entry->second);
}

void ChapterNodeManager::ReattachVideoSinks() {
    for (const auto& [commandId, window] : m_videoSinks) Attach(commandId, window);
}

bool ChapterNodeManager::LoadChapters() {
    PL7InfoProfile* info = PL7InfoProfile::GetInstance();
    if (!info->IsLoaded()) {
        ShowMessage(kPlayerError, _("Can not load image list!"));
        return false;
    }
    // The shared list stays whole until the old ID has been read from it. If reading stops at a
    // bad chapter, the user is told and the chapters before it still replace the old list.
    ChapterNodeList fresh;
    if (!fresh.LoadFrom(info->FindNode("Info/Recording/Chapter")))
        ShowMessage(kPlayerError, _("Can not load image list!"));
    // The current chapter is the same chapter after an edit moved, removed or added
    // others: found again by its ID, the first one when it is gone.
    const int currentId = GetCurrentChapter().GetId();
    m_chapters = fresh;
    m_bEverLoaded = true;
    const int count = static_cast<int>(m_chapters.GetCount());
    const int found = currentId == -1 ? -1 : FindChapterIndexById(currentId);
    // With IDs 3, 5, 8 and 5 current at index 1, deleting 3 finds it at index 0; deleting 5 finds
    // nothing and index 0 is taken.
    const int current = found != -1 ? found : (m_nCurrentChapter == -1 || count == 0 ? -1 : 0);
    // The second test covers a deleted first chapter: the index stays 0 but names another chapter,
    // whose scenes the old scene index does not fit.
    if (current != m_nCurrentChapter || found == -1) m_nCurrentScene = -1;
    m_nCurrentChapter = current;
    return true;
}

// A description that does not load shows as no chapters, and the user sees that.
void ChapterNodeManager::Reload() { (void)LoadChapters(); }

void ChapterNodeManager::ReloadAndNotify(int key) {
    if (!LoadChapters()) return;
    m_videoSinks.erase(key);
    for (const auto& [window, commandId] : m_listeners) QueueCommandEvent(window, commandId, key);
    m_bLoaded = true;
}

void ChapterNodeManager::Clear() {
    m_chapters.Clear();
    m_bLoaded = false;
    // Nothing of the chapters of a document closed or replaced is current any longer.
    m_nCurrentChapter = -1;
    m_nCurrentScene = -1;
}

bool ChapterManipulator::Load() {
    PL7InfoProfile* info = PL7InfoProfile::GetInstance();
    if (!info->IsLoaded()) {
        ShowMessage(kPlayerError, _("Cannot open info.xml!"));
        return false;
    }
    wxXmlNode* recording = info->FindNode("Info/Recording");
    if (!recording) {
        ShowMessage(kPlayerError, _("Cannot find Info/Recording node in info.xml."));
        return false;
    }
    // Starts at the first child of any name, since the list picks out the Chapter elements itself.
    // After a failure, chapters already read can stay while IsLoaded is false.
    m_bLoaded = m_chapters.LoadFrom(recording->GetChildren());
    return m_bLoaded;
}

void ChapterManipulator::Clear() {
    m_chapters.Clear();
    m_bLoaded = false;
}

}  // namespace player
