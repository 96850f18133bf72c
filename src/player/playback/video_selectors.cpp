#include "playback/video_selectors.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include "document/media_node.h"
#include "document/pl7_info_profile.h"
#include "document/work_dir.h"
#include "platform/core/log.h"
#include "playback/video_render_engine.h"
#include "playback/video_render_wnd.h"
#include "util/player_helpers.h"

namespace {

player::PL7InfoProfile* ProfileOr(player::PL7InfoProfile* profile) {
    return profile ? profile : player::PL7InfoProfile::GetInstance();
}

void PrepareRenderer(VideoRenderWnd* window) {
    if (!window || window->HasRenderer()) return;
    window->ClearPicture();
    window->CreateRenderer();
}

}  // namespace

VideoLoadSelectorImp::VideoLoadSelectorImp(const player::MediaNodeList* media,
                                           IPlaybackEngine* engine, player::PL7InfoProfile* profile)
    : m_pMedia(media), m_pEngine(engine), m_pProfile(ProfileOr(profile)) {}

bool VideoLoadSelectorImp::OpenOne(bool primary, const wxString& name) {
    // Only a file inside the work folder is opened: a name that climbs out of it, or
    // leads out through a link, is treated as a file that cannot be opened.
    const std::optional<wxString> path = player::ResolveInWorkDir(m_pProfile->GetWorkDir(), name);
    if (!path)
        V7_LOG_WARN("player", "%s is not a file of the work folder %s",
                    static_cast<const char*>(name.utf8_str()),
                    static_cast<const char*>(m_pProfile->GetWorkDir().utf8_str()));
    const bool opened =
        path && (primary ? m_pEngine->OpenPrimary(*path) : m_pEngine->OpenSecondary(*path));
    if (!opened) ShowMessage(kPlayerError, wxString::Format("Cannot open %s file!", name));
    return opened;
}

bool VideoLoadSelectorImp::LoadMedia() {
    const int count = m_pMedia ? m_pMedia->GetCount() : 0;
    if (count == 0) {
        ShowMessage(kPlayerError, wxString::Format("Cannot find any media files in %s file",
                                                   m_pProfile->GetFilePath()));
        return false;
    }
    if (count == 1) {
        if (!OpenOne(false, m_pMedia->GetMediaFileName(0))) return false;
    } else {
        if (!OpenOne(true, m_pMedia->GetMediaFileName(0))) return false;
        if (!OpenOne(false, m_pMedia->GetMediaFileName(1))) return false;
    }
    m_pEngine->SetOpened(true);
    return true;
}

VideoLayoutSelector::VideoLayoutSelector(const player::MediaNodeList* media,
                                         player::PL7InfoProfile* profile)
    : m_pMedia(media), m_pProfile(ProfileOr(profile)) {}

void VideoLayoutSelector::Layout(wxWindow* window, wxSplitterWindow* splitter, int sash) {
    const int count = m_pMedia ? m_pMedia->GetCount() : 0;
    if (!splitter || count == 0) return;
    if (count >= 2) {
        if (!splitter->IsSplit()) {
            wxWindow* other = splitter->GetWindow1();
            if (other == window) other = splitter->GetWindow2();
            // The splitter keeps the orientation it was made with after an unsplit: a
            // frame laid out top and bottom stays so.
            if (window && other) {
                if (splitter->GetSplitMode() == wxSPLIT_HORIZONTAL)
                    splitter->SplitHorizontally(window, other, sash);
                else
                    splitter->SplitVertically(window, other, sash);
            }
        }
        splitter->UpdateSize();
    } else if (splitter->IsSplit()) {
        splitter->Unsplit(window);
    }
}

void VideoLayoutSelector::ShowMedia(IVideoPane* pane) {
    const int count = m_pMedia ? m_pMedia->GetCount() : 0;
    if (!pane) return;
    if (count == 1) {
        const player::MediaNode& medium = m_pMedia->GetMediaNode(0);
        if (medium.nHasVideo == 0) {
            if (medium.strImage.empty()) return;
            const std::optional<wxString> path =
                player::ResolveInWorkDir(m_pProfile->GetWorkDir(), medium.strImage);
            if (!path) return;
            pane->ShowControls(true);
            pane->ShowPicture(*path);
            pane->RefreshPane();
        } else {
            PrepareRenderer(pane->GetRenderWnd());
            pane->ShowControls(true);
        }
    } else if (count == 2) {
        if (m_pMedia->GetMediaNode(1).nHasVideo != 0) PrepareRenderer(pane->GetRenderWnd());
    }
}

void VideoLayoutSelector::UpdateMenu(wxMenuBar* menu, wxToolBar* toolbar) {
    if (!menu) return;
    const int count = m_pMedia ? m_pMedia->GetCount() : 0;
    if (count == 0) return;
    auto enable = [&](int id, bool on) {
        if (menu->FindItem(id)) menu->Enable(id, on);
    };
    auto checked = [&](int id) {
        return menu->FindItem(id) && menu->FindItem(id)->IsCheckable() && menu->IsChecked(id);
    };
    auto tool = [&](int id, bool on) {
        if (toolbar && toolbar->FindById(id)) toolbar->EnableTool(id, on);
    };
    const bool two = count >= 2;
    enable(kDualVideoItem, true);
    enable(kLeftVideoOnlyItem, two);
    enable(kRightVideoOnlyItem, true);
    if (!checked(kDualVideoItem) && !checked(kLeftVideoOnlyItem) && !checked(kRightVideoOnlyItem)) {
        if (menu->FindItem(kDualVideoItem) && menu->FindItem(kDualVideoItem)->IsCheckable())
            menu->Check(kDualVideoItem, true);
    }
    tool(kDualVideoTool, true);
    tool(kLeftVideoOnlyTool, two);
    tool(kRightVideoOnlyTool, true);
}
