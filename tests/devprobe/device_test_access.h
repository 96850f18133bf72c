#pragma once
// What the wizard's tests reach inside its logic for: the input session and the
// receiver of its level reports (a test puts a tap between them), the preview's
// video session, whether it holds the test sound for playing, and every meter
// value as it is set (the meter shows only the last).

#include <functional>
#include <utility>

#include "device_test.h"

struct CDeviceTestTestAccess {
    static IVelAudioSession* InputSession(const CDeviceTest& test) { return test.m_pInput; }
    static IVelAudioSessionVolumeEvent* InputVolumeEvent(const CDeviceTest& test) {
        return test.m_pInputVolumeEvent.get();
    }
    static IVelVideoSession* VideoSession(const CDeviceTest& test) { return test.m_pVideo; }
    // Whether the logic holds the test sound for playing (its button follows it).
    static bool TestSoundPlaying(const CDeviceTest& test) { return test.m_bTestSoundPlaying; }
    static void SetMeterObserver(CDeviceTest& test, std::function<void(int, int)> observer) {
        test.m_meterObserver = std::move(observer);
    }
};
