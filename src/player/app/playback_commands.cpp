#include "app/playback_commands.h"

#include <wx/menu.h>

#include <cmath>
#include <memory>

#include "util/player_ids.h"
#include "app/playback_seams.h"
#include "document/chapter_navigation.h"
#include "playback/playback_engine.h"
#include "playback/render_command_data.h"

namespace {

IPlaybackFrame* g_pPlaybackFrame = nullptr;

// Both panes of the main frame, left then right (or the other way round).
void ForBothPanes(IPlaybackFrame* frame, bool leftFirst, void (IPlaybackPane::*action)()) {
    if (!frame) return;
    IPlaybackPane* first = leftFirst ? frame->GetLeftPlaybackPane() : frame->GetRightPlaybackPane();
    IPlaybackPane* second =
        leftFirst ? frame->GetRightPlaybackPane() : frame->GetLeftPlaybackPane();
    if (first) (first->*action)();
    if (second) (second->*action)();
}

// Opens by `open`, then starts; when either fails the frame is stopped.
bool OpenAndPlay(IPlaybackFrame* frame, bool opened) {
    if (!opened || !frame->StartPlayback()) {
        frame->LayoutPlaybackFrame();
        // SendMenuCommand's answer only says whether a handler ran.
        (void)frame->SendMenuCommand(ID_MENU_STOP);
        return false;
    }
    frame->RunEngine();
    return true;
}

// A scene's start in whole seconds, as the seeks take it.
double WholeSeconds(std::uint32_t milliseconds) { return static_cast<double>(milliseconds / 1000); }

}  // namespace

IPlaybackFrame* GetPlaybackFrame() { return g_pPlaybackFrame; }
void SetPlaybackFrame(IPlaybackFrame* frame) { g_pPlaybackFrame = frame; }

void SetPlayPauseLabel(wxMenu* playMenu, const wxString& label) {
    if (playMenu && playMenu->FindItem(ID_MENU_PLAY_PAUSE))
        playMenu->SetLabel(ID_MENU_PLAY_PAUSE, label);
}

namespace playback_actions {

bool Play(wxCommandEvent&, IPlaybackFrame* frame) {
    return OpenAndPlay(frame, frame->OpenNextChapter());
}

bool GoToChapter(wxCommandEvent& event, IPlaybackFrame* frame) {
    return OpenAndPlay(frame, frame->OpenChapter(event.GetInt()));
}

bool Pause(wxCommandEvent&, IPlaybackEngine* engine, wxMenu* playMenu) {
    SetPlayPauseLabel(playMenu, _("Play"));
    ForBothPanes(GetPlaybackFrame(), true, &IPlaybackPane::ShowPaused);
    engine->Pause(false);
    return true;
}

bool Replay(wxCommandEvent&, IPlaybackEngine* engine, wxMenu* playMenu, IPlaybackFrame* frame) {
    if (engine->IsPlaying()) {
        ForBothPanes(frame, true, &IPlaybackPane::ShowPlaying);
        engine->Resume();
        SetPlayPauseLabel(playMenu, _("Pause"));
        return true;
    }
    if (!frame->StartPlayback()) return false;
    frame->RunEngine();
    SetPlayPauseLabel(playMenu, _("Pause"));
    frame->UpdateFrameUI(false);
    return true;
}

bool StopPlay(wxCommandEvent&, IPlaybackEngine* engine, IPlaybackFrame* frame, wxMenu* playMenu) {
    if (engine) engine->Stop();
    frame->UpdateFrameUI(true);
    SetPlayPauseLabel(playMenu, _("Play"));
    ForBothPanes(frame, true, &IPlaybackPane::ShowStopped);
    return true;
}

bool CompletePlaying(wxCommandEvent&, IPlaybackEngine* engine, wxMenu* playMenu) {
    engine->Stop();
    playMenu->UpdateUI();
    return true;
}

bool DragSlider(wxCommandEvent& event, IPlaybackEngine* engine) {
    auto* object = dynamic_cast<RenderCommandData*>(event.GetClientObject());
    event.SetClientObject(nullptr);
    const std::unique_ptr<RenderCommandData> record(object);
    if (!engine) return false;
    if (!engine->IsPlaying()) return true;
    if (engine->IsPaused()) {
        if (!record) return true;
        if (!engine->IsSeeking()) {
            // A refused seek leaves the picture where it is; the slider follows the engine.
            (void)engine->PostSeek(record->GetPlayingTime());
            if (!engine->IsSeeking()) return true;
        }
    }
    if (!record) return true;
    // A refused seek leaves the picture where it is; the slider follows the engine.
    (void)engine->PostPlayFrom(record->GetPlayingTime(), static_cast<int>(event.GetExtraLong()),
                               false);
    return true;
}

bool NextScene(wxCommandEvent&, IPlaybackEngine* engine) {
    ForBothPanes(GetPlaybackFrame(), false, &IPlaybackPane::ShowPlaying);
    if (const player::SceneNode* scene = player::ChapterNodeManager::GetInstance()->GetNextScene())
        // A refused seek leaves the picture where it is; the slider follows the engine.
        (void)engine->PostPlayFrom(WholeSeconds(scene->nStartTime), 0, false);
    return true;
}

bool PreviousScene(wxCommandEvent&, IPlaybackEngine* engine) {
    ForBothPanes(GetPlaybackFrame(), false, &IPlaybackPane::ShowPlaying);
    if (const player::SceneNode* scene =
            player::ChapterNodeManager::GetInstance()->GetPreviousScene())
        // A refused seek leaves the picture where it is; the slider follows the engine.
        (void)engine->PostPlayFrom(WholeSeconds(scene->nStartTime), 0, false);
    return true;
}

// Nothing to do here: the answer is true.
bool PlayInTrim(wxCommandEvent&, IPlaybackEngine*, IVideoTrimDialog*) { return true; }

bool PauseInTrim(wxCommandEvent&, IPlaybackEngine* engine, IVideoTrimDialog* dialog) {
    engine->Pause(false);
    dialog->ShowPaused();
    return true;
}

bool ReplayInTrim(wxCommandEvent&, IPlaybackEngine* engine, IVideoTrimDialog* dialog) {
    if (engine->IsPlaying()) {
        dialog->ShowPlaying();
        engine->Resume();
        return true;
    }
    if (!dialog->StartPlayback()) return false;
    dialog->RunEngine();
    return true;
}

bool StopInTrim(wxCommandEvent&, IPlaybackEngine* engine, IVideoTrimDialog* dialog) {
    if (engine) engine->Stop();
    if (dialog) dialog->ResetPlayControls();
    return true;
}

bool CompletePlayingInTrim(wxCommandEvent&, IPlaybackEngine* engine, IVideoTrimDialog* dialog) {
    engine->Stop();
    if (dialog) {
        dialog->ResetPlayControls();
        dialog->PlayFrom(0.0, false);
    }
    return true;
}

}  // namespace playback_actions

void PlaySectionsCommand::AddSection(const PlaySection& section) {
    m_sections.push_back(section);
    m_fExpectedStart = m_sections.front().fStart;
}

void PlaySectionsCommand::Start(int index) {
    m_nCurrent = index;
    for (size_t i = static_cast<size_t>(std::max(index, 0)); i < m_sections.size(); ++i) {
        m_sections[i].bDone = false;
        m_sections[i].bEntered = false;
    }
    if (index < 0 || static_cast<size_t>(index) >= m_sections.size()) return;
    m_bArrived = false;
    m_fExpectedStart = m_sections[index].fStart;
    // A refused seek leaves the picture where it is; the slider follows the engine.
    if (m_pEngine) (void)m_pEngine->PostPlayFrom(m_fExpectedStart, 0, true);
}

void PlaySectionsCommand::PostStop() {
    wxEvtHandler* target = m_pDialog ? m_pDialog->GetDialogEventHandler() : nullptr;
    if (!target) return;
    wxCommandEvent stop(wxEVT_MENU, ID_CMD_STOP);
    wxPostEvent(target, stop);
}

bool PlaySectionsCommand::Execute(wxCommandEvent& event) {
    if (!m_pEngine) return true;
    double t = 0.0;
    if (!event.GetString().ToCDouble(&t)) t = 0.0;
    const double whole = std::trunc(t);
    for (size_t i = static_cast<size_t>(std::max(m_nCurrent, 0)); i < m_sections.size(); ++i) {
        PlaySection& section = m_sections[i];
        if (std::fabs(m_fExpectedStart - t) < 1.0) m_bArrived = true;
        // Pictures from before the jump.
        if (!m_bArrived) return true;
        if (section.bDone) continue;
        if (section.fStart <= whole && section.fEnd > t + 0.5) return true;
        if (!section.bEntered && section.fEnd > t + 0.5) return true;
        if (section.fStart > std::trunc(t + 0.5) && !section.bEntered) {
            // A section shorter than about a second was passed over.
            m_bArrived = false;
            m_fExpectedStart = section.fStart;
            if (m_pDialog) m_pDialog->SelectTrimItem(static_cast<int>(i));
            section.bEntered = true;
            return true;
        }
        if (section.fEnd > t + 0.5) continue;
        if (i + 1 == m_sections.size()) {
            section.bDone = section.bEntered = true;
            m_stopTimer.StartOnce(kLastSectionWaitMs, [this] { PostStop(); });
            return true;
        }
        m_bArrived = false;
        m_fExpectedStart = m_sections[i + 1].fStart;
        if (m_pDialog) m_pDialog->SelectTrimItem(static_cast<int>(i + 1));
        section.bDone = section.bEntered = true;
        m_nCurrent = static_cast<int>(i + 1);
        return true;
    }
    return true;
}
