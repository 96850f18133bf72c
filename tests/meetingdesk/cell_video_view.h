#pragma once
// A video panel for the model's tests: it keeps its windows and their cells
// (the cells of the layout, a free cell for a window whose own cell is out of
// range, swaps and sorting) and lays nothing out on screen, so that a test
// drives a model of its own apart from the one the real panel
// (video_panel/) holds.

#include <wx/panel.h>

#include <algorithm>
#include <set>
#include <vector>

#include "video_panel/video_wnd.h"
#include "logic/conf_command_distributor.h"
#include "logic/video_panel_model.h"

namespace video_test {

class CellVideoView : public wxPanel, public IVideoView {
public:
    explicit CellVideoView(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}

    // The cells of a layout id; 0 for one without video cells.
    static int CellsOf(int layoutId) {
        return ConfCommandDistributor::GetLayoutCellCount(layoutId);
    }

    void SetLayout(int layoutId) { m_nLayout = layoutId; }
    int GetLayout() const { return m_nLayout; }
    const std::vector<VideoWnd*>& Windows() const { return m_windows; }
    bool Holds(const VideoWnd* window) const {
        return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
    }
    // The user shown in each cell, 0 for an empty one.
    std::vector<int> CellUsers() const {
        std::vector<int> users(static_cast<size_t>(std::max(CellsOf(m_nLayout), 0)), 0);
        for (const VideoWnd* window : m_windows) {
            const int cell = window->GetCellPos();
            if (cell >= 0 && cell < static_cast<int>(users.size()))
                users[static_cast<size_t>(cell)] = window->GetUserId();
        }
        return users;
    }

    // ---- IVideoView ---------------------------------------------------------
    VideoWnd* CreateVideoWnd(int /*id*/) override {
        ++m_nCreated;
        return new VideoWnd(this, wxID_ANY);
    }
    bool AttachVideoWnd(VideoWnd* window) override {
        if (window == nullptr) return false;
        if (Holds(window)) return true;
        const int cells = CellsOf(m_nLayout);
        std::set<int> taken;
        for (const VideoWnd* held : m_windows) taken.insert(held->GetCellPos());
        int cell = window->GetCellPos();
        if (cell < 0 || cell >= cells || taken.count(cell) > 0) {
            cell = -1;
            for (int free = cells - 1; free >= 0; --free)
                if (taken.count(free) == 0) {
                    cell = free;
                    break;
                }
            if (cell < 0) return false;
        }
        window->SetCellPos(cell);
        m_windows.push_back(window);
        window->Show();
        return true;
    }
    bool ReplaceWndEvent(VideoWnd* a, VideoWnd* b) override {
        auto at = std::find(m_windows.begin(), m_windows.end(), a);
        if (at == m_windows.end() || b == nullptr) return false;
        auto other = std::find(m_windows.begin(), m_windows.end(), b);
        const int cell = a->GetCellPos();
        if (other != m_windows.end()) {
            // Both held: they change cells.
            a->SetCellPos(b->GetCellPos());
            b->SetCellPos(cell);
            return true;
        }
        // The new window takes the held one's place and cell.
        *at = b;
        b->SetCellPos(cell);
        b->Show();
        a->Hide();
        return true;
    }
    bool DetachVideoWnd(VideoWnd* window) override {
        auto at = std::find(m_windows.begin(), m_windows.end(), window);
        if (at == m_windows.end()) return false;
        m_windows.erase(at);
        return true;
    }
    void DetachAll() override {
        for (VideoWnd* window : m_windows) window->Hide();
        m_windows.clear();
        ++m_nCleared;
    }
    int GetCellCount() override { return CellsOf(m_nLayout); }
    VideoWnd* MoveToCell(VideoWnd* window) override {
        if (window == nullptr) return nullptr;
        const int cell = window->GetCellPos();
        if (cell < 0 || cell >= static_cast<int>(m_windows.size())) return nullptr;
        for (VideoWnd* held : m_windows) {
            if (held != window && held->GetCellPos() == cell) {
                ReplaceWndEvent(held, window);
                return held;
            }
        }
        return nullptr;
    }
    void SortByCell() override {
        std::stable_sort(
            m_windows.begin(), m_windows.end(),
            [](const VideoWnd* a, const VideoWnd* b) { return a->GetCellPos() < b->GetCellPos(); });
        ++m_nSorted;
    }
    void SetViewHint(int value) override { m_hints.push_back(value); }

    int m_nCreated = 0;
    int m_nCleared = 0;
    int m_nSorted = 0;
    std::vector<int> m_hints;

private:
    int m_nLayout = 10307;
    std::vector<VideoWnd*> m_windows;
};

}  // namespace video_test
