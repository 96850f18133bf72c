#pragma once
// What the plain device's tests set inside it: that the capture effects cannot
// be made, as on a system that refuses them.

#include "media/device/direct_sound.h"

struct CVelDirectSoundTestAccess {
    static void SetEffectsRefused(CVelDirectSound& device, bool refused) {
        device.m_bEffectsRefused = refused;
    }
};
