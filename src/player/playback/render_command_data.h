#pragma once
// What a play thread tells a video pane with each pane event (ids 11002 and 11003):
// a tag ("1" for the first picture after the threads were built, "2" for every later
// one), the playing time in seconds, the sample's duration in milliseconds and the frame
// info (1 when the packet was the last one in its queue). The thread allocates one per
// event and hands it over as the event's client object; the receiver deletes it, also
// when it drops the event.
//
// A video play thread's event also holds a reference to the thread's display buffer, the
// picture the event's client data points into: the buffer stays alive until the last
// event that points into it is deleted, even when the thread is gone before.

#include <wx/clntdata.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The picture last handed to the windows by a video play thread.
using PictureBuffer = std::vector<uint8_t>;

class RenderCommandData : public wxStringClientData {
public:
    RenderCommandData() { ++s_nLive; }
    RenderCommandData(const RenderCommandData& other)
        : wxStringClientData(other.GetData()),
          m_fPlayingTime(other.m_fPlayingTime),
          m_fSampleTime(other.m_fSampleTime),
          m_nFrameInfo(other.m_nFrameInfo),
          m_pPicture(other.m_pPicture) {
        ++s_nLive;
    }
    RenderCommandData& operator=(const RenderCommandData&) = delete;
    ~RenderCommandData() override { --s_nLive; }

    void SetPlayingTime(double seconds) { m_fPlayingTime = seconds; }
    void SetSampleTime(double ms) { m_fSampleTime = ms; }
    void SetFrameInfo(int info) { m_nFrameInfo = info; }
    double GetPlayingTime() const { return m_fPlayingTime; }
    double GetSampleTime() const { return m_fSampleTime; }
    int GetFrameInfo() const { return m_nFrameInfo; }

    void SetPicture(std::shared_ptr<const PictureBuffer> picture) {
        m_pPicture = std::move(picture);
    }
    const std::shared_ptr<const PictureBuffer>& GetPicture() const { return m_pPicture; }

    // How many exist in the process: each event that was never handled keeps one.
    static int LiveCount() { return s_nLive; }

private:
    double m_fPlayingTime = 0.0;
    double m_fSampleTime = 0.0;
    int m_nFrameInfo = 0;
    std::shared_ptr<const PictureBuffer> m_pPicture;
    static inline std::atomic<int> s_nLive{0};
};
