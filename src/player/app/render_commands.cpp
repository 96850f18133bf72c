/*
 * Turns queued picture events into drawing, slider movement and time text. Both commands take the
 * record out of the event, let PassesWait drop leftovers, render, and then update the pane or the
 * dialog. Two pieces of state steer this: a wait flag for each command class, raised by
 * SetDropStale and lowered by the first picture tagged "1", and each command's last second, where
 * -1 forces a text refresh.
 */
#include "app/render_commands.h"

#include <cmath>
#include <memory>

#include "app/playback_seams.h"
#include "document/chapter_navigation.h"
#include "playback/first_frame_flags.h"
#include "playback/playback_engine.h"
#include "playback/render_command_data.h"
#include "playback/video_render_wnd.h"

namespace {

// The event's record, owned from here on; null when it carries none.
std::unique_ptr<RenderCommandData> TakeRecord(wxCommandEvent& event) {
    // A client object of another type also gives null here and stays attached to the event.
    auto* record = dynamic_cast<RenderCommandData*>(event.GetClientObject());
    if (!record) return nullptr;
    event.SetClientObject(nullptr);  // detaches without deleting
    return std::unique_ptr<RenderCommandData>(record);
}

// False when the picture is one still queued from before a stop.
bool PassesWait(std::atomic<bool>& waitForFirst, const RenderCommandData& record, int& lastSecond) {
    if (!waitForFirst.load()) return true;
    // Forgetting the second makes the new run write its text at once, even when it restarts in the
    // second where the old one stopped.
    lastSecond = -1;
    if (record.GetData() != "1") return false;
    // Once the flag is down, later pictures pass whatever their tag, until the next stop raises it
    // again.
    waitForFirst.store(false);
    return true;
}

// Whether the text is to be refreshed for this second; remembers it.
bool NewSecond(int seconds, int& lastSecond) {
    // For example, pictures at 12.0, 12.5 and 13.0 seconds give 12, 12 and 13, so the first and
    // third refresh the text.
    const bool refresh = lastSecond == -1 || lastSecond != seconds;
    lastSecond = seconds;
    return refresh;
}

}  // namespace

void RenderVideoCommand::SetDropStale() { RenderVideoWaitForFirstFrame().store(true); }

bool RenderVideoCommand::Execute(wxCommandEvent& event) {
    std::unique_ptr<RenderCommandData> record = TakeRecord(event);
    if (!record) return true;
    if (!PassesWait(RenderVideoWaitForFirstFrame(), *record, m_nLastSecond)) return true;
    if (m_pWindow) m_pWindow->RenderFrame(event);

    player::ChapterNodeManager* navigator = player::ChapterNodeManager::GetInstance();
    if (m_pPane) {
        m_pPane->EnableNextScene(navigator->GetNextScene() != nullptr);
        m_pPane->EnablePreviousScene(navigator->GetPreviousScene() != nullptr);
        // The comparison ignores case; an event with this text moves the slider without counting
        // as normal playing.
        const bool normalPlaying = !event.GetString().IsSameAs("UpdateRightNow", false);
        // The sample time is in milliseconds: 12 seconds and a sample time of 500 give position
        // 12.5.
        m_pPane->SetPosition(record->GetPlayingTime() + record->GetSampleTime() / 1000.0,
                             normalPlaying, record->GetFrameInfo() == 1);
    }
    const int seconds = static_cast<int>(std::trunc(record->GetPlayingTime()));
    // This runs before the test for -1, so a picture with that time also resets the memory and the
    // next one refreshes.
    const bool refresh = NewSecond(seconds, m_nLastSecond);
    // The text changes once a second; it is made only then, not for every picture.
    if (seconds != -1 && m_pPane && refresh) {
        wxString text = FormatPlayTime(seconds);
        if (navigator->GetCurrentChapterNode() && m_pEngine) {
            // The duration is in milliseconds and the division drops the rest: 90500.7 becomes
            // 90500 and then 90 seconds.
            const int total = static_cast<int>(std::trunc(m_pEngine->GetMaxDuration())) / 1000;
            text += "/" + FormatPlayTime(total);
        }
        m_pPane->SetTimeText(text);
    }
    return true;
}

void RenderVideoTrimCommand::SetDropStale() { RenderVideoTrimWaitForFirstFrame().store(true); }

bool RenderVideoTrimCommand::Execute(wxCommandEvent& event) {
    std::unique_ptr<RenderCommandData> record = TakeRecord(event);
    if (!record) return true;
    if (!PassesWait(RenderVideoTrimWaitForFirstFrame(), *record, m_nLastSecond)) return true;
    if (m_pWindow) m_pWindow->RenderFrame(event);

    const int seconds = static_cast<int>(std::trunc(record->GetPlayingTime()));
    const bool refresh = NewSecond(seconds, m_nLastSecond);
    if (seconds == -1) return true;
    player::ChapterNodeManager* navigator = player::ChapterNodeManager::GetInstance();
    if (m_pDialog) m_pDialog->OnPlayTime(record->GetPlayingTime(), record->GetSampleTime());
    // The navigator is told the time, in milliseconds, before it is asked for the neighbouring
    // scenes below.
    navigator->UpdateCurrentScene(navigator->GetCurrentChapterIndex(), seconds * 1000);
    if (m_pDialog) {
        const wxString text =
            FormatPlayTime(seconds) + "/" +
            FormatPlayTime(static_cast<int>(std::trunc(m_pDialog->GetTotalSeconds())));
        if (refresh) m_pDialog->SetTimeText(text);
        if (m_nDialogDrivesButtons == 0 && !m_pDialog->IsPlayingSections()) {
            m_pDialog->EnableNextScene(navigator->GetNextScene() != nullptr);
            m_pDialog->EnablePreviousScene(navigator->GetPreviousScene() != nullptr);
        }
    }
    return true;
}
