#pragma once
// What the player's windows and command objects ask of the playback engine: opening a
// chapter's media, building and running the play threads, the windows that follow the
// pictures, queued seeks, the durations and sizes of the open media and the volume.
// VideoRenderEngine implements it; tests give the windows an engine of their own.

#include <wx/event.h>
#include <wx/string.h>

class IPlaybackEngine {
public:
    virtual ~IPlaybackEngine() = default;

    virtual bool OpenPrimary(const wxString& path) = 0;
    virtual bool OpenSecondary(const wxString& path) = 0;
    virtual void SetOpened(bool opened) = 0;
    virtual bool IsOpened() const = 0;
    // Set up by Play and not yet stopped; also true while paused.
    virtual bool IsPlaying() const = 0;
    virtual bool IsPaused() const = 0;
    // A queued play-from is being carried out.
    virtual bool IsSeeking() const = 0;

    // True when either value is not 0.
    virtual bool GetPrimaryVideoSize(int* width, int* height) = 0;
    virtual bool GetSecondaryVideoSize(int* width, int* height) = 0;
    virtual bool SecondaryHasAudio() = 0;
    // Milliseconds.
    virtual double GetPrimaryDuration() = 0;
    virtual double GetSecondaryDuration() = 0;
    virtual double GetMaxDuration() = 0;

    // A factor from 0 to 1; 0 is read back without a sound thread.
    virtual void SetVolume(double volume) = 0;
    virtual double GetVolume() = 0;

    virtual bool BuildThreads() = 0;
    virtual void AddEventSink(wxEvtHandler* window, int eventId, int key) = 0;
    virtual void RemoveEventSink(wxEvtHandler* window, int eventId, int key) = 0;

    virtual void Play() = 0;
    virtual void Pause(bool wait) = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    // Both return at once; the engine's worker carries the seek out.
    virtual bool PostPlayFrom(double seconds, int stayPaused, bool firstSample) = 0;
    virtual bool PostSeek(double seconds) = 0;
};
