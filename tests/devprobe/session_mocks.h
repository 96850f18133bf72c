/*
 * Replaces the audio and video sessions with classes whose calls a case can expect, count and
 * answer through gmock. The methods have no behaviour of their own: a call goes to the matching
 * expectation or ON_CALL action, and without one it returns the default of its type, false or 0,
 * and leaves output arguments untouched. Expectations have to be set before the code under test
 * makes its calls, and they are verified when the mock is destroyed. A mock that outlives its case
 * is therefore checked too late.
 */
#pragma once
// gmock sessions of the media engine, for the cases that need the device
// logic's exact calls.

#include <gmock/gmock.h>

#include <vector>

#include "media/audio/audio_session.h"
#include "media/video_session/video_session.h"

namespace devprobe_test {

// Each method carries override, so a signature that changes in the interface stops the build here
// instead of leaving a separate function that nobody calls. A new pure virtual method there needs
// a line here too, or the class is abstract and cannot be created.
class MockAudioSession : public IVelAudioSession {
public:
    // Three bools are followed by eight ints, so the compiler does not notice two swapped numbers
    // in an expectation. Without an action the result is false, which callers see as a failed
    // Init.
    MOCK_METHOD(bool, Init, (bool, bool, bool, int, int, int, int, int, int, int, int), (override));
    // To report devices, an action must fill the arguments as well as the result, for example
    // DoAll(SetArgPointee<0>(1), Return(true)). With Return(true) alone the caller reads whatever
    // its own variables held.
    MOCK_METHOD(bool, GetCaptureDevices, (short*, AudioDeviceInfo*), (override));
    MOCK_METHOD(bool, GetPlaybackDevices, (short*, AudioDeviceInfo*), (override));
    MOCK_METHOD(void, SetTestMode, (bool), (override));
    // A plain pointer in an expectation compares addresses. To check the device itself, use
    // Pointee, or copy the structure in an action, since gmock keeps no copy of what a pointer
    // refers to.
    MOCK_METHOD(bool, Start, (const AudioDeviceInfo*, const AudioDeviceInfo*, bool, bool),
                (override));
    MOCK_METHOD(bool, Stop, (), (override));
    // Text needs StrEq here, because a bare literal would be compared by address.
    MOCK_METHOD(bool, PlayTestSound, (const char*), (override));
    MOCK_METHOD(bool, StopTestSound, (), (override));
    MOCK_METHOD(void, SetPlaybackMuted, (bool), (override));
    // Setters and getters are not linked: this stays false after SetPlaybackMuted(true) unless the
    // case supplies the answer.
    MOCK_METHOD(bool, IsPlaybackMuted, (), (override));
    MOCK_METHOD(bool, IsEchoSuppression, (), (override));
    MOCK_METHOD(bool, IsGainControl, (), (override));
    MOCK_METHOD(bool, GetSpareFlag, (), (override));
    MOCK_METHOD(bool, SetCodec, (int), (override));
    MOCK_METHOD(int, GetCodec, (), (override));
    MOCK_METHOD(bool, SwitchCodec, (int), (override));
    MOCK_METHOD(int, GetReservedValue, (), (override));
    MOCK_METHOD(bool, AddStream, (uint16_t, int, const uint8_t*, int), (override));
    MOCK_METHOD(bool, RemoveStream, (uint16_t), (override));
    MOCK_METHOD(bool, RemoveAllStreams, (), (override));
    MOCK_METHOD(void, ReceiveStreamData, (uint16_t, const uint8_t*, int), (override));
    MOCK_METHOD(bool, SetStreamCodec, (uint16_t, int), (override));
    // The sink and event pointers are not kept or called. A case that wants a callback saves the
    // pointer with SaveArg<0> and calls it itself.
    MOCK_METHOD(void, SetEncodedDataSink, (EncodedAudioSink*), (override));
    MOCK_METHOD(void, SetVolumeEvent, (IVelAudioSessionVolumeEvent*), (override));
    MOCK_METHOD(void, SetTestEvent, (IVelAudioSessionTestEvent*), (override));
    MOCK_METHOD(void, SetOutputTestEvent, (IVelAudioSessionOutputTestEvent*), (override));
    MOCK_METHOD(void, OpenVolumePanel, (const AudioDeviceInfo*, bool), (override));
    MOCK_METHOD(void, SendToEncodedDataSink, (const uint8_t*, int, int), (override));
    MOCK_METHOD(bool, OpenVolumeControl, (const char*, const char*, int), (override));
    MOCK_METHOD(bool, HasPlaybackVolume, (), (override));
    MOCK_METHOD(bool, HasCaptureVolume, (), (override));
    MOCK_METHOD(bool, IsStarted, (), (override));
    MOCK_METHOD(void, SetPlaybackVolume, (int), (override));
    // With no return value, SetArgPointee<0> is the way to hand a volume back.
    MOCK_METHOD(void, GetPlaybackVolume, (short*), (override));
    // The argument is a char, so an expected 1 and an expected '1', which is 49, are different
    // calls.
    MOCK_METHOD(void, SetPlaybackMute, (char), (override));
    MOCK_METHOD(void, GetPlaybackMute, (char*), (override));
    MOCK_METHOD(void, SetCaptureVolume, (int), (override));
    MOCK_METHOD(void, GetCaptureVolume, (short*), (override));
    MOCK_METHOD(void, SetCaptureMute, (char), (override));
    MOCK_METHOD(void, GetCaptureMute, (char*), (override));
    MOCK_METHOD(void, SetMixerEvent, (IVelAudioMixerEvent*), (override));
    MOCK_METHOD(bool, StopPlayback, (), (override));
    MOCK_METHOD(bool, StopCapture, (), (override));
    // Plain float values are compared exactly; computed ones call for FloatEq or FloatNear.
    MOCK_METHOD(void, SetAudioTuning, (float, float, int, float), (override));
    MOCK_METHOD(void, GetAudioTuning, (float*, float*, int*, float*), (override));
    MOCK_METHOD(bool, EnableRawAudio, (bool, RawAudioListener*), (override));
    // Calls are accepted in whatever order they come unless the case puts its expectations in an
    // InSequence.
    MOCK_METHOD(bool, StartRawAudio, (), (override));
    MOCK_METHOD(bool, StopRawAudio, (), (override));
    MOCK_METHOD(void, EndRawAudio, (), (override));
    MOCK_METHOD(void, BeginRawAudio, (), (override));
    MOCK_METHOD(void, SetRawAudioHold, (bool), (override));
    MOCK_METHOD(void, SetLegacyDeviceMode, (bool), (override));
    MOCK_METHOD(void, SetSilenceSubstitute, (bool), (override));
};

// A call without an expectation passes with a warning on the plain mock; NiceMock silences it and
// StrictMock turns it into a failure.
class MockVideoSession : public IVelVideoSession {
public:
    MOCK_METHOD(bool, Init, (), (override));
    MOCK_METHOD(void, SetReleaseRenderRegistry, (bool), (override));
    MOCK_METHOD(int, GetLastError, (), (override));
    MOCK_METHOD(void, SetDisplayFormat, (int), (override));
    // The first argument is a reference, so SetArgReferee<0> fills it, not SetArgPointee.
    MOCK_METHOD(bool, GetDevices, (uint16_t&, VideoDeviceInfo*), (override));
    MOCK_METHOD(bool, GetCaptureSizes, (VideoDeviceInfo*, std::vector<VideoSize>&, bool),
                (override));
    MOCK_METHOD(void, SetEventSink, (IVelVideoSessionEvent*), (override));
    MOCK_METHOD(void, SetFrameSink, (IVelVideoSessionFrameEvent*), (override));
    // An expectation that names the method without an argument list accepts all fourteen
    // arguments, which spares a row of wildcards.
    MOCK_METHOD(bool, StartLocalVideo,
                (int16_t, int16_t, VideoDeviceInfo*, VideoSize*, int, int, int, wxWindow*, int,
                 bool, int, int, bool, int),
                (override));
    MOCK_METHOD(bool, StopLocalVideo, (int16_t, int16_t), (override));
    MOCK_METHOD(bool, StopAllLocalVideo, (), (override));
    MOCK_METHOD(bool, PauseLocalVideo, (int16_t, int16_t), (override));
    MOCK_METHOD(bool, ResumeLocalVideo, (int16_t, int16_t), (override));
    MOCK_METHOD(void, SetLocalVideoId, (int16_t), (override));
    MOCK_METHOD(bool, Reserved1, (int, int), (override));
    MOCK_METHOD(bool, IsHardwareEncoding, (int16_t, int16_t), (override));
    MOCK_METHOD(bool, ShowCaptureFilterPage, (int16_t, int16_t, VideoDeviceInfo*, wxWindow*),
                (override));
    MOCK_METHOD(bool, ShowCrossbarPage, (int16_t, int16_t, VideoDeviceInfo*, wxWindow*),
                (override));
    // Argument positions differ from StartLocalVideo: there is no window, and the only bool has
    // index 8, where StartLocalVideo has bools at 9 and 12. Index-based actions cannot be shared
    // between the two.
    MOCK_METHOD(bool, ReconfigureLocalVideo,
                (int16_t, int16_t, VideoDeviceInfo*, VideoSize*, int, int, int, int, bool, int, int,
                 int),
                (override));
    MOCK_METHOD(int, Reserved2, (int, int), (override));
    MOCK_METHOD(bool, AddRemoteVideo, (int16_t, int16_t, int, int, int, bool, int, int),
                (override));
    MOCK_METHOD(bool, RemoveVideo, (int16_t, int16_t), (override));
    MOCK_METHOD(bool, RemoveAllRemoteVideo, (), (override));
    // Answers false even after AddRemoteVideo, as no stream is recorded.
    MOCK_METHOD(bool, HasVideo, (int16_t, int16_t), (override));
    MOCK_METHOD(bool, IsHardwareDecoding, (int16_t, int16_t), (override));
    MOCK_METHOD(void, DeliverRemoteFrame, (int16_t, int16_t, const uint8_t*, int, int, int, int),
                (override));
    MOCK_METHOD(void, Reserved3, (int), (override));
    MOCK_METHOD(bool, Reserved4, (int), (override));
    MOCK_METHOD(uint16_t, GetDisplayedStreamCount, (), (override));
    MOCK_METHOD(bool, Reserved5, (int), (override));
    MOCK_METHOD(void, SetVideoBlank, (int16_t, int16_t, bool, int), (override));
    MOCK_METHOD(bool, SetVideoWindow, (int16_t, int16_t, wxWindow*), (override));
    MOCK_METHOD(void, ShowVideo, (int16_t, int16_t), (override));
    MOCK_METHOD(void, HideVideo, (int16_t, int16_t), (override));
    MOCK_METHOD(bool, Reserved6, (int), (override));
    MOCK_METHOD(void, PostEncodedFrame, (int16_t, int16_t, const uint8_t*, int, int, int, int),
                (override));
    MOCK_METHOD(void, SetStreamListener, (IVelVideoSessionStreamEvent*), (override));
    MOCK_METHOD(void, SetPreferredCaptureSize, (bool, int, int), (override));
    MOCK_METHOD(void, SetRendererType, (int), (override));
    MOCK_METHOD(bool, ClearCaption, (int16_t, int16_t), (override));
    MOCK_METHOD(bool, SetCaption,
                (int16_t, int16_t, const char*, bool, const uint8_t*, const uint8_t*, int),
                (override));
    MOCK_METHOD(void, SetPreferredFormat, (bool, int), (override));
    MOCK_METHOD(void, SetStretchVideo, (bool), (override));
};

}  // namespace devprobe_test
