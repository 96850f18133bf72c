#pragma once
// How large, how fast and how richly the cameras, the second video and the
// shared screen are encoded: tables per layout and quality tier, the quality
// ladder that fits a size to the device and to the bandwidth cap, and the
// engine calls that apply the result. Built on the stack for one call
// sequence; GUI thread only.
//
// Two packings of a size are used: the mode packing (width << 16 | height),
// which the tables return and the engine's layout record carries, and the
// capture packing (width | height << 16), which devices and the size cache use.

#include <cstdint>
#include <functional>
#include <vector>

#include "conference_engine/engine_records.h"

class ICmdArgs;
class FrameModel;

class ConfCommandDistributor {
public:
    ConfCommandDistributor() = default;
    virtual ~ConfCommandDistributor() = default;

    static constexpr int32_t ModeSize(int width, int height) { return (width << 16) | height; }
    static constexpr int32_t CaptureSize(int width, int height) { return width | (height << 16); }
    static int SizeWidth(int32_t capture) { return capture & 0xFFFF; }
    static int SizeHeight(int32_t capture) {
        return (static_cast<uint32_t>(capture) >> 16) & 0xFFFF;
    }
    static int32_t SwapPacking(int32_t size) {
        const uint32_t value = static_cast<uint32_t>(size);
        return static_cast<int32_t>((value << 16) | (value >> 16));
    }

    static int GetLayoutCellCount(int layoutId);

    // The camera size for a layout at a tier (mode packing).
    int32_t GetVideoMode(int layoutId, int tier);
    int32_t Get640x480VideoMode(int layoutId);
    int32_t Get800x600VideoMode(int layoutId);
    int32_t Get960x720VideoMode(int layoutId);
    int32_t Get1280x720VideoMode(int layoutId);
    int32_t Get1920x1080VideoMode(int layoutId);

    int GetVideoBps(int layoutId, int tier);
    int Get640x480VideoBps(int layoutId);
    int Get800x600VideoBps(int layoutId);
    int Get960x720VideoBps(int layoutId);
    int Get1280x720VideoBps(int layoutId);
    int Get1920x1080VideoBps(int layoutId);

    // size in capture packing.
    int GetFrameRateForSize(const int32_t* size, int kbps);
    int32_t Get5Plus1ViewMaxVideoSize(int tier);

    static bool IsLayoutAllowed(int layoutId, int tier);
    static int ClampSharedLayout(int layoutId, int tier);
    // A slide layout id, or any engine layout number 2-14.
    static bool IsSlideLayout(int layoutOrEngineNumber);
    static int ToEngineLayout(int layoutId);
    static int ToLayoutId(int engineNumber);

    // In/out size (capture packing), kbps and fps.
    bool FitVideoSize(int32_t* size, int* kbps, int* fps);
    void LimitVideoSize(int32_t* size, int* kbps, int* fps);

    bool SetChannelVideoParams(int channel, int32_t size, int kbps, int fps);
    bool RefreshSupportedSizes(int channel);
    bool SnapToSupportedSize(int32_t* size, DeviceInfoRecord* device);
    void ApplyConfiguredVideoSize(DeviceInfoRecord* device);
    static void ResetSizeCache();
    static bool FillSizeCache(const std::vector<uint32_t>& sizes);
    static const std::vector<uint32_t>& GetSizeCache();
    bool IsVideoWindowOpen(int userId, int channel);
    void PushVideoSize(const int32_t* size);
    int RaiseBitRate(int kbps);

    // The layout's video parameters for everybody, sent by the presenter (in
    // Boss/Secretary mode also by the boss); true for anyone else without a
    // call. The argument carries the layout id.
    bool ApplyUserVideoParams(ICmdArgs* args);
    // Where the local capture size goes when the layout changes (the frame
    // model's view change); none: nowhere.
    using ViewVideoHandler = std::function<void(int32_t captureSize)>;
    static void SetViewVideoHandler(ViewVideoHandler handler);

    // Stores the mode, tells the engine and the video panel model; false always.
    bool ChangeConfMode(ICmdArgs* args);

    // Second-video parameters of the slide layouts (size in capture packing).
    // secondVideoSourceEmpty: the frame's second-video source has no name.
    bool GetSlideLayoutVideoParams(int layoutId, int tier, int32_t* size, int* kbps, int* fps,
                                   bool secondVideoSourceEmpty = true);
    void GetCurrentSlideLayoutVideoParams(int32_t* size, int* kbps, int* fps);
    bool SetScreenShareVideoSize(int layoutOrEngineNumber);
    bool GetScreenShareVideoDetail(int tier, int* kbps, int* fps);
    // appBarKind1: the frame shows the app bar of kind 1.
    bool GetScreenShareParamsForLayout(int layoutId, int tier, int* kbps, int* fps,
                                       bool appBarKind1 = false);
    // The local application share follows a slide layout (engine numbers 2-5
    // and 14; false otherwise): its capture area and encoded size from the
    // frame model's share rectangle, its rate from the layout's table; the
    // engine is told (and a debug line written) only while the share is the
    // local user's.
    bool ChangeAppShareEncodeParams(FrameModel* frameModel, int layout);

    struct Rung {
        int width;
        int height;
        int kbps;
        int fps;
    };
    static constexpr int kRungCount = 8;
    // The ladder as it stands with the session's HD mode.
    Rung GetRung(int index) const;

private:
    bool TwoOrFewerUsers();
    int32_t AssertDefault(const char* table, int32_t value);
    // The size and bit-rate tables' cells; `table` names the table in the assertion of a
    // layout it has no row for (null: no assertion).
    int32_t TableSize(int layoutId, int tier, const char* table);
    int TableBps(int layoutId, int tier, const char* table);
    bool ZelSession() const;
    // The frame model plays no media file as its second video.
    bool SecondVideoSourceEmpty() const;
    int CappedBps();
    void GetZELWindowShareParams(int layoutId, int* kbps, int* fps);
    void GetZELShareParams(int layoutId, int* kbps, int* fps);
    // Both from one ladder: a window's share or the screen's.
    void GetZELShareRung(int layoutId, bool window, int* kbps, int* fps);
    void GetWindowShareParams(int tier, int* kbps, int* fps);
};
