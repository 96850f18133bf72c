#pragma once
// What the recorder's tests set inside it before Start: a shorter snapshot
// period, so that a test sees the recovery files change in turn, and an
// optimiser of their own in place of the rewrite with the index in front.

#include <chrono>
#include <utility>

#include "recorder/vel_mp4_recorder.h"

struct CVelMP4RecorderTestAccess {
    static void SetSnapshotPeriod(CVelMP4Recorder& recorder, std::chrono::milliseconds period) {
        recorder.m_snapshotPeriod = period;
    }
    static void SetOptimiser(CVelMP4Recorder& recorder, CVelMP4Recorder::Optimiser optimiser) {
        recorder.m_optimiser = std::move(optimiser);
    }
};
