#pragma once
// What the player's video tests share: clips that ffmpeg makes in the test (testsrc2 at
// 15 fps without B-frames, the time burnt in, one key frame a second; optionally a sound
// track of 16 kHz AAC with a 1 kHz beep at every whole second), ffmpeg's own decoding of
// one of their frames, and a window that keeps what the play threads post to it.

#include <wx/event.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "playback/playback_clock.h"

namespace player_video_test {

// How x264 codes a clip's pictures.
enum class Coding {
    kNoBFrames,    // -bf 0, a key frame a second: pictures in their decoding order
    kDefaults,     // x264's defaults at -preset faster: B-frames, B-pyramid, CABAC, 8x8, keyint 250
    kHighBFrames,  // High profile, -bf 3 -b_strategy 2, a key frame a second
};

struct ClipShape {
    double seconds = 10.0;
    bool video = true;
    bool sound = true;
    int width = 320;
    int height = 240;
    Coding coding = Coding::kNoBFrames;
};

// The coding's name, for messages.
const char* CodingName(Coding coding);

// The clip's path (made once per shape), empty when ffmpeg failed.
std::string MakeClip(const ClipShape& clip);

constexpr int kFrameRate = 15;

// ffmpeg's decoding of frame `index` as BGR24, its rows turned over (bottom-up, as the
// play thread's pictures are).
std::vector<uint8_t> FfmpegFrameBottomUp(const std::string& path, int index, int width, int height);
// Every frame of the clip so, in the order ffmpeg shows them.
std::vector<std::vector<uint8_t>> FfmpegFramesBottomUp(const std::string& path, int width,
                                                       int height);

// Every event posted to it, as it was at the moment of posting (on the posting thread):
// ids, values, the RenderCommandData's fields and, for pane events with a picture, a copy
// of the picture. Client objects are deleted as the player's commands delete them; with
// `queue`, events are queued for real as well, for Deliver.
class PaneEventRecorder : public wxEvtHandler {
public:
    struct Posted {
        int id = 0;
        int value = 0;
        long extra = 0;
        wxString text;
        bool hasData = false;
        wxString tag;
        double playingTime = 0, sampleTime = 0;
        int frameInfo = 0;
        bool hasPicture = false;
        std::vector<uint8_t> picture;  // when pictures are kept
        double postedAtMs = 0;         // the steady clock's
    };

    explicit PaneEventRecorder(bool keepPictures = false, bool queue = false)
        : m_bKeepPictures(keepPictures), m_bQueue(queue) {}

    void QueueEvent(wxEvent* event) override;
    // Handles every event queued for real: reads the whole picture each points to (the
    // memory checker sees a picture that is gone) and deletes its client object.
    size_t Deliver();

    std::vector<Posted> All();
    size_t Count();
    // Pane events (with a RenderCommandData) so far.
    std::vector<Posted> Pictures();
    // Called on the posting thread for each event, after it was recorded.
    std::function<void(const Posted&)> m_onPosted;

private:
    bool m_bKeepPictures;
    bool m_bQueue;
    std::mutex m_mutex;  // guards m_posted and m_queued
    std::vector<Posted> m_posted;
    std::vector<wxCommandEvent*> m_queued;
};

double SteadyNowMs();

}  // namespace player_video_test
