// The navigator over the frame's playback engine.
#include <memory>

#include "document/chapter_navigation.h"
#include "playback/playback_engine.h"

namespace player {

namespace {

// Passes each call on unchanged. The engine is held by a plain pointer and not deleted here, so it
// must outlive the calls made through the link.
class RenderEngineLink : public INavigatorEngine {
public:
    explicit RenderEngineLink(IPlaybackEngine* engine) : m_pEngine(engine) {}
    bool PostPlayFrom(double seconds, int stayPaused, bool firstSample) override {
        return m_pEngine->PostPlayFrom(seconds, stayPaused, firstSample);
    }
    void AddEventSink(wxEvtHandler* window, int eventId, int key) override {
        m_pEngine->AddEventSink(window, eventId, key);
    }
    bool SecondaryHasAudio() override { return m_pEngine->SecondaryHasAudio(); }

private:
    IPlaybackEngine* m_pEngine;
};

}  // namespace

void ChapterNodeManager::SetRenderEngine(IPlaybackEngine* engine) {
    if (!engine) {
        SetNavigationEngine(nullptr);
        return;
    }
    auto link = std::make_unique<RenderEngineLink>(engine);
    // Taken before the move, which leaves link null; m_pEngine then points at the object that
    // m_pOwnedEngine keeps alive.
    INavigatorEngine* raw = link.get();
    m_pOwnedEngine = std::move(link);
    m_pEngine = raw;
}

}  // namespace player
