#pragma once
// Marks for recorded video. The watermark (CVelWaterMarkFromFile) lays a picture file
// (a logo) over every captured picture in one of five places through an FFmpeg filter
// graph: the pictures go in at a buffer source, the logo comes from a movie source,
// both meet in an overlay filter and leave at a buffer sink. The graph is put together
// filter by filter and the logo's file is set as the movie source's option, so no part
// of a path is ever read as filter text; only the local file is opened.
//
// The banner (DrawBanner) is a small picture with three lines of text that the
// recorder's video encoder stamps into the top-left corner of each picture.

#include <cstdint>
#include <string>
#include <vector>

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

class CVelWaterMarkFromFile {
public:
    CVelWaterMarkFromFile() = default;
    virtual ~CVelWaterMarkFromFile();
    CVelWaterMarkFromFile(const CVelWaterMarkFromFile&) = delete;
    CVelWaterMarkFromFile& operator=(const CVelWaterMarkFromFile&) = delete;

    // Lays the logo over `picture` (of `format`, `width` × `height`, in place). The graph
    // is built on the first call and again after a failed one, or when the size, format,
    // place or file change. False, with the picture unchanged, when it cannot be built or
    // gives no picture.
    bool Apply(int kind, int height, uint8_t* picture, int width, int format, const char* path);

    bool IsInitialised() const { return m_bInitialised; }

    // The overlay filter's arguments for a place: 1 bottom left, 2 top right, 3 bottom
    // right, 4 centre, any other top left.
    static const char* OverlayArguments(int kind);
    // The FFmpeg pixel format for a picture format (1 .. 11), or -1.
    static int FfmpegFormat(int format);

private:
    bool Init(int width, int height, int format, int kind, const char* path);
    void Free();

    int m_nFormat = 0;
    int m_nFfFormat = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nKind = -1;
    std::string m_strPath;
    int64_t m_nPictureSize = 0;
    int64_t m_nPts = 0;
    AVFrame* m_pFrame = nullptr;
    AVFrame* m_pOut = nullptr;
    AVFilterGraph* m_pGraph = nullptr;
    AVFilterContext* m_pSource = nullptr;
    AVFilterContext* m_pSink = nullptr;
    bool m_bInitialised = false;
    std::string m_strMovieFile;  // the movie source's file: "file:" and an absolute path
};

// The source's call: `watermark` may be null (false then).
bool ApplyWatermark(CVelWaterMarkFromFile* watermark, int kind, int height, uint8_t* picture,
                    int width, int format, const char* path);

// The banner picture: I420 of width × height.
struct VelBanner {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> picture;
};

// The three lines of the banner.
extern const char* const kBannerLines[3];

// 260 × 76 with a 24-pixel font when `large`, else 160 × 40 with a 12-pixel one: the
// text in RGB(0, 0, 160), bold, on RGB(192, 192, 192). `bgra` (when given) receives the
// drawing itself, top-down, 4 bytes a pixel (blue, green, red, unused).
VelBanner DrawBanner(bool large, std::vector<uint8_t>* bgra = nullptr);
