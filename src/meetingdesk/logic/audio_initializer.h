#pragma once
// Opens the local microphone and loudspeaker through the engine's media
// interface when the conference is entered or the local audio starts again:
// the configured devices while they are still listed, otherwise the ones the
// engine marks as default, then the audio tuning. Built on the stack for one
// call; GUI thread only.

#include <wx/string.h>

#include "conference_engine/engine_records.h"

class IConferenceMedia;

// Copies a text into a device record's area, at most 511 units and a zero.
void CopyDeviceText(char16_t (&area)[512], const wxString& text);

class AudioInitializer {
public:
    AudioInitializer() = default;
    virtual ~AudioInitializer() = default;

    // The engine's final audio state; false without a media interface or
    // when no microphone could be opened.
    bool Init();

    // The first device of the list with the default mark; false when the list
    // cannot be read, is empty or has none.
    bool PickDefaultCaptureDevice(DeviceInfoRecord* out);
    bool PickDefaultPlaybackDevice(DeviceInfoRecord* out);
    // Whether the list of kind (0 capture, 1 playback) holds a device of the
    // record's id and name, both compared with case.
    bool FindDevice(int kind, const DeviceInfoRecord& record);
    bool ApplyCaptureDevice(IConferenceMedia* media);
    bool ApplyPlaybackDevice(IConferenceMedia* media);

    // A zeroed record with the texts, each cut to 511 characters.
    static DeviceInfoRecord MakeRecord(const wxString& id, const wxString& name);

private:
    bool PickDefault(int kind, DeviceInfoRecord* out);
};
