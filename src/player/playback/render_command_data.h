#pragma once
// What a play thread tells a video pane with each pane event (ids 11002 and 11003):
// a tag ("1" for the first picture after the threads were built, "2" for every later
// one), the playing time in seconds, the sample's duration in milliseconds and the frame
// info (1 when the packet was the last one in its queue). The thread allocates one per
// event and hands it over as the event's client object; the receiver deletes it, also
// when it drops the event.

#include <wx/clntdata.h>

class RenderCommandData : public wxStringClientData {
public:
    RenderCommandData() = default;

    void SetPlayingTime(double seconds) { m_fPlayingTime = seconds; }
    void SetSampleTime(double ms) { m_fSampleTime = ms; }
    void SetFrameInfo(int info) { m_nFrameInfo = info; }
    double GetPlayingTime() const { return m_fPlayingTime; }
    double GetSampleTime() const { return m_fSampleTime; }
    int GetFrameInfo() const { return m_nFrameInfo; }

private:
    double m_fPlayingTime = 0.0;
    double m_fSampleTime = 0.0;
    int m_nFrameInfo = 0;
};
