/*
 * Builds test clips by running ffmpeg, decodes their frames with ffmpeg as a reference, and
 * records events posted to a handler. Clips are cached by shape for the life of the process, so
 * tests that ask for the same shape share one file. Decoded frames pass through a raw BGR file and
 * are flipped to bottom-up rows. The recorder copies each command event's fields on the posting
 * thread, then either deletes the event at once or holds it until Deliver. One mutex guards both
 * the record and the queue.
 */
#include "video_fixtures.h"

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>

#include "media_tools.h"
#include "picture_signal.h"
#include "playback/render_command_data.h"

namespace player_video_test {

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool Exists(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0;
}

}  // namespace

std::string MakeClip(const ClipShape& clip) {
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::ostringstream name;
    name << "clip_" << clip.seconds << "_" << clip.video << clip.sound << "_" << clip.width << "x"
         << clip.height;
    // Only codings other than kNoBFrames add a suffix, so the default shape's key is
    // "clip_10_11_320x240": 10 seconds, picture and sound both on.
    if (clip.coding != Coding::kNoBFrames) name << "_" << CodingName(clip.coding);
    // Held until ffmpeg has finished: a second thread asking for the same shape waits and then
    // finds the finished file instead of writing to it as well.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = made.find(name.str());
    if (found != made.end()) return found->second;
    const std::string path = v7test::TempPath(name.str() + ".mp4");
    std::ostringstream length;
    length << clip.seconds;
    std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y"};
    if (clip.video) {
        std::string source = "testsrc2=size=" + std::to_string(clip.width) + "x" +
                             std::to_string(clip.height) + ":rate=" + std::to_string(kFrameRate);
        // The media time of each picture, readable on screen.
        if (Exists(kFont))
            source +=
                ",drawtext=fontfile=" + std::string(kFont) +
                ":text='%{pts\\:hms}':x=8:y=8:fontsize=24:fontcolor=white:box=1:boxcolor=black";
        for (const std::string& word :
             {std::string("-f"), std::string("lavfi"), std::string("-i"), source})
            argv.push_back(word);
    }
    if (clip.sound) {
        // 100 ms of 1 kHz at the start of every second, silence between.
        const std::string beep =
            "sine=frequency=1000:sample_rate=16000,volume='if(lt(mod(t\\,1)\\,0.1)\\,1\\,0)':eval=frame";
        for (const std::string& word :
             {std::string("-f"), std::string("lavfi"), std::string("-i"), beep})
            argv.push_back(word);
    }
    // Placed after the inputs, -t limits the output; the generated picture and sound sources have
    // no end of their own.
    for (const std::string& word : {std::string("-t"), length.str()}) argv.push_back(word);
    if (clip.video) {
        std::vector<const char*> coding;
        switch (clip.coding) {
            case Coding::kNoBFrames:
                // A key frame interval of 15 at 15 frames a second gives one key frame a second;
                // the equal minimum and the disabled scene cut detection keep extra ones out.
                coding = {"-preset",     "veryfast", "-bf",           "0", "-g", "15",
                          "-keyint_min", "15",       "-sc_threshold", "0"};
                break;
            case Coding::kDefaults:
                coding = {"-preset", "faster"};
                break;
            case Coding::kHighBFrames:
                coding = {"-preset", "faster",      "-profile:v", "high", "-bf",
                          "3",       "-b_strategy", "2",          "-g",   "15"};
                break;
        }
        argv.insert(argv.end(), {"-c:v", "libx264"});
        argv.insert(argv.end(), coding.begin(), coding.end());
        argv.insert(argv.end(), {"-pix_fmt", "yuv420p"});
    }
    if (clip.sound) {
        for (const char* word : {"-c:a", "aac", "-ar", "16000", "-ac", "1"}) argv.push_back(word);
    }
    argv.push_back(path);
    // A failed run is stored as an empty path too, so later calls for that shape return empty
    // without running ffmpeg again.
    made[name.str()] = v7test::RunTool(argv) ? path : std::string();
    return made[name.str()];
}

const char* CodingName(Coding coding) {
    switch (coding) {
        case Coding::kNoBFrames:
            return "no B-frames";
        case Coding::kDefaults:
            return "x264 defaults";
        case Coding::kHighBFrames:
            return "High, b_strategy 2";
    }
    return "";
}

// The index counts from 0, so index 15 is the picture at 1 s. Past the clip's last frame no full
// picture is written, and the size check returns an empty vector; a 320x240 frame must be exactly
// 230400 bytes.
std::vector<uint8_t> FfmpegFrameBottomUp(const std::string& path, int index, int width,
                                         int height) {
    const std::string out = v7test::TempPath("frame_" + std::to_string(index) + ".bgr");
    if (!v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-i", path, "-vf",
                          "select=eq(n\\," + std::to_string(index) + ")", "-vsync", "0",
                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", out}))
        return {};
    const v7test::Bytes topDown = v7test::ReadBytes(out);
    if (topDown.size() != size_t(width) * height * 3) return {};
    return v7test::FlipRows(topDown, height);
}

std::vector<std::vector<uint8_t>> FfmpegFramesBottomUp(const std::string& path, int width,
                                                       int height) {
    const std::string out = v7test::TempPath("frames.bgr");
    if (!v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-i", path, "-vsync", "0", "-f",
                          "rawvideo", "-pix_fmt", "bgr24", out}))
        return {};
    const v7test::Bytes all = v7test::ReadBytes(out);
    const size_t size = size_t(width) * height * 3;
    std::vector<std::vector<uint8_t>> frames;
    // Cuts the stream into whole frames; an incomplete one at the end is dropped.
    for (size_t at = 0; at + size <= all.size(); at += size)
        frames.push_back(v7test::FlipRows(
            v7test::Bytes(all.begin() + long(at), all.begin() + long(at + size)), height));
    return frames;
}

// The steady clock's starting point is arbitrary: only differences between two readings mean
// anything.
double SteadyNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Takes ownership of the event. Anything but a command event is deleted unrecorded.
void PaneEventRecorder::QueueEvent(wxEvent* event) {
    auto* command = dynamic_cast<wxCommandEvent*>(event);
    if (!command) {
        delete event;
        return;
    }
    Posted posted;
    posted.postedAtMs = SteadyNowMs();
    posted.id = command->GetId();
    posted.value = command->GetInt();
    posted.extra = command->GetExtraLong();
    posted.text = command->GetString();
    // The pixels are only borrowed: the event's integer is their size in bytes, and the recorder
    // never frees them.
    const auto* picture = static_cast<const uint8_t*>(command->GetClientData());
    posted.hasPicture = picture != nullptr;
    if (auto* data = dynamic_cast<RenderCommandData*>(command->GetClientObject())) {
        posted.hasData = true;
        posted.tag = data->GetData();
        posted.playingTime = data->GetPlayingTime();
        posted.sampleTime = data->GetSampleTime();
        posted.frameInfo = data->GetFrameInfo();
    }
    // The poster is the only writer of its display buffer: the picture is whole here.
    if (m_bKeepPictures && picture && posted.value > 0)
        posted.picture.assign(picture, picture + posted.value);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(posted);
        if (m_bQueue) m_queued.push_back(command);
    }
    // Called with the lock released, so the callback may use All or Count without deadlock. It
    // gets the copy because Deliver on another thread may already have deleted a queued event.
    if (m_onPosted) m_onPosted(posted);
    if (!m_bQueue) {
        // The event does not delete its client object itself, so that goes first.
        delete command->GetClientObject();
        command->SetClientObject(nullptr);
        delete command;
    }
}

size_t PaneEventRecorder::Deliver() {
    std::vector<wxCommandEvent*> queued;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping keeps the lock short; events posted during the reading wait for the next call.
        queued.swap(m_queued);
    }
    // Volatile keeps the compiler from dropping reads whose result is unused.
    volatile unsigned sum = 0;
    for (wxCommandEvent* command : queued) {
        const auto* picture = static_cast<const uint8_t*>(command->GetClientData());
        if (picture && command->GetClientObject()) {
            // Reads every 61st byte from the first: 3778 reads for a 230400-byte picture.
            for (int i = 0; i < command->GetInt(); i += 61) sum = sum + picture[i];
        }
        delete command->GetClientObject();
        command->SetClientObject(nullptr);
        delete command;
    }
    (void)sum;
    return queued.size();
}

std::vector<PaneEventRecorder::Posted> PaneEventRecorder::All() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posted;
}

size_t PaneEventRecorder::Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posted.size();
}

std::vector<PaneEventRecorder::Posted> PaneEventRecorder::Pictures() {
    std::vector<Posted> pictures;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Posted& posted : m_posted) {
        // Chosen by the RenderCommandData, not by the pixels: an event whose picture pointer was
        // null is included if it carried the data.
        if (posted.hasData) pictures.push_back(posted);
    }
    return pictures;
}

}  // namespace player_video_test
