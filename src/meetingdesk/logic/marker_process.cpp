#include "logic/marker_process.h"

#include "logic/misc_panel_model.h"

void MarkerProcess::OnTerminate(int /*pid*/, int /*status*/) {
    m_bEnded = true;
    if (m_pModel != nullptr) {
        MiscPanelModel* model = m_pModel;
        m_pModel = nullptr;  // told once
        model->OnMarkerEnded();
    }
    // Released last: this may be the last owner.
    std::shared_ptr<MarkerProcess> self = std::move(m_pSelf);
}
