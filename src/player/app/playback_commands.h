#pragma once
// The commands that start, pause, resume, stop and move playback: those of the main
// frame and those of the video trim dialog, with the section playback of the dialog.
// Each holds its collaborators without owning them and returns false, doing nothing,
// when one it needs is missing. They run on the GUI thread; the engine's seeks are
// queued, so none of them waits.

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "app/one_shot_timer.h"
#include "util/player_ids.h"
#include "util/work_item_command.h"

class IPlaybackEngine;
class IPlaybackFrame;
class IVideoTrimDialog;
class wxMenu;

// Item 10022 of the Play menu reads the label; nothing without a menu.
void SetPlayPauseLabel(wxMenu* playMenu, const wxString& label);

// What each command does with its event and its collaborators, given in the order
// its constructor takes them; the result is the command's.
namespace playback_actions {
bool Play(wxCommandEvent& event, IPlaybackFrame* frame);
// The event's int is the chapter's ID.
bool GoToChapter(wxCommandEvent& event, IPlaybackFrame* frame);
bool Pause(wxCommandEvent& event, IPlaybackEngine* engine, wxMenu* playMenu);
bool Replay(wxCommandEvent& event, IPlaybackEngine* engine, wxMenu* playMenu,
            IPlaybackFrame* frame);
bool StopPlay(wxCommandEvent& event, IPlaybackEngine* engine, IPlaybackFrame* frame,
              wxMenu* playMenu);
// The end of the media: stops; the toolbar then asks for the next chapter (11005).
bool CompletePlaying(wxCommandEvent& event, IPlaybackEngine* engine, wxMenu* playMenu);
// The position slider moved: the event's record holds the position, its extra value
// whether a drag goes on (then playback holds paused). The record is deleted on every
// path, so this runs also without an engine.
bool DragSlider(wxCommandEvent& event, IPlaybackEngine* engine);
bool NextScene(wxCommandEvent& event, IPlaybackEngine* engine);
bool PreviousScene(wxCommandEvent& event, IPlaybackEngine* engine);
// The trim dialog's.
bool PlayInTrim(wxCommandEvent& event, IPlaybackEngine* engine, IVideoTrimDialog* dialog);
bool PauseInTrim(wxCommandEvent& event, IPlaybackEngine* engine, IVideoTrimDialog* dialog);
bool ReplayInTrim(wxCommandEvent& event, IPlaybackEngine* engine, IVideoTrimDialog* dialog);
bool StopInTrim(wxCommandEvent& event, IPlaybackEngine* engine, IVideoTrimDialog* dialog);
bool CompletePlayingInTrim(wxCommandEvent& event, IPlaybackEngine* engine,
                           IVideoTrimDialog* dialog);
}  // namespace playback_actions

// Which collaborators, by their place in the constructor, a command needs: with one of
// them missing it returns false and does nothing.
enum PlaybackCommandNeeds : unsigned {
    kNeedsNone = 0u,
    kNeedsFirst = 1u << 0,
    kNeedsSecond = 1u << 1,
    kNeedsAll = ~0u,
};

// A playback command of event id `Id`: runs `Action` on the event with the
// collaborators it was made with, when those that `Needs` names are there.
template <int Id, auto Action, unsigned Needs, typename... Collaborators>
class PlaybackCommand : public IWorkItemCommand {
public:
    static constexpr int kCommandId = Id;

    explicit PlaybackCommand(Collaborators*... collaborators) : m_collaborators(collaborators...) {}
    bool Execute() override { return false; }
    bool Execute(wxCommandEvent& event) override {
        if (!Enabled(std::index_sequence_for<Collaborators...>())) return false;
        return std::apply(
            [&event](Collaborators*... collaborators) { return Action(event, collaborators...); },
            m_collaborators);
    }

private:
    template <std::size_t... Place>
    bool Enabled(std::index_sequence<Place...>) const {
        return (((Needs >> Place & 1u) == 0 || std::get<Place>(m_collaborators) != nullptr) && ...);
    }

    std::tuple<Collaborators*...> m_collaborators;
};

using PlayCommand =
    PlaybackCommand<ID_CMD_PLAY, &playback_actions::Play, kNeedsAll, IPlaybackFrame>;
using GoToChapterCommand = PlaybackCommand<ID_CMD_GO_TO_CHAPTER, &playback_actions::GoToChapter,
                                           kNeedsAll, IPlaybackFrame>;
using PauseCommand =
    PlaybackCommand<ID_CMD_PAUSE, &playback_actions::Pause, kNeedsAll, IPlaybackEngine, wxMenu>;
using ReplayCommand = PlaybackCommand<ID_CMD_REPLAY, &playback_actions::Replay, kNeedsAll,
                                      IPlaybackEngine, wxMenu, IPlaybackFrame>;
using StopPlayCommand = PlaybackCommand<ID_CMD_STOP, &playback_actions::StopPlay, kNeedsSecond,
                                        IPlaybackEngine, IPlaybackFrame, wxMenu>;
using CompletePlayingEvent =
    PlaybackCommand<ID_CMD_COMPLETE_PLAYING, &playback_actions::CompletePlaying, kNeedsAll,
                    IPlaybackEngine, wxMenu>;
using DragDropSliderCommand =
    PlaybackCommand<ID_CMD_DRAG_SLIDER, &playback_actions::DragSlider, kNeedsNone, IPlaybackEngine>;
using GotoNextSceneCommand =
    PlaybackCommand<ID_CMD_NEXT_SCENE, &playback_actions::NextScene, kNeedsAll, IPlaybackEngine>;
using GotoPreSceneCommand = PlaybackCommand<ID_CMD_PREVIOUS_SCENE, &playback_actions::PreviousScene,
                                            kNeedsAll, IPlaybackEngine>;

using PlayVideoTrimCommand = PlaybackCommand<ID_CMD_PLAY, &playback_actions::PlayInTrim, kNeedsNone,
                                             IPlaybackEngine, IVideoTrimDialog>;
using PauseVideoTrimCommand = PlaybackCommand<ID_CMD_PAUSE, &playback_actions::PauseInTrim,
                                              kNeedsAll, IPlaybackEngine, IVideoTrimDialog>;
using ReplayVideoTrimCommand = PlaybackCommand<ID_CMD_REPLAY, &playback_actions::ReplayInTrim,
                                               kNeedsAll, IPlaybackEngine, IVideoTrimDialog>;
using StopPlayVideoTrimCommand = PlaybackCommand<ID_CMD_STOP, &playback_actions::StopInTrim,
                                                 kNeedsNone, IPlaybackEngine, IVideoTrimDialog>;
using CompletePlayingVideoTrimEvent =
    PlaybackCommand<ID_CMD_COMPLETE_PLAYING, &playback_actions::CompletePlayingInTrim, kNeedsFirst,
                    IPlaybackEngine, IVideoTrimDialog>;

// One section of the trim dialog's section playback.
struct PlaySection {
    int nStartSample = 0;
    int nEndSample = 0;
    double fStart = 0.0;  // seconds
    double fEnd = 0.0;
    int nTimeScale = 0;
    bool bDone = false;
    bool bEntered = false;
};

// Plays the dialog's sections one after the other, following the 11021 play-time
// events; 500 ms after the last section ends it posts Stop (11006) to the dialog.
class PlaySectionsCommand : public IWorkItemCommand {
public:
    static constexpr int kLastSectionWaitMs = 500;

    PlaySectionsCommand(IPlaybackEngine* engine, IVideoTrimDialog* dialog)
        : m_pEngine(engine), m_pDialog(dialog) {}
    bool Execute() override { return true; }
    bool Execute(wxCommandEvent& event) override;

    void Clear() { m_sections.clear(); }
    void AddSection(const PlaySection& section);
    // Plays from the section at index (the ones from it on are played again).
    void Start(int index);
    const std::vector<PlaySection>& GetSections() const { return m_sections; }
    int GetCurrent() const { return m_nCurrent; }

private:
    void PostStop();

    int m_nCurrent = 0;
    IPlaybackEngine* m_pEngine;
    IVideoTrimDialog* m_pDialog;
    std::vector<PlaySection> m_sections;
    double m_fExpectedStart = 0.0;
    bool m_bArrived = false;
    OneShotTimer m_stopTimer;
};
