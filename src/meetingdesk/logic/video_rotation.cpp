#include "logic/video_rotation.h"

#include <wx/colour.h>
#include <wx/string.h>

#include "video_panel/video_wnd.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/video_panel_model.h"
#include "logic/video_wnd_list.h"

namespace {

// The views whose cells are large enough for the large name tag.
bool IsLargeTagView(int view) {
    switch (view) {
        case 10304:
        case 10305:
        case 10306:
        case 10307:
        case 10311:
            return true;
        default:
            return false;
    }
}

wxString NameOf(VideoPanelModel* model, int userId) {
    wxString name;
    if (model == nullptr) return name;
    std::shared_ptr<IUser> user = model->GetUser(userId);
    if (user && user->IsValid()) user->GetDisplayName(name);
    return name;
}

}  // namespace

// ---- AbsVideoRotation --------------------------------------------------------------

int AbsVideoRotation::FreeCells() {
    const int cells = m_pModel->GetCellCount();
    if (cells == 0) return -1;
    return cells - static_cast<int>(m_pShown->GetCount());
}

void AbsVideoRotation::OpenOrRequeue(VideoWnd* window) {
    m_pWaiting->Remove(window);
    if (m_pModel->OpenVideoChannel(window))
        m_pOpened->Add(window);
    else
        m_pWaiting->Add(window);
}

void AbsVideoRotation::Focus(int userId) {
    const int32_t key = VideoPanelModel::Key(userId, 0);
    if (VideoWnd* previous = m_pShown->FindActiveSpeaker()) previous->SetActiveSpeaker(false);
    if (VideoWnd* shown = m_pShown->FindByUser(key)) {
        shown->SetActiveSpeaker(true);
        return;
    }
    VideoWnd* waiting = m_pWaiting->FindByUser(key);
    if (waiting == nullptr) return;
    waiting->SetActiveSpeaker(true);
    OpenOrRequeue(waiting);
}

void AbsVideoRotation::OpenWaiting(int userId, bool mark) {
    VideoWnd* window = m_pWaiting->FindByUser(VideoPanelModel::Key(userId, 0));
    if (window == nullptr) return;
    if (mark) window->SetToolState(true, VideoWnd::ID_TOOL_LOCK);
    OpenOrRequeue(window);
}

void AbsVideoRotation::OpenWaitingFront(int count) {
    for (int i = 0; i < count && m_pWaiting->GetCount() > 0; ++i)
        OpenOrRequeue(*m_pWaiting->Begin());
}

// ---- GlobalRotation ----------------------------------------------------------------

void GlobalRotation::Refill() {
    while (m_pWaiting->GetCount() > 0) {
        VideoWnd* window = *m_pWaiting->Begin();
        // A channel the engine does not open yet stays waiting for the next refill.
        if (!m_pModel->OpenVideoChannel(window)) return;
        if (!m_pWaiting->Remove(window)) {
            m_pModel->CloseWindow(window, true);
            return;
        }
        m_pOpened->Add(window);
    }
}

void GlobalRotation::OnActivateVideo(int userId, int channel) {
    const int free = FreeCells();
    const int32_t key = VideoPanelModel::Key(userId, channel);
    VideoWnd* window = m_pOpened->FindByUser(key);
    if (window == nullptr) {
        // Shown already: the rendering is bound again and the tag drawn again.
        if (VideoWnd* shown = m_pShown->FindByUser(key)) {
            m_pModel->ShowVideRender(channel, userId, shown);
            ApplyVideoTag(shown, NameOf(m_pModel, userId));
        }
        return;
    }
    if (free < 0) return;
    if (free > 0) {
        if (m_pModel->AttachWindow(window)) {
            ApplyVideoTag(window, NameOf(m_pModel, userId));
            m_pOpened->Remove(window);
            m_pShown->Add(window);
        } else {
            m_pModel->CloseWindow(window, true);
            m_pOpened->Remove(window);
            m_pWaiting->Add(window);
        }
        return;
    }
    // A full panel: the video takes the cell of the window it displaces;
    // without one it closes again and waits.
    if (VideoWnd* displaced = m_pModel->PlaceWindow(window)) {
        m_pModel->CloseWindow(displaced, true);
        m_pOpened->Remove(window);
        m_pShown->Add(window);
        m_pShown->Remove(displaced);
        m_pModel->ReleaseWindow(displaced);
    } else {
        m_pModel->CloseWindow(window, true);
        m_pOpened->Remove(window);
        m_pWaiting->Add(window);
    }
    ApplyVideoTag(window, NameOf(m_pModel, userId));
}

void GlobalRotation::ApplyVideoTag(VideoWnd* window, const wxString& name) {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    if (window == nullptr || media == nullptr) return;
    const ConfStateHolder* state = ConfStateHolder::Instance();
    const int userId = window->GetUserId();
    if (state->GetNameTagColourMode() == 0) {
        // The engine's plain tag: it knows the name itself.
        media->ClearNameTag(userId, 0);
        window->SetNameTag(name);
        return;
    }
    if (name.empty()) {
        // The name is not known yet: the window asks again until it is.
        window->ClearNameTag();
        window->StartRefreshTimer();
        return;
    }
    const wxColour& text = state->GetTagTextColour();
    const wxColour& back = state->GetTagColour();
    const bool large = IsLargeTagView(state->GetViewId()) || window->IsFullScreen();
    const wxScopedCharBuffer utf8 = name.utf8_str();
    media->SetNameTag(userId, 0, utf8.data(), large ? 1 : 0, text.IsOk() ? text.Red() : 0,
                      text.IsOk() ? text.Green() : 0, text.IsOk() ? text.Blue() : 0,
                      back.IsOk() ? back.Red() : 0, back.IsOk() ? back.Green() : 0,
                      back.IsOk() ? back.Blue() : 0, state->GetTagAlpha());
    window->SetNameTag(name);
}
