/*
 * Keeps a set of participant ids and spreads its changes in two steps. SetIds replaces the set and
 * refreshes the participant list at once; the one-shot timer later calls Notify, which has the
 * video panel choose again. Both models are looked up at each use, so a missing one is skipped.
 */
#include "logic/black_list.h"

#include "logic/conf_ui_model_mediator.h"
#include "logic/participant_list_model.h"
#include "logic/video_panel_model.h"
#include "logic/view_model.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./ui_logic_layer/black_list";
}  // namespace

BlackList* BlackList::Instance() {
    // GUI thread only, as everything else of the list.
    static BlackList list;
    return &list;
}

void BlackList::SetIds(const uint16_t* ids, int count) {
    m_ids.clear();
    // A null array leaves the set empty, whatever the count, and the refresh still runs.
    if (ids != nullptr)
        for (int i = 0; i < count; ++i) m_ids.insert(ids[i]);
    NotifyListChanged(true);
}

int BlackList::GetIds(std::vector<uint16_t>& out) const {
    out.insert(out.end(), m_ids.begin(), m_ids.end());
    return static_cast<int>(out.size());
}

void BlackList::NotifyListChanged(bool startTimer) {
    IViewModel* model = ConfUIModelMediator::Instance()->GetModel(kParticipantListModelId);
    if (auto* list = dynamic_cast<ParticipantListModel*>(model)) list->RefreshBossView();
    // Starting a running timer restarts it, so several lists within 500 ms lead to one new choice.
    if (startTimer) Start(kRefreshDelayMs, wxTIMER_ONE_SHOT);
}

void BlackList::Notify() {
    auto* model = dynamic_cast<VideoPanelModel*>(
        ConfUIModelMediator::Instance()->GetModel(kVideoPanelModelId));
    if (model == nullptr) return;
    HxLogWrite(kHxLogDetail, kSource, __LINE__, "%s", "Call OpenMultVideoChannesNtf By Client");
    // No entries: the model fills its free cells itself, the list consulted.
    model->RotationVideoNtf(nullptr, 0);
}
