#pragma once
// The floating window of the conference's network figures: the expected and
// actual rates on the left, and on the right a line chart of the last 28
// values of each loss percentage over a percentage grid. The frame feeds it
// on every tick of its statistics timer. GUI thread only.

#include <wx/dc.h>

#include <deque>

#include "flywindow.h"

class wxNetInfoWnd : public wxFlyWindow {
public:
    static constexpr size_t kHistory = 28;

    wxNetInfoWnd() = default;
    bool Create(wxWindow* owner, const wxString& title);

    // Note the order: the total download loss comes before the total upload loss.
    void SetNetInfo(int expectedUp, int actualUp, int expectedDown, int actualDown, int audioUpLoss,
                    int totalDownLoss, int totalUpLoss);
    virtual void DrawGraph(wxDC& dc, const wxRect& rect);

    // What DrawGraph lays out for a rectangle: the row step (0: no chart), the
    // grid's left and right edges and whether the texts are written.
    struct Geometry {
        int step = 0;
        int left = 0;
        int right = 0;
        int chartHeight = 0;
        bool texts = false;
    };
    [[nodiscard]] static Geometry GeometryFor(const wxRect& rect);

    [[nodiscard]] const std::deque<int>& GetAudioUpLoss() const { return m_audioUpLoss; }
    [[nodiscard]] const std::deque<int>& GetTotalUpLoss() const { return m_totalUpLoss; }
    [[nodiscard]] const std::deque<int>& GetTotalDownLoss() const { return m_totalDownLoss; }

private:
    void OnPaint(wxPaintEvent& event);

    wxWindow* m_pOwner = nullptr;  // not owned
    int m_nExpectedUp = 0;
    int m_nActualUp = 0;
    int m_nExpectedDown = 0;
    int m_nActualDown = 0;
    std::deque<int> m_audioUpLoss;
    std::deque<int> m_totalUpLoss;
    std::deque<int> m_totalDownLoss;
};
