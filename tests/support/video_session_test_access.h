#pragma once
// What the video session's tests read inside the session, its box and its
// local captures: the parts behind the pictures, the size and format a camera
// was opened at, and what a renderer was last handed. The session's and the
// box's readers take the lock that guards what they read.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/video_session/vel_video_session.h"
#include "media/video_session/video_session_box.h"
#include "media/video_session/video_session_local.h"

struct CVelVideoSessionTestAccess {
    static CVelVideoSessionBox* Box(const CVelVideoSession& session) {
        return session.m_pBox.get();
    }
    static IVelVideoSessionDeviceManager* DeviceManager(const CVelVideoSession& session) {
        return session.m_pDeviceManager.get();
    }
    static size_t LocalCaptureCount(CVelVideoSession& session) {
        std::lock_guard<std::mutex> hold(session.m_captureLock);
        return session.m_captures.size();
    }
    // The capture of a key, null when none runs; the pointer stays valid until it is stopped.
    static CVelVideoSessionLocalManager* LocalCapture(CVelVideoSession& session, int16_t id,
                                                      int16_t subId) {
        std::lock_guard<std::mutex> hold(session.m_captureLock);
        auto it = session.FindCaptureLocked(id, subId);
        return it == session.m_captures.end() ? nullptr : it->get();
    }
};

struct CVelVideoSessionBoxTestAccess {
    static int StreamCount(CVelVideoSessionBox& box) {
        std::lock_guard<std::mutex> hold(box.m_lock);
        return int(box.m_streams.size());
    }
    static IVideoRenderBase* RendererOf(CVelVideoSessionBox& box, int16_t id, int16_t subId) {
        return box.RendererOf(id, subId);
    }
    static CVideoDecoder* DecoderOf(CVelVideoSessionBox& box, int16_t id, int16_t subId) {
        return box.DecoderOf(id, subId);
    }
    // A copy of the stream's last picture as handed to its renderer, with its
    // format and size; false when it has none.
    static bool CopyPicture(CVelVideoSessionBox& box, int16_t id, int16_t subId,
                            std::vector<uint8_t>& picture, int& format, int& width, int& height) {
        return box.CopyPicture(id, subId, picture, format, width, height);
    }
    static int DisplayFormat(CVelVideoSessionBox& box) {
        std::lock_guard<std::mutex> hold(box.m_lock);
        return box.m_nDisplayFormat;
    }
    static int RendererType(const CVelVideoSessionBox& box) { return box.m_nRendererType; }
    // The size of the buffer streams without a window decode into.
    static int64_t ScratchSize(CVelVideoSessionBox& box) {
        std::lock_guard<std::mutex> hold(box.m_scratchLock);
        return int64_t(box.m_scratch.size());
    }
};

struct CVelVideoSessionLocalManagerTestAccess {
    static int GetState(const CVelVideoSessionLocalManager& capture) { return capture.m_nState; }
    static bool ScalesDown(const CVelVideoSessionLocalManager& capture) {
        return capture.m_bScaleDown;
    }
    static int Width(const CVelVideoSessionLocalManager& capture) { return capture.m_nWidth; }
    static int Height(const CVelVideoSessionLocalManager& capture) { return capture.m_nHeight; }
    static int CaptureFormat(const CVelVideoSessionLocalManager& capture) {
        return capture.m_nCaptureFormat;
    }
    static int EncoderInputFormat(const CVelVideoSessionLocalManager& capture) {
        return capture.EncoderInputFormat();
    }
    static IVelVideoSessionCaptureManager* CaptureManager(
        const CVelVideoSessionLocalManager& capture) {
        return capture.m_pCaptureManager.get();
    }
};
