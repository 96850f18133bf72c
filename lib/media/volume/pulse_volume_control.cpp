/*
 * Reads and sets the volume and mute of PulseAudio sinks and sources, addressed by name. Open
 * chooses a device for a line and stores its name; the getters and setters then query the server
 * through Read each time, so no level is cached. Requests are sent under the connection's lock,
 * and the callbacks signal the mainloop to wake the thread that waits for the answer. Callers use
 * a scale of 0 to 100, which two functions convert to and from PulseAudio's units.
 */
#include "media/volume/pulse_volume_control.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/device/audio_backend_pulse.h"
#include "media/device/media_object_sound.h"
#include "media/device/pulse_connection.h"
#include "platform/core/log.h"

namespace {

// One device's volume and mute, as the server reports it.
struct InfoReply {
    // The callback gets a single data pointer, so the reply carries the loop it has to signal.
    pa_threaded_mainloop* loop;
    int channels = 1;
    int volume = -1;
    int mute = -1;
    bool found = false;
};

// Serves sinks and sources alike, as both info types have the volume and mute fields used here.
// PulseAudio calls it with eol 0 for a record and with a nonzero eol and no record at the end or
// on an error. An unknown name therefore leaves found false, and the signal is sent in each case
// so that the waiter wakes.
template <typename Info>
void TakeInfo(pa_context*, const Info* info, int eol, void* data) {
    auto* reply = static_cast<InfoReply*>(data);
    if (eol == 0 && info) {
        reply->found = true;
        reply->channels = info->volume.channels;
        // The channels are averaged into one figure: left at 40 and right at 60 read as 50.
        reply->volume = VolumeFromPulse(pa_cvolume_avg(&info->volume));
        reply->mute = info->mute ? 1 : 0;
    }
    pa_threaded_mainloop_signal(reply->loop, 0);
}

// The set requests return no data, so their data pointer is the loop itself.
void Done(pa_context*, int, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

}  // namespace

// Out-of-range input is clamped, so 150 gives PA_VOLUME_NORM, which is 65536. Rounding keeps the
// round trip exact: 33 becomes 21627, which VolumeFromPulse turns back into 33.
unsigned VolumeToPulse(int volume) {
    return unsigned(std::lround(double(std::clamp(volume, 0, 100)) * PA_VOLUME_NORM / 100.0));
}

// Not clamped: a device amplified to 98304 reads as 150.
int VolumeFromPulse(unsigned volume) {
    return int(std::lround(double(volume) * 100.0 / PA_VOLUME_NORM));
}

CVistaOrLaterVolumeControl::CVistaOrLaterVolumeControl(const char* captureName,
                                                       std::shared_ptr<CPulseConnection> connection)
    : m_pConnection(std::move(connection)), m_captureName(captureName ? captureName : "") {
    // A caller can share its connection; otherwise one is made here. It may still be null
    // afterwards, which Find and Read check for.
    if (!m_pConnection) m_pConnection = CPulseConnection::Connect();
}

CVistaOrLaterVolumeControl::~CVistaOrLaterVolumeControl() = default;

// Stores the id of the first device whose description matches, or else of the default one. A
// failed enumeration leaves the earlier choice in place, while a list with neither a match nor a
// default stores an empty name and returns false.
bool CVistaOrLaterVolumeControl::Find(int line, const std::string& wanted) {
    if (!m_pConnection) return false;
    const bool capture = line == kCaptureLine;
    std::vector<AudioEndpoint> devices;
    CPulseAudioBackend backend(m_pConnection);
    if (!backend.Enumerate(capture ? AudioDirection::kCapture : AudioDirection::kPlayback,
                           &devices))
        return false;
    std::string chosen;
    for (const AudioEndpoint& device : devices) {
        if (DeviceNameMatches(device.description, wanted)) {
            chosen = device.id;
            break;
        }
    }
    for (const AudioEndpoint& device : devices) {
        if (chosen.empty() && device.isDefault)
            chosen = device.id;  // no name, or none matched: the default
    }
    (capture ? m_source : m_sink) = chosen;
    return !chosen.empty();
}

// Playback and capture keep separate choices, so opening one line leaves the other as it was.
bool CVistaOrLaterVolumeControl::Open(int line) {
    switch (line) {
        case kPlaybackLine:
            return Find(line, m_playbackName);
        case kCaptureLine:
            return Find(line, m_captureName);
        default:
            return false;  // no wave-output line here
    }
}

CVistaOrLaterVolumeControl::DeviceState CVistaOrLaterVolumeControl::Read(int line) {
    DeviceState state;
    const std::string& name = DeviceName(line);
    if (!m_pConnection || name.empty() || (line != kPlaybackLine && line != kCaptureLine))
        return state;
    CPulseConnection& c = *m_pConnection;
    CPulseConnection::Lock lock(c);
    // The answer is written into this local by a callback, so the lock is held from the request
    // until the fields are copied out.
    InfoReply reply{c.Loop()};
    pa_operation* op = line == kCaptureLine
                           ? pa_context_get_source_info_by_name(c.Context(), name.c_str(),
                                                                TakeInfo<pa_source_info>, &reply)
                           : pa_context_get_sink_info_by_name(c.Context(), name.c_str(),
                                                              TakeInfo<pa_sink_info>, &reply);
    if (!c.Finish(op) || !reply.found) return state;
    state.found = true;
    // SetVolume passes this count to pa_cvolume_set, which needs at least one channel.
    state.channels = std::max(reply.channels, 1);
    state.volume = reply.volume;
    state.mute = reply.mute;
    return state;
}

void CVistaOrLaterVolumeControl::SetVolume(int volume, int line) {
    // Read takes and releases the lock itself, so it runs before the lock below. A found device
    // also proves that m_pConnection is not null.
    const DeviceState state = Read(line);
    if (!state.found) return;
    pa_cvolume levels;
    // Every channel gets the same level: a stereo device at 30 and 70 set to 50 ends at 50 on both
    // sides.
    pa_cvolume_set(&levels, unsigned(state.channels), VolumeToPulse(volume));
    CPulseConnection& c = *m_pConnection;
    CPulseConnection::Lock lock(c);
    const std::string& name = DeviceName(line);
    pa_operation* op = line == kCaptureLine
                           ? pa_context_set_source_volume_by_name(c.Context(), name.c_str(),
                                                                  &levels, Done, c.Loop())
                           : pa_context_set_sink_volume_by_name(c.Context(), name.c_str(), &levels,
                                                                Done, c.Loop());
    if (!c.Finish(op))
        V7_LOG_WARN("volume control", "PulseAudio did not take the volume of %s", name.c_str());
}

void CVistaOrLaterVolumeControl::GetVolume(short* volume, int line) {
    if (!volume) return;
    // The caller gets -1 when the device could not be read, which keeps that case apart from a
    // volume of 0.
    const DeviceState state = Read(line);
    *volume = short(state.found ? state.volume : -1);
}

void CVistaOrLaterVolumeControl::SetMute(char mute, int line) {
    // Only found matters here; the current mute state is not compared, so the request is sent even
    // if nothing changes.
    const DeviceState state = Read(line);
    if (!state.found) return;
    CPulseConnection& c = *m_pConnection;
    CPulseConnection::Lock lock(c);
    const std::string& name = DeviceName(line);
    pa_operation* op = line == kCaptureLine
                           ? pa_context_set_source_mute_by_name(c.Context(), name.c_str(),
                                                                mute != 0, Done, c.Loop())
                           : pa_context_set_sink_mute_by_name(c.Context(), name.c_str(), mute != 0,
                                                              Done, c.Loop());
    if (!c.Finish(op))
        V7_LOG_WARN("volume control", "PulseAudio did not take the mute of %s", name.c_str());
}

void CVistaOrLaterVolumeControl::GetMute(char* mute, int line) {
    if (!mute) return;
    // Gives 1 for muted, 0 for not muted and -1 when the device could not be read.
    const DeviceState state = Read(line);
    *mute = char(state.found ? state.mute : -1);
}
