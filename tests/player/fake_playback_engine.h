// A playback engine for the windows' tests: it journals every call, answers from
// settings the test makes, and posts scripted picture events (pane pictures, play-time
// events, chapter play times) to a window from a thread of its own, as play threads do.
#pragma once

#include <wx/event.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "playback/playback_engine.h"

namespace player_test {

// One scripted picture event.
struct FakePicture {
    int nId = 11002;           // 11002, 11003, 11021 or 11500 + n
    std::string strTag = "2";  // the record's tag ("1" first after a start)
    double fPlayingTime = 0.0;
    double fSampleTime = 0.0;
    bool bLast = false;
    std::string strText;  // "UpdateRightNow", or the play time of 11021
};

class FakePlaybackEngine : public IPlaybackEngine {
public:
    ~FakePlaybackEngine() override;

    bool OpenPrimary(const wxString& path) override;
    bool OpenSecondary(const wxString& path) override;
    void SetOpened(bool opened) override;
    bool IsOpened() const override { return m_bOpened; }
    bool IsPlaying() const override { return m_bPlaying; }
    bool IsPaused() const override { return m_bPaused; }
    bool IsSeeking() const override { return m_bSeeking; }
    bool GetPrimaryVideoSize(int* width, int* height) override;
    bool GetSecondaryVideoSize(int* width, int* height) override;
    bool SecondaryHasAudio() override { return false; }
    double GetPrimaryDuration() override { return m_fPrimaryMs; }
    double GetSecondaryDuration() override { return m_fSecondaryMs; }
    double GetMaxDuration() override { return m_fMaxMs; }
    void SetVolume(double volume) override;
    double GetVolume() override { return m_fVolume; }
    bool BuildThreads() override;
    void AddEventSink(wxEvtHandler* window, int eventId, int key) override;
    void RemoveEventSink(wxEvtHandler* window, int eventId, int key) override;
    void Play() override;
    void Pause(bool wait) override;
    void Resume() override;
    void Stop() override;
    void Close() override;
    bool PostPlayFrom(double seconds, int stayPaused, bool firstSample) override;
    bool PostSeek(double seconds) override;

    // Posts the pictures, in order, to the window from the engine's own thread; picture
    // bytes point into a buffer of the engine.
    void PostPictures(wxEvtHandler* window, const std::vector<FakePicture>& pictures);
    void JoinPoster();

    std::vector<std::string> Journal() const;
    void ClearJournal();

    // Settings of the test.
    bool m_bSizeReadable = true;
    int m_nWidth = 640;
    int m_nHeight = 480;
    bool m_bBuildThreads = true;
    bool m_bSeekingAfterSeek = false;  // IsSeeking turns true once PostSeek was called
    double m_fPrimaryMs = 10000.0;
    double m_fSecondaryMs = 20000.0;
    double m_fMaxMs = 20000.0;
    std::atomic<bool> m_bOpened{false};
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bSeeking{false};
    double m_fVolume = 1.0;
    // The test pattern: quarters of red, green (top), blue and white (bottom).
    static constexpr int kPictureWidth = 320;
    static constexpr int kPictureHeight = 240;
    std::vector<unsigned char> m_picture;

private:
    void Note(const std::string& line);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_journal;
    std::thread m_poster;
};

}  // namespace player_test
