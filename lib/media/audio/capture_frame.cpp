// Captured frames entering the session. This is the entry alone: a captured
// frame is kept for the loopback of the microphone test and goes no further, so
// nothing is encoded yet.

#include "media/audio/vel_audio_session.h"

void ProcessCaptureFrame(int bytes, CVelAudioSession* session, uint8_t* samples) {
    if (!session || !samples || bytes <= 0 || session->IsLegacyDeviceMode()) return;
    session->KeepLoopbackFrame(samples, bytes);
}
