/*
 * Stands in for a playback engine without decoding anything: calls that act on it are written as
 * text lines to a journal, and the state they would change is kept in plain flags and settings
 * that a test can read or preset. The journal has its own mutex, so lines may be noted and read
 * from different threads. Pictures take another path: PostPictures builds one shared test pattern,
 * then a thread queues events that point into it. That thread uses the engine's members, so it is
 * joined before a new batch starts and before the engine goes away.
 */
#include "fake_playback_engine.h"

#include <sstream>

#include "playback/render_command_data.h"

namespace player_test {

namespace {

// Stream formatting keeps journal lines short: 1.0 becomes "1" and 0.5 stays "0.5", where
// std::to_string would give "1.000000".
std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

// Destroying a std::thread that is still joinable ends the program, and the thread reads m_picture
// through this.
FakePlaybackEngine::~FakePlaybackEngine() { JoinPoster(); }

void FakePlaybackEngine::Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.push_back(line);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on noting.
std::vector<std::string> FakePlaybackEngine::Journal() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_journal;
}

void FakePlaybackEngine::ClearJournal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.clear();
}

bool FakePlaybackEngine::OpenPrimary(const wxString&) {
    Note("OpenPrimary");
    return true;
}
bool FakePlaybackEngine::OpenSecondary(const wxString&) {
    Note("OpenSecondary");
    return true;
}
void FakePlaybackEngine::SetOpened(bool opened) {
    Note(std::string("SetOpened ") + (opened ? "1" : "0"));
    m_bOpened = opened;
}
bool FakePlaybackEngine::GetPrimaryVideoSize(int* width, int* height) {
    *width = m_bSizeReadable ? m_nWidth : 0;
    *height = m_bSizeReadable ? m_nHeight : 0;
    return m_bSizeReadable;
}
bool FakePlaybackEngine::GetSecondaryVideoSize(int* width, int* height) {
    return GetPrimaryVideoSize(width, height);
}
void FakePlaybackEngine::SetVolume(double volume) {
    Note("SetVolume " + Number(volume));
    m_fVolume = volume;
}
bool FakePlaybackEngine::BuildThreads() {
    Note("BuildThreads");
    return m_bBuildThreads;
}
void FakePlaybackEngine::AddEventSink(wxEvtHandler*, int eventId, int key) {
    Note("AddEventSink " + std::to_string(eventId) + " " + std::to_string(key));
}
void FakePlaybackEngine::RemoveEventSink(wxEvtHandler*, int eventId, int key) {
    Note("RemoveEventSink " + std::to_string(eventId) + " " + std::to_string(key));
}
void FakePlaybackEngine::Play() {
    Note("Play");
    m_bPlaying = true;
    // The paused flag is left alone: after Pause and then Play, IsPaused still answers true until
    // Resume or Close.
    m_bOpened = true;
}
void FakePlaybackEngine::Pause(bool wait) {
    Note(std::string("Pause ") + (wait ? "1" : "0"));
    m_bPaused = true;
}
void FakePlaybackEngine::Resume() {
    Note("Resume");
    m_bPaused = false;
}
void FakePlaybackEngine::Stop() {
    Note("Stop");
    m_bPlaying = false;
    m_bOpened = false;
    m_bSeeking = false;
}
void FakePlaybackEngine::Close() {
    Note("Close");
    m_bPlaying = m_bPaused = m_bOpened = m_bSeeking = false;
}
bool FakePlaybackEngine::PostPlayFrom(double seconds, int stayPaused, bool firstSample) {
    Note("PostPlayFrom " + Number(seconds) + " " + std::to_string(stayPaused) + " " +
         (firstSample ? "1" : "0"));
    return true;
}
bool FakePlaybackEngine::PostSeek(double seconds) {
    Note("PostSeek " + Number(seconds));
    // Nothing here ends the seek by itself; the flag stays up until Stop, Close or the test clears
    // it.
    if (m_bSeekingAfterSeek) m_bSeeking = true;
    return true;
}

void FakePlaybackEngine::PostPictures(wxEvtHandler* window,
                                      const std::vector<FakePicture>& pictures) {
    // Assigning to a joinable std::thread would end the program, so the earlier batch has to be
    // fully queued first.
    JoinPoster();
    if (m_picture.empty()) {
        // B, G, R rows, bottom-up, as the play threads hand pictures over.
        m_picture.resize(size_t(kPictureWidth) * kPictureHeight * 3);
        for (int row = 0; row < kPictureHeight; ++row) {
            const int y = kPictureHeight - 1 - row;
            for (int x = 0; x < kPictureWidth; ++x) {
                const bool right = x >= kPictureWidth / 2;
                const bool bottom = y >= kPictureHeight / 2;
                // Red, green / blue, white quarters.
                const unsigned char r = (!right && !bottom) || (right && bottom) ? 255 : 0;
                const unsigned char g = (right && !bottom) || (right && bottom) ? 255 : 0;
                const unsigned char b = (!right && bottom) || (right && bottom) ? 255 : 0;
                // Row 0 is the bottom line, y = 239. Row 1, x 2 starts at byte (320 + 2) * 3 =
                // 966.
                unsigned char* pixel = &m_picture[(size_t(row) * kPictureWidth + x) * 3];
                pixel[0] = b;
                pixel[1] = g;
                pixel[2] = r;
            }
        }
    }
    // The list is captured by value and may go away after the call; the window is a bare pointer
    // and must live until the thread is joined.
    m_poster = std::thread([this, window, pictures] {
        for (const FakePicture& picture : pictures) {
            wxCommandEvent event(wxEVT_MENU, picture.nId);
            if (picture.nId == 11021) {
                event.SetString(picture.strText);
                event.SetInt(static_cast<int>(picture.fPlayingTime));
            } else {
                event.SetInt(static_cast<int>(m_picture.size()));
                event.SetClientData(m_picture.data());
                event.SetExtraLong(static_cast<long>(picture.fPlayingTime));
                event.SetString(picture.strText);
                if (picture.nId == 11002 || picture.nId == 11003) {
                    auto* record = new RenderCommandData;
                    record->SetData(picture.strTag);
                    record->SetPlayingTime(picture.fPlayingTime);
                    record->SetSampleTime(picture.fSampleTime);
                    record->SetFrameInfo(picture.bLast ? 1 : 0);
                    event.SetClientObject(record);
                }
            }
            // QueueEvent takes ownership of a heap event and may be called off the main thread,
            // hence the clone of the local one.
            window->QueueEvent(event.Clone());
        }
    });
}

void FakePlaybackEngine::JoinPoster() {
    if (m_poster.joinable()) m_poster.join();
}

}  // namespace player_test
