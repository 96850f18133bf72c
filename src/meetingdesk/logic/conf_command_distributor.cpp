/*
 * Turns a screen layout and a quality tier (0 to 4) into sizes, bit rates and frame rates for the
 * camera and the shares, and hands them to the engine. Fixed tables give the wanted values; for a
 * channel they are then fitted to the device's capture sizes, limited by the session's maximum
 * speed and sent. ApplyUserVideoParams fills one parameter block for a layout and then adjusts the
 * shares that are running. Sizes come in two packings, ModeSize in the layout tables and
 * CaptureSize in the device list, and SwapPacking converts between them. The size cache is shared,
 * so it has to be filled before a fit.
 */
#include "logic/conf_command_distributor.h"

#include <wx/debug.h>
#include <wx/display.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "logic/core/conf_config.h"
#include "platform/core/debug_trace.h"
#include "logic/cmd_args.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_events.h"
#include "logic/frame_model.h"
#include "logic/screen_share.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"

namespace {

constexpr int32_t M(int width, int height) {
    // The layout tables hold sizes in this packing; one of them must go through SwapPacking before
    // it is compared with a CaptureSize value.
    return ConfCommandDistributor::ModeSize(width, height);
}

const int32_t k320 = M(320, 240);
const int32_t k240 = M(240, 180);
const int32_t k480 = M(480, 360);
const int32_t k640 = M(640, 480);
const int32_t k800 = M(800, 600);
const int32_t k960 = M(960, 720);
const int32_t k1280 = M(1280, 720);
const int32_t k1920 = M(1920, 1080);

// Width, height, kbps and fps, from the largest size down, with bit rates falling as well.
// FitVideoSize, LimitVideoSize and SnapToSupportedSize walk from index 0 and rely on this order to
// meet the highest rung first.
constexpr ConfCommandDistributor::Rung kLadder[ConfCommandDistributor::kRungCount] = {
    {1920, 1080, 2048, 15}, {1280, 720, 1024, 15}, {960, 720, 768, 15}, {800, 600, 512, 15},
    {640, 480, 384, 15},    {480, 360, 256, 15},   {320, 240, 128, 15}, {240, 180, 64, 7},
};

// The camera's size and bit rate by layout (rows 10301 to 10313) and tier (columns 640x480,
// 800x600, 960x720, 1280x720, 1920x1080). "1 + N" (10312) has the row of "1 + 5" (10311): both
// show six cells. A cell with a second value gives the first to a room of two users or fewer
// and the second to a larger one.
struct TableCell {
    int32_t value;
    int32_t crowded = 0;  // 0: the value holds for every room
};
// Rows are found by subtraction, so both tables must keep their rows in id order without gaps:
// 10306 is row 5. Layout 10300 has a cell count below but no row.
constexpr int kFirstTableLayout = 10301;
constexpr int kTableTiers = 5;
using TableRow = std::array<TableCell, kTableTiers>;

// Read as row by layout, column by tier: 10305 at tier 3 is row 4, column 3, which is 1280x720. A
// change here usually needs the matching cell of kBpsTable changed too, since size and rate are
// looked up separately.
const TableRow kSizeTable[] = {
    /* 10301 */ {{{k320}, {k320}, {k320}, {k320}, {k320}}},
    /* 10302 */ {{{k240}, {k240}, {k240}, {k240}, {k480}}},
    /* 10303 */ {{{k320}, {k320}, {k320}, {k320}, {k320}}},
    /* 10304 */ {{{k320}, {k320}, {k480}, {k480}, {k800}}},
    /* 10305 */ {{{k640}, {k800}, {k960}, {k1280}, {k1920}}},
    /* 10306 */ {{{k320}, {k480}, {k640}, {k800}, {k960}}},
    /* 10307 */ {{{k240}, {k320}, {k320}, {k480}, {k800}}},
    /* 10308 */ {{{k320}, {k240}, {k240}, {k320}, {k320}}},
    /* 10309 */ {{{k320}, {k320}, {k320}, {k240}, {k320}}},
    /* 10310 */ {{{k320}, {k320}, {k320}, {k320}, {k240}}},
    /* 10311 */ {{{k320, k240}, {k480, k240}, {k640, k240}, {k640, k320}, {k480}}},
    /* 10312 */ {{{k320, k240}, {k480, k240}, {k640, k240}, {k640, k320}, {k480}}},
    /* 10313 */ {{{k240}, {k320}, {k320}, {k320}, {k480}}},
};

// 10305 at 1280x720 is 2048 in HD mode (Get1280x720VideoBps).
const TableRow kBpsTable[] = {
    /* 10301 */ {{{128}, {128}, {128}, {128}, {128}}},
    /* 10302 */ {{{64}, {64}, {64}, {64}, {256}}},
    /* 10303 */ {{{128}, {128}, {64}, {128}, {128}}},
    /* 10304 */ {{{128}, {128}, {256}, {256}, {512}}},
    /* 10305 */ {{{384}, {512}, {768}, {1024}, {2048}}},
    /* 10306 */ {{{128}, {256}, {384}, {512}, {768}}},
    /* 10307 */ {{{64}, {128}, {128}, {256}, {512}}},
    /* 10308 */ {{{64}, {64}, {64}, {128}, {128}}},
    /* 10309 */ {{{64}, {128}, {128}, {64}, {128}}},
    /* 10310 */ {{{64}, {128}, {128}, {64}, {64}}},
    /* 10311 */ {{{384, 64}, {512, 64}, {384, 64}, {384, 128}, {1024, 256}}},
    /* 10312 */ {{{384, 64}, {512, 64}, {384, 64}, {384, 128}, {1024, 256}}},
    /* 10313 */ {{{64}, {128}, {128}, {128}, {256}}},
};

// The column of a slide layout in the slide and share tables (10303, 10301, 10304, 10313,
// 10302); -1 for a layout that is not one.
int SlideLayoutColumn(int layoutId) {
    // The position in this array is the column index of the tables in GetSlideLayoutVideoParams
    // and GetScreenShareParamsForLayout, so the order must change in all three places together.
    constexpr int kColumns[] = {10303, 10301, 10304, 10313, 10302};
    for (int column = 0; column < 5; ++column)
        if (kColumns[column] == layoutId) return column;
    return -1;
}

// The table's cell for the layout and tier; null for a layout the table has no row of.
template <size_t Rows>
const TableCell* FindCell(const TableRow (&table)[Rows], int layoutId, int tier) {
    const int row = layoutId - kFirstTableLayout;
    // A layout below 10301 gives a negative row and is caught here with the rows past the end;
    // tier is checked too, as it comes from the configuration unchecked.
    if (row < 0 || row >= static_cast<int>(Rows) || tier < 0 || tier >= kTableTiers) return nullptr;
    return &table[row][static_cast<size_t>(tier)];
}

// The sizes the current capture device supports (capture packing); lives for
// the process, GUI thread only.
std::vector<uint32_t>& SizeCache() {
    // Made on first use and returned by reference, so callers clear and fill the one shared list
    // in place.
    static std::vector<uint32_t> cache;
    return cache;
}

meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}
meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

int32_t NativeModeSize(int tier) {
    // The tier's own size, whatever the layout. Tier 0 and values outside 1 to 4 both take the
    // default, 640x480.
    switch (tier) {
        case 1:
            return k800;
        case 2:
            return k960;
        case 3:
            return k1280;
        case 4:
            return k1920;
        default:
            return k640;
    }
}

bool Contains(const std::vector<uint32_t>& sizes, int32_t size) {
    // The list is unsigned while sizes travel as int32_t; the cast makes both sides the same type.
    // The size must be in the CaptureSize packing.
    return std::find(sizes.begin(), sizes.end(), static_cast<uint32_t>(size)) != sizes.end();
}

}  // namespace

// ---- Layouts ----------------------------------------------------------------

int ConfCommandDistributor::GetLayoutCellCount(int layoutId) {
    // 10303 has no video cells, so its 0 is a real answer and the same as that for an unknown
    // layout. 10311 and 10312 both count six.
    switch (layoutId) {
        case 10300:
            return 5;
        case 10301:
            return 1;
        case 10302:
            return 4;
        case 10303:
            return 0;
        case 10304:
            return 2;
        case 10305:
            return 1;
        case 10306:
            return 2;
        case 10307:
            return 4;
        case 10308:
            return 9;
        case 10309:
            return 16;
        case 10310:
            return 25;
        case 10311:
            return 6;
        case 10312:
            return 6;
        case 10313:
            return 3;
        default:
            return 0;
    }
}

bool ConfCommandDistributor::IsLayoutAllowed(int layoutId, int tier) {
    // The higher the tier, the more cells are allowed: 9 cells (10308) from tier 1 on, 16 cells
    // (10309) from tier 3 on. An unknown tier allows nothing.
    switch (tier) {
        case 0:
            return layoutId != 10308 && layoutId != 10309 && layoutId != 10310;
        case 1:
        case 2:
            return layoutId != 10309 && layoutId != 10310;
        case 3:
        case 4:
            return layoutId != 10310;
        default:
            return false;
    }
}

int ConfCommandDistributor::ClampSharedLayout(int layoutId, int tier) {
    // Replaces a layout with too many cells for the tier by the largest one that IsLayoutAllowed
    // accepts there: 10309 becomes 10307 (4 cells) at tier 0 and 10308 (9 cells) at tier 1 or 2.
    if (tier == 0 && layoutId >= 10308 && layoutId <= 10310) return 10307;
    if ((tier == 1 || tier == 2) && (layoutId == 10309 || layoutId == 10310)) return 10308;
    return layoutId;
}

bool ConfCommandDistributor::IsSlideLayout(int value) {
    // Accepts both number forms. The five layout ids are tested singly, while every engine number
    // from 2 to 14 passes, so a caller that needs a layout id must check the range as well.
    switch (value) {
        case 10301:
        case 10302:
        case 10303:
        case 10304:
        case 10313:
            return true;
        default:
            return value >= 2 && value <= 14;
    }
}

int ConfCommandDistributor::ToEngineLayout(int layoutId) {
    // A value outside the layout ids is returned as it is, so a number already in engine form can
    // be passed again without harm. The same holds for ToLayoutId in the other direction.
    if (layoutId < 10301 || layoutId > 10313) return layoutId;
    const int number = ConfUIModelMediator::Instance()->MapLayout(layoutId);
    // MapLayout answers 0 when it knows no partner; the input is then kept rather than turned into
    // 0.
    return number != 0 ? number : layoutId;
}

int ConfCommandDistributor::ToLayoutId(int engineNumber) {
    if (engineNumber < 2 || engineNumber > 14) return engineNumber;
    // The same MapLayout call serves both directions; the range of the argument tells which one is
    // meant.
    const int id = ConfUIModelMediator::Instance()->MapLayout(engineNumber);
    return id != 0 ? id : engineNumber;
}

// ---- Size and bit-rate tables ------------------------------------------------------

int32_t ConfCommandDistributor::AssertDefault(const char* table, int32_t value) {
    // Raises a wx assertion with the table's name as its message, where assertions are enabled;
    // the fallback value is returned either way.
    wxFAIL_COND_MSG_AT(0, "", __FILE__, __LINE__, table);
    return value;
}

bool ConfCommandDistributor::TwoOrFewerUsers() {
    UserCollection* users = UserCollection::Instance();
    // The collection is reloaded on each call so that the count is current. This makes the
    // question costlier than a table lookup, and TableSize and TableBps put it last in their
    // conditions.
    users->Reload();
    return users->GetUserCount() <= 2;
}

// The room is asked only where the cell depends on it. A layout without a row falls back, with
// an assertion naming the table where it has one.
int32_t ConfCommandDistributor::TableSize(int layoutId, int tier, const char* table) {
    const TableCell* cell = FindCell(kSizeTable, layoutId, tier);
    if (cell == nullptr) return table != nullptr ? AssertDefault(table, k320) : k320;
    // For 10311 at tier 1 the cell is {480x360, 240x180}: two users get 480x360, three get
    // 240x180. For a cell with one value crowded is 0, and the && stops before the users are
    // reloaded.
    return cell->crowded != 0 && !TwoOrFewerUsers() ? cell->crowded : cell->value;
}

int ConfCommandDistributor::TableBps(int layoutId, int tier, const char* table) {
    const TableCell* cell = FindCell(kBpsTable, layoutId, tier);
    if (cell == nullptr) return table != nullptr ? AssertDefault(table, 128) : 128;
    // The same rule as for sizes, with the room counted anew: 10311 at tier 1 gives 512 kbps for
    // two users and 64 for three.
    return cell->crowded != 0 && !TwoOrFewerUsers() ? cell->crowded : cell->value;
}

int32_t ConfCommandDistributor::GetVideoMode(int layoutId, int tier) {
    // With automatic size off, the tables are not used and the engine's present send size for
    // channel 0 is kept. It arrives in the other packing, so it is swapped to match what the
    // tables return.
    if (General().GetVideoAutoSize() == 0) {
        IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
        if (media == nullptr) return k320;
        return SwapPacking(static_cast<int32_t>(media->GetSendVideoSize(0)));
    }
    // Rotation mode 0 takes the size from the tier alone; only the other modes look at the layout.
    if (Session().GetVideoRotationMode() == 0) return NativeModeSize(tier);
    switch (tier) {
        case 0:
            return Get640x480VideoMode(layoutId);
        case 1:
            return Get800x600VideoMode(layoutId);
        case 2:
            return Get960x720VideoMode(layoutId);
        case 3:
            return Get1280x720VideoMode(layoutId);
        case 4:
            return Get1920x1080VideoMode(layoutId);
        default:
            return k320;
    }
}

int32_t ConfCommandDistributor::Get640x480VideoMode(int layoutId) {
    return TableSize(layoutId, 0, "ConfCommandDistributor::Get640x480VideoMode");
}

int32_t ConfCommandDistributor::Get800x600VideoMode(int layoutId) {
    return TableSize(layoutId, 1, "ConfCommandDistributor::Get800x600VideoMode");
}

int32_t ConfCommandDistributor::Get960x720VideoMode(int layoutId) {
    return TableSize(layoutId, 2, "ConfCommandDistributor::Get960x720VideoMode");
}

int32_t ConfCommandDistributor::Get1280x720VideoMode(int layoutId) {
    return TableSize(layoutId, 3, "ConfCommandDistributor::Get1280x720VideoMode");
}

int32_t ConfCommandDistributor::Get1920x1080VideoMode(int layoutId) {
    // No table name is passed, so a layout without a row falls back to 320x240 without an
    // assertion.
    return TableSize(layoutId, 4, nullptr);
}

int ConfCommandDistributor::GetVideoBps(int layoutId, int tier) {
    // Unlike GetVideoMode, this depends on neither the automatic size nor the rotation mode; the
    // rate comes from layout and tier even when the size was taken from the engine.
    switch (tier) {
        case 0:
            return Get640x480VideoBps(layoutId);
        case 1:
            return Get800x600VideoBps(layoutId);
        case 2:
            return Get960x720VideoBps(layoutId);
        case 3:
            return Get1280x720VideoBps(layoutId);
        case 4:
            return Get1920x1080VideoBps(layoutId);
        default:
            return 128;
    }
}

int ConfCommandDistributor::Get640x480VideoBps(int layoutId) {
    return TableBps(layoutId, 0, "ConfCommandDistributor::Get640x480VideoBps");
}

int ConfCommandDistributor::Get800x600VideoBps(int layoutId) {
    return TableBps(layoutId, 1, "ConfCommandDistributor::Get800x600VideoBps");
}

int ConfCommandDistributor::Get960x720VideoBps(int layoutId) {
    return TableBps(layoutId, 2, "ConfCommandDistributor::Get960x720VideoBps");
}

int ConfCommandDistributor::Get1280x720VideoBps(int layoutId) {
    // Must come before the lookup, as the table has 1024 for this cell. The two values match the
    // rung for 1280x720 in GetRung, with and without HD mode.
    if (layoutId == 10305 && Session().GetHDMode() != 0) return 2048;
    return TableBps(layoutId, 3, nullptr);
}

int ConfCommandDistributor::Get1920x1080VideoBps(int layoutId) {
    return TableBps(layoutId, 4, nullptr);
}

int ConfCommandDistributor::GetFrameRateForSize(const int32_t* size, int kbps) {
    if (size == nullptr) return 15;
    // The size is expected in the CaptureSize packing; a table value must be swapped first, as
    // ApplyUserVideoParams does. Only the two largest sizes react to HD mode.
    if (*size == CaptureSize(1920, 1080) || *size == CaptureSize(1280, 720)) {
        return Session().GetHDMode() != 0 ? 30 : 15;
    }
    // Both conditions must hold: 240x180 at 64 kbps gets 7 pictures per second, the same size at
    // 128 kbps gets 15.
    if (*size == CaptureSize(240, 180) && kbps == 64) return 7;
    return 15;
}

int32_t ConfCommandDistributor::Get5Plus1ViewMaxVideoSize(int tier) {
    // The first two choices are those of GetVideoMode; only after them does the tier decide, with
    // 10311's single large cell in place of a layout argument.
    if (General().GetVideoAutoSize() == 0) {
        IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
        if (media == nullptr) return k320;
        return SwapPacking(static_cast<int32_t>(media->GetSendVideoSize(0)));
    }
    if (Session().GetVideoRotationMode() == 0) return NativeModeSize(tier);
    switch (tier) {
        case 0:
            return k320;
        case 1:
            return k480;
        case 2:
        case 3:
            return k640;
        case 4:
            return k960;
        default:
            return AssertDefault("ConfCommandDistributor::Get5Plus1ViewMaxVideoSize", k320);
    }
}

// ---- The quality ladder -----------------------------------------------------------------

ConfCommandDistributor::Rung ConfCommandDistributor::GetRung(int index) const {
    // The index is clamped, so index 8 gives the lowest rung and a negative one the highest. The
    // rung is a copy, which lets the HD values below be set without touching the ladder.
    Rung rung = kLadder[std::clamp(index, 0, kRungCount - 1)];
    // HD mode lifts 1920x1080 and 1280x720 alike to 2048 kbps and 30 fps; the rungs below keep
    // their values. Callers that compare rates must therefore use GetRung and not kLadder.
    if (index <= 1 && Session().GetHDMode() != 0) {
        rung.kbps = 2048;
        rung.fps = 30;
    }
    return rung;
}

bool ConfCommandDistributor::FitVideoSize(int32_t* size, int* kbps, int* fps) {
    const std::vector<uint32_t>& cache = SizeCache();
    // An empty cache means that the device's sizes are unknown, so the request is left as it came
    // instead of being lowered.
    if (cache.empty() || size == nullptr || kbps == nullptr || fps == nullptr) return false;
    // For a size that is not on the ladder, start stays 0 and the search for a replacement begins
    // at the largest rung.
    int start = 0;
    bool onLadder = false;
    for (int i = 0; i < kRungCount; ++i) {
        const Rung rung = GetRung(i);
        if (CaptureSize(rung.width, rung.height) == *size) {
            start = i;
            onLadder = true;
            break;
        }
    }
    if (Contains(cache, *size)) {
        // The device supports the size but the ladder has no rate for it, so the caller's size,
        // rate and frame rate all stay; false here means unchanged.
        if (!onLadder) return false;
        // Even when the size stays, rate and frame rate are replaced by the rung's: 640x480 asked
        // for at 128 kbps leaves with 384 kbps and 15 fps.
        const Rung rung = GetRung(start);
        *kbps = rung.kbps;
        *fps = rung.fps;
        return true;
    }
    // Goes down only. With 960x720 wanted and a device offering 640x480 and 320x240, the search
    // starts at index 2, passes over 960x720 and 800x600, and takes 640x480 at 384 kbps.
    for (int i = start; i < kRungCount; ++i) {
        const Rung rung = GetRung(i);
        const int32_t candidate = CaptureSize(rung.width, rung.height);
        if (!Contains(cache, candidate)) continue;
        *size = candidate;
        *kbps = rung.kbps;
        *fps = rung.fps;
        return true;
    }
    return false;
}

void ConfCommandDistributor::LimitVideoSize(int32_t* size, int* kbps, int* fps) {
    if (size == nullptr || kbps == nullptr || fps == nullptr) return;
    const int cap = Session().GetMaxSpeed();
    // A rate equal to the cap passes with its size and frame rate untouched; only a higher one
    // moves to another rung.
    if (*kbps <= cap) return;
    // The highest rung the cap affords; a cap between two rungs must still
    // lower the rate, or the cap would only hold for the rungs' own values.
    int chosen = kRungCount - 1;
    // Rates fall along the ladder, so the first that fits is the highest: a cap of 600 passes over
    // 2048, 1024 and 768 and takes 800x600 at 512. When no rung fits, the preset last one, 240x180
    // at 64 kbps, is used.
    for (int i = 0; i < kRungCount; ++i) {
        if (GetRung(i).kbps <= cap) {
            chosen = i;
            break;
        }
    }
    const Rung rung = GetRung(chosen);
    *size = CaptureSize(rung.width, rung.height);
    *kbps = rung.kbps;
    *fps = rung.fps;
}

int ConfCommandDistributor::RaiseBitRate(int kbps) {
    // Acts in a ZEL session only. The three listed rates rise, for example 256 to 512; all others,
    // 64 included, come back unchanged.
    if (!ZelSession()) return kbps;
    switch (kbps) {
        case 128:
            return 384;
        case 256:
            return 512;
        case 384:
            return 768;
        default:
            return kbps;
    }
}

// ---- The device's sizes and the engine ---------------------------------------------------

void ConfCommandDistributor::ResetSizeCache() { SizeCache().clear(); }

bool ConfCommandDistributor::FillSizeCache(const std::vector<uint32_t>& sizes) {
    // Replaces the whole list; nothing of the previous device's sizes is kept.
    SizeCache() = sizes;
    return true;
}

const std::vector<uint32_t>& ConfCommandDistributor::GetSizeCache() { return SizeCache(); }

void ConfCommandDistributor::ApplyConfiguredVideoSize(DeviceInfoRecord* device) {
    if (device == nullptr) return;
    const int width = General().GetOutputVideoWidth();
    const int height = General().GetOutputVideoHeight();
    // Applies only when both configured sides are positive and the record has no custom output of
    // its own, so a size already set on the device wins.
    if (width <= 0 || height <= 0 || device->customOutput != 0) return;
    device->customOutput = 1;
    device->customOutputWidth = static_cast<uint16_t>(width);
    device->customOutputHeight = static_cast<uint16_t>(height);
}

bool ConfCommandDistributor::RefreshSupportedSizes(int channel) {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    if (media == nullptr) return false;
    DeviceInfoRecord device{};
    // Until this point the cache is untouched, so without an engine or a device for the channel
    // the sizes of the last refresh stay in use.
    if (!media->GetChannelDevice(channel, &device)) return false;
    std::vector<uint32_t>& cache = SizeCache();
    cache.clear();
    cache.reserve(100);
    // Has to precede GetCaptureSizes, which receives the same record and so sees the configured
    // output size.
    ApplyConfiguredVideoSize(&device);
    if (!media->GetCaptureSizes(&device, &cache)) {
        // A failed query may have left entries behind; with the list empty, FitVideoSize leaves
        // the request alone.
        cache.clear();
        return false;
    }
    return true;
}

void ConfCommandDistributor::PushVideoSize(const int32_t* size) {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    if (media == nullptr || size == nullptr) return;
    // The engine takes width and height separately here, so the packed value is split.
    media->PushVideoSize(SizeWidth(*size), SizeHeight(*size));
}

bool ConfCommandDistributor::SetChannelVideoParams(int channel, int32_t size, int kbps, int fps) {
    // Only channels 0 to 3 have their device asked; for others the fit works with the sizes of the
    // last refresh.
    if (channel >= 0 && channel <= 3) RefreshSupportedSizes(channel);
    FitVideoSize(&size, &kbps, &fps);
    // Must follow the fit, which overwrites the rate with the rung's value and could lift it above
    // the cap. All three values are the method's own copies, so the caller does not see the
    // changes.
    LimitVideoSize(&size, &kbps, &fps);
    PushVideoSize(&size);
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    if (media == nullptr) return false;
    const int32_t result = media->SetChannelVideoParams(channel, size, kbps, fps);
    // Only the low half of the engine's answer carries the result.
    return static_cast<int16_t>(result & 0xFFFF) >= 0;
}

bool ConfCommandDistributor::SnapToSupportedSize(int32_t* size, DeviceInfoRecord* device) {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    if (media == nullptr || size == nullptr || device == nullptr) return false;
    std::vector<uint32_t> sizes;
    sizes.reserve(100);
    // Changes the caller's record as well, since the device is passed by pointer.
    ApplyConfiguredVideoSize(device);
    if (!media->GetCaptureSizes(device, &sizes)) return false;
    if (sizes.empty()) return false;
    if (Contains(sizes, *size)) return true;
    // Multiplied in 64 bits, as two 16-bit sides can exceed the range of int.
    const int64_t requested = static_cast<int64_t>(SizeWidth(*size)) * SizeHeight(*size);
    for (int i = 0; i < kRungCount; ++i) {
        const Rung rung = GetRung(i);
        const int64_t area = static_cast<int64_t>(rung.width) * rung.height;
        // Rungs are compared by area from the largest down, and -1 means that this rung does not
        // decide yet.
        int take = -1;
        if (i == kRungCount - 1) {
            take = i;
        } else if (area > requested) {
            const Rung next = GetRung(i + 1);
            const int64_t below = static_cast<int64_t>(next.width) * next.height;
            // The request lies between two rungs and the nearer area wins, the larger one on a
            // tie. For 700x500 (350000), 800x600 is 130000 above and 640x480 is 42800 below, so
            // index 4 is taken.
            if (below < requested) take = (area - requested <= requested - below) ? i : i + 1;
        } else if (area < requested) {
            // Reached when the request is larger than the top rung, or when its area equals that
            // of the rung just passed.
            take = i;
        }
        if (take < 0) continue;
        const Rung chosen = GetRung(take);
        *size = CaptureSize(chosen.width, chosen.height);
        break;
    }
    return true;
}

bool ConfCommandDistributor::IsVideoWindowOpen(int userId, int channel) {
    std::shared_ptr<IUser> user = UserCollection::Instance()->GetUserById(userId);
    // An unknown user, whether a null pointer or one with id 0, counts as having no open video.
    return user != nullptr && user->GetId() != 0 && user->IsVideoOpen(channel);
}

namespace {

ConfCommandDistributor::ViewVideoHandler& ViewVideo() {
    // A local static is made at the first call, so the handler can be set from other static
    // initialisers too.
    static ConfCommandDistributor::ViewVideoHandler handler;
    return handler;
}

}  // namespace

void ConfCommandDistributor::SetViewVideoHandler(ViewVideoHandler handler) {
    // Replaces the handler for the whole process. Setting an empty one brings back the frame
    // model's ChangeViewVideo in ApplyUserVideoParams.
    ViewVideo() = std::move(handler);
}

bool ConfCommandDistributor::ApplyUserVideoParams(ICmdArgs* args) {
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    IViewModel* frame = mediator->GetModel(kFrameModelId);
    IConferenceCommand* command = mediator->GetCommand();
    // Any argument type other than AbsCmdArgs gives null here, and the command is refused before
    // anything is changed.
    auto* value = dynamic_cast<AbsCmdArgs*>(args);
    if (frame == nullptr || command == nullptr || value == nullptr) return false;
    std::shared_ptr<IUser> self = frame->GetSelf();
    if (!self || self->GetId() == 0) return false;

    const int layout = value->GetValue();
    const int tier = Session().GetVideoQuality();
    LayoutVideoParams params{};
    // The engine's layout number goes into the block, while the table lookups below need the
    // layout id; the two must not be mixed up.
    params.layout = static_cast<uint8_t>(mediator->MapLayout(layout));
    params.cellCount = static_cast<uint8_t>(GetLayoutCellCount(layout));
    params.constant10 = 10;
    params.videoSize = static_cast<uint32_t>(GetVideoMode(layout, tier));
    const int kbps = GetVideoBps(layout, tier);
    params.kbps = static_cast<uint16_t>(kbps);
    // The block keeps the ModeSize packing; the frame rate and the local view need the other one.
    const int32_t captureSize = SwapPacking(static_cast<int32_t>(params.videoSize));
    params.fps = static_cast<uint8_t>(GetFrameRateForSize(&captureSize, kbps));

    ConfStateHolder* state = ConfStateHolder::Instance();
    const int mode = state->GetConfMode();
    auto* frameModel = dynamic_cast<FrameModel*>(frame);
    // Outside mode 3 the local view takes the new size even if this user sends nothing to the
    // engine. A handler that is set replaces the frame model's method; it does not run in
    // addition.
    if (mode != 3) {
        if (ViewVideo())
            ViewVideo()(captureSize);
        else if (frameModel != nullptr)
            frameModel->ChangeViewVideo(captureSize);
    }
    const bool sender = self->IsPresenter() || (mode == 3 && self->IsBoss());
    // Only the presenter, or in mode 3 the boss as well, sets the layout for the conference. For
    // everyone else the work ends here, and that counts as success.
    if (!sender) return true;
    const bool ok = command->SetLayoutVideo(&params) >= 0;
    // The shares below are adjusted whether or not the engine took the layout; only ok goes back
    // to the caller. An application or screen share is touched only if it is this user's own.
    const int ownId = self->GetId();
    if (state->IsAppShareOn() && state->GetAppShareUserId() == ownId)
        ChangeAppShareEncodeParams(frameModel, params.layout);
    if (state->IsSecondVideoOn() && state->IsSecondVideoFlag() && IsSlideLayout(layout)) {
        // Passes the engine number, which SetScreenShareVideoSize turns back into a layout id.
        SetScreenShareVideoSize(params.layout);
    }
    if (state->m_nLocalScreenShareState == 2 && state->GetScreenShareUserId() == ownId) {
        int shareKbps = 384;
        int shareFps = 5;
        // False means a tier outside 0 to 4, and the running share then keeps its present
        // parameters.
        if (GetScreenShareVideoDetail(tier, &shareKbps, &shareFps))
            ScreenShare::ApplyParams(shareKbps, shareFps);
    }
    return ok;
}

wxDEFINE_EVENT(EVT_FRAME_CONF_MODE_CHANGE, wxCommandEvent);

bool ConfCommandDistributor::ChangeConfMode(ICmdArgs* args) {
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    IConferenceCommand* command = mediator->GetCommand();
    auto* value = dynamic_cast<AbsCmdArgs*>(args);
    if (command == nullptr || value == nullptr) return false;
    const int mode = value->GetValue();
    // The local user's own application share does not survive the change:
    // the frame ends it.
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (state->IsAppShareOn() && mediator->GetEventSink() != nullptr) {
        int32_t self = 0;
        IConferenceController* controller = mediator->GetController();
        // The share's user id is compared with the low 16 bits of the own id, so the upper half
        // has to be masked off first.
        if (controller != nullptr && controller->GetOwnId(&self) >= 0 &&
            state->GetAppShareUserId() == (self & 0xFFFF)) {
            auto* event = new wxCommandEvent(EVT_FRAME_CONF_MODE_CHANGE);
            event->SetInt(2);
            // The queue takes ownership of the event and delivers it later from the event loop, so
            // the frame handles it after the mode has been stored and sent below.
            wxQueueEvent(mediator->GetEventSink(), event);
        }
    }
    // Stored before the engine and the video panel are told, so code they call already reads the
    // new mode.
    Session().SetConfMode(mode);
    command->SetConfMode(mode);
    mediator->ForwardToModel(kVideoPanelModelId, args);
    return false;
}

// ---- Second video and screen share ---------------------------------------------------------

bool ConfCommandDistributor::ZelSession() const { return Session().IsZELSession(); }

bool ConfCommandDistributor::SecondVideoSourceEmpty() const {
    const auto* frame =
        dynamic_cast<FrameModel*>(ConfUIModelMediator::Instance()->GetModel(kFrameModelId));
    // Without a frame the source counts as empty, which matters only for the higher rate of 10303
    // at tier 4 in a ZEL session.
    return frame == nullptr || frame->IsSecondVideoPathEmpty();
}

bool ConfCommandDistributor::GetSlideLayoutVideoParams(int layoutId, int tier, int32_t* size,
                                                       int* kbps, int* fps,
                                                       bool secondVideoSourceEmpty) {
    struct Cell {
        int width, height, kbps;
    };
    // Columns: 10303, 10301, 10304, 10313, 10302.
    static const Cell kTable[5][5] = {
        {{640, 480, 384}, {480, 360, 256}, {320, 240, 128}, {320, 240, 128}, {320, 240, 128}},
        {{800, 600, 512}, {640, 480, 384}, {480, 360, 256}, {320, 240, 128}, {480, 360, 256}},
        {{960, 720, 768}, {800, 600, 512}, {640, 480, 384}, {640, 480, 384}, {640, 480, 384}},
        {{1280, 720, 1024}, {960, 720, 768}, {800, 600, 512}, {800, 600, 512}, {800, 600, 512}},
        {{1920, 1080, 1024},
         {1280, 720, 1024},
         {1280, 720, 1024},
         {1280, 720, 1024},
         {1280, 720, 1024}},
    };
    const int column = SlideLayoutColumn(layoutId);
    // The fallback for an unknown tier or layout. The layout must be an id here: an engine number
    // such as 3 finds no column and ends with 320x240 at 128 kbps.
    Cell cell{320, 240, 128};
    if (tier >= 0 && tier <= 4 && column >= 0) {
        cell = kTable[tier][column];
        // Changes the local copy of the cell, not the static table.
        if (tier == 4 && column == 0 && ZelSession() && secondVideoSourceEmpty) cell.kbps = 2048;
    }
    // Each output may be null and is then skipped. For 10304 at tier 2 the result is 640x480, 384
    // kbps and 15 fps.
    if (size != nullptr) *size = CaptureSize(cell.width, cell.height);
    if (kbps != nullptr) *kbps = cell.kbps;
    if (fps != nullptr) *fps = 15;
    return true;
}

void ConfCommandDistributor::GetCurrentSlideLayoutVideoParams(int32_t* size, int* kbps, int* fps) {
    int view = ConfStateHolder::Instance()->GetViewId();
    // IsSlideLayout alone would let engine numbers 2 to 14 through, which have no column in the
    // table; the lower bound sends them to 10301 as well.
    if (view < 10301 || !IsSlideLayout(view)) view = 10301;
    GetSlideLayoutVideoParams(view, Session().GetVideoQuality(), size, kbps, fps,
                              SecondVideoSourceEmpty());
}

bool ConfCommandDistributor::SetScreenShareVideoSize(int value) {
    // Takes either number form; a layout id passes through unchanged.
    const int layoutId = ToLayoutId(value);
    int32_t size = 0;
    int kbps = 0;
    int fps = 0;
    GetSlideLayoutVideoParams(layoutId, Session().GetVideoQuality(), &size, &kbps, &fps,
                              SecondVideoSourceEmpty());
    IConferenceCommand* command = ConfUIModelMediator::Instance()->GetCommand();
    if (command == nullptr) return false;
    const uint32_t packed = static_cast<uint32_t>(size);
    return command->SetScreenShareVideoSize(&packed, kbps, fps) >= 0;
}

int ConfCommandDistributor::CappedBps() {
    // The rate of the single-cell layout stands for the tier. At tier 2 that is 768, so a maximum
    // speed of 500 gives 500 and one of 2000 gives 768.
    return std::min(Session().GetMaxSpeed(), GetVideoBps(10305, Session().GetVideoQuality()));
}

bool ConfCommandDistributor::GetScreenShareVideoDetail(int tier, int* kbps, int* fps) {
    if (kbps == nullptr || fps == nullptr) return false;
    if (ZelSession()) {
        const int c = CappedBps();
        // Needs tier 4 as well as the rate; a capped rate of 1024 at tier 3 goes on to the third
        // case and gets 768 kbps at 4 fps.
        if (tier == 4 && c >= 1024) {
            *kbps = 2048;
            *fps = 10;
        } else if (c == 128 || c == 256) {
            *kbps = 256;
            *fps = 1;
        } else if (c == 1024) {
            *kbps = 768;
            *fps = 4;
        } else {
            *kbps = 384;
            *fps = 2;
        }
        return true;
    }
    static const int kValues[5][2] = {{384, 2}, {512, 3}, {768, 4}, {1024, 5}, {2048, 7}};
    // Checked only outside ZEL sessions, where the tier indexes the table directly. The outputs
    // stay untouched on failure.
    if (tier < 0 || tier > 4) {
        AssertDefault("ConfCommandDistributor::GetScreenShareVideoDetail", 0);
        return false;
    }
    *kbps = kValues[tier][0];
    *fps = kValues[tier][1];
    return true;
}

namespace {

constexpr int kAnyValue = -1;

// A ZEL conference's share by the capped rate and the layout: the first row that
// holds both (or kAnyValue for them) gives the rate and pictures per second of a
// window's share and of the screen's; a row without values leaves the caller's.
struct ZelShareRung {
    int bps;
    int layoutId;
    int windowKbps, windowFps;
    int screenKbps, screenFps;
};
// Marks a row without values; no real rate is 0, so it cannot be mistaken for one.
constexpr int kKeep = 0;
// Order counts, as the first match wins: rows for a given layout must stand before the kAnyValue
// row of the same rate, and the row open to both must stay last. 384 with 10303 gives a window 384
// kbps, with any other layout 256.
const ZelShareRung kZelShareLadder[] = {
    // capped rate, layout: window kbps and fps, screen kbps and fps
    {128, kAnyValue, 192, 2, 256, 1},       {256, kAnyValue, 192, 2, 256, 1},
    {384, 10303, 384, 4, 384, 2},           {384, kAnyValue, 256, 3, 256, 1},
    {1024, 10301, 768, 7, 768, 4},          {1024, 10303, 768, 7, 768, 4},
    {1024, 10302, 512, 7, 512, 3},          {1024, 10304, 512, 7, 512, 3},
    {1024, 10313, 512, 5, 512, 3},          {1024, kAnyValue, kKeep, kKeep, kKeep, kKeep},
    {kAnyValue, kAnyValue, 384, 4, 384, 2},
};

}  // namespace

void ConfCommandDistributor::GetZELShareRung(int layoutId, bool window, int* kbps, int* fps) {
    const int c = CappedBps();
    for (const ZelShareRung& rung : kZelShareLadder) {
        // A row is passed over as soon as one of its two conditions names a different value. The
        // last row matches everything, so the loop always ends with a match.
        if ((rung.bps != c && rung.bps != kAnyValue) ||
            (rung.layoutId != layoutId && rung.layoutId != kAnyValue))
            continue;
        // Returns without writing, so callers must set both values beforehand, as
        // ChangeAppShareEncodeParams does.
        if (rung.windowKbps == kKeep) return;
        *kbps = window ? rung.windowKbps : rung.screenKbps;
        *fps = window ? rung.windowFps : rung.screenFps;
        return;
    }
}

void ConfCommandDistributor::GetZELWindowShareParams(int layoutId, int* kbps, int* fps) {
    GetZELShareRung(layoutId, true, kbps, fps);
}

void ConfCommandDistributor::GetZELShareParams(int layoutId, int* kbps, int* fps) {
    GetZELShareRung(layoutId, false, kbps, fps);
}

void ConfCommandDistributor::GetWindowShareParams(int tier, int* kbps, int* fps) {
    static const int kValues[5][2] = {{192, 2}, {256, 3}, {384, 5}, {512, 10}, {1024, 15}};
    // Guards the table index; a tier outside 0 to 4 gets 128 kbps at 15 fps.
    if (tier < 0 || tier > 4) {
        *kbps = 128;
        *fps = 15;
        return;
    }
    *kbps = kValues[tier][0];
    *fps = kValues[tier][1];
}

bool ConfCommandDistributor::GetScreenShareParamsForLayout(int layoutId, int tier, int* kbps,
                                                           int* fps, bool appBarKind1) {
    if (kbps == nullptr || fps == nullptr) return true;
    const bool zel = ZelSession();
    // The ZEL cases come first because their values depend on the capped rate and not on the tier;
    // appBarKind1 chooses between the window and the screen columns.
    if (zel && appBarKind1) {
        GetZELWindowShareParams(layoutId, kbps, fps);
        return true;
    }
    if (zel) {
        GetZELShareParams(layoutId, kbps, fps);
        return true;
    }
    // Tested against the ids themselves, because IsSlideLayout would also accept engine numbers.
    // The window branch needs the test, as GetWindowShareParams does not know the layout.
    const bool slide = layoutId == 10301 || layoutId == 10302 || layoutId == 10303 ||
                       layoutId == 10304 || layoutId == 10313;
    if (appBarKind1) {
        if (slide) {
            GetWindowShareParams(tier, kbps, fps);
        } else {
            *kbps = 128;
            *fps = 15;
        }
        return true;
    }
    // Columns: 10303, 10301, 10304, 10313, 10302; kbps then fps.
    static const int kTable[5][5][2] = {
        {{384, 2}, {256, 1}, {256, 1}, {256, 1}, {256, 1}},
        {{512, 10}, {384, 2}, {384, 2}, {384, 2}, {384, 2}},
        {{512, 10}, {512, 10}, {384, 2}, {512, 10}, {512, 10}},
        {{1024, 10}, {512, 10}, {512, 10}, {512, 10}, {512, 10}},
        {{1024, 15}, {1024, 15}, {1024, 15}, {1024, 15}, {1024, 15}},
    };
    const int column = SlideLayoutColumn(layoutId);
    // Both indexes are checked before the table is read. For 10301 at tier 1 the result is 384
    // kbps at 2 fps.
    if (tier < 0 || tier > 4 || column < 0) {
        *kbps = 128;
        *fps = 15;
        return true;
    }
    *kbps = kTable[tier][column][0];
    *fps = kTable[tier][column][1];
    return true;
}

bool ConfCommandDistributor::ChangeAppShareEncodeParams(FrameModel* frameModel, int layout) {
    // Callers may pass either form; the switch below compares engine numbers, and other layouts
    // leave the share as it is.
    const int engineLayout = ToEngineLayout(layout);
    if (frameModel == nullptr) return false;
    switch (engineLayout) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 14:
            break;
        default:
            return false;
    }
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    ConfStateHolder* state = ConfStateHolder::Instance();
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    wxRect rect = frameModel->GetVideoRect();
    int width = 800;
    int height = 600;
    // A video area within 5 pixels of the width of display 0 counts as full width.
    const bool fullWidth = wxDisplay(0u).GetGeometry().GetWidth() - rect.width <= 5;
    const bool kind1 = frameModel->IsAppBarKind1();
    // While the layout switches, the capture keeps its controller.
    const bool controlled = !state->m_bLayoutSwitch;
    if (kind1) {
        if (controlled) frameModel->StartControllerShare();
        frameModel->UpdateShareCapture(fullWidth, rect, true);
        if (controlled) frameModel->StopControllerShare();
        // Here the encoded size is found after the capture update; in the other branch it is
        // worked out from the rectangle before it.
        frameModel->FitCaptureSize(rect, width, height);
    } else {
        // The second test uses 60 percent of the area: for 1920x1080 that is 1244160 of 2073600.
        // Only a rectangle that passes both is scaled with 1280x720 as the start.
        if (UIFrameHelper::IsAtLeastHd(rect.width, rect.height) &&
            UIFrameHelper::IsAboveHd(static_cast<float>(rect.width) *
                                     static_cast<float>(rect.height) * 0.6f)) {
            width = 1280;
            height = 720;
            int w = rect.width;
            int h = rect.height;
            UIFrameHelper::ScaleToArea(w, h, width, height);
        } else {
            UIFrameHelper::FitTo19200(rect.width, rect.height, width, height);
        }
        if (controlled) frameModel->StartControllerShare();
        frameModel->UpdateShareCapture(fullWidth, rect, false);
        if (controlled) frameModel->StopControllerShare();
    }
    // Starting values are required, since a ZEL row without values leaves both as they are.
    int kbps = 384;
    int fps = 2;
    // The tables there are keyed by layout id, so the engine number is converted back.
    GetScreenShareParamsForLayout(ToLayoutId(engineLayout), Session().GetVideoQuality(), &kbps,
                                  &fps, kind1);
    IConferenceController* controller = mediator->GetController();
    // The capture has been updated by now, but the encoder is changed only for the user who is
    // sharing. For others this still counts as success.
    if (controller == nullptr || state->GetAppShareUserId() != frameModel->GetSelfId()) return true;
    controller->ChangeAppShareEncodeParams(2, fps, kbps, 15, width, height, 0,
                                           general.GetHardwareEncodeWidth(),
                                           general.GetHardwareEncodeHeight());
    char line[512];
    // The size limit keeps the text within the buffer; a longer line would be cut, not overrun.
    std::snprintf(
        line, sizeof(line),
        "<-------------APP share Change encode param : CODEC=VIDEO_CODEC_H264 Frame Rate =%d kbps= %d Key "
        "rate = %d width = %d height =%d Using Hardware encode = %d------------------>\r\n",
        fps, kbps, 15, width, height, general.GetHardwareEncode() ? 1 : 0);
    v7::platform::DebugTrace(line);
    return true;
}
